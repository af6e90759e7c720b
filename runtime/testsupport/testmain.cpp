#include <gtest/gtest.h>

#include "runtime/msgruntime.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qel::msgStartRuntime(0, 0);
    return RUN_ALL_TESTS();
}
