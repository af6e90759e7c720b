#include "editor/editorhooks.h"

#include "editor/mstitlebar.h"
#include "toolkit/dlgbox.h"

namespace qel {

void editorInstallHooks() {
    dialogTitleBarMaker([]() -> View* { return MSTitleBar::new_(); });
}

}  // namespace qel
