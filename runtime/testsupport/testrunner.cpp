/*
 * Lets GoogleTest take its own flags out of the arguments before the runtime is readied, and
 * returns the test result as the exit status.
 */
#include "runtime/testsupport/testrunner.h"

#include <gtest/gtest.h>

#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"

namespace qel {

int runTests(int argc, char** argv, std::initializer_list<void (*)()> installs) {
    ::testing::InitGoogleTest(&argc, argv);
    registerProgramClasses();
    msgStartRuntime(0, 0);
    for (void (*install)() : installs) install();
    return RUN_ALL_TESTS();
}

}  // namespace qel
