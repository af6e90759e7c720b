#include "runtime/testsupport/testrunner.h"

// Tests of the folders below the engine: nothing to install beyond the runtime.
int main(int argc, char** argv) { return qel::runTests(argc, argv, {}); }
