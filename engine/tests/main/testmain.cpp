#include "engine/engineinstall.h"
#include "runtime/testsupport/testrunner.h"

// Tests of the engine and of the folders above it: the engine fills the model's hooks.
int main(int argc, char** argv) { return qel::runTests(argc, argv, {qel::installEngine}); }
