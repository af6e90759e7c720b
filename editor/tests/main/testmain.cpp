#include "editor/editorhooks.h"
#include "extcall/comobjrec.h"
#include "runtime/testsupport/testrunner.h"
#include "textio/textioinstall.h"

// Tests of the editor: its hooks (the captions of dialogs and windows, the formulas' parse
// errors, pop-up panels, the default open view, the operators' dialogs) and the records of
// Object values (an ActiveX Control's variable) and the transaction lines' reader installed once, as a program's start-up
// installs them.
int main(int argc, char** argv) { return qel::runTests(argc, argv, {qel::editorInstallHooks, comObjInstallHooks, qel::installTextio}); }
