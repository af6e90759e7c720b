#include "app/installlayers.h"
#include "runtime/testsupport/testrunner.h"

// Tests of the application: every layer installed as a program's start-up installs it.
int main(int argc, char** argv) { return qel::runTests(argc, argv, {qel::installLayers}); }
