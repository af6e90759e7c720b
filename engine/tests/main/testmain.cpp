#include "engine/engineinstall.h"
#include "expr/constantformula.h"
#include "runtime/testsupport/testrunner.h"

// Tests of the engine and of the folders above it: saved values read their formulas, and
// the engine fills the model's hooks.
int main(int argc, char** argv) {
    return qel::runTests(argc, argv, {qel::installSavedValueFormulas, qel::installEngine});
}
