#include "engine/engineinstall.h"
#include "runtime/testsupport/testrunner.h"

// Tests of the engine and of the kinds: the layers up to the engine installed as a
// program installs them.
int main(int argc, char** argv) {
    return qel::runTests(argc, argv, {qel::installLayersToEngine});
}
