#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Exits : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        // The third pass takes the exit.
        script.chooses["Test"] = [](double v) { return v == 2 ? 1 : 2; };
    }
};

TEST_P(Exits, StopEndsTheRunWithItsExitCode) {
    RootContext* program = load("stop.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Test 0", "Work 0", "Test 1", "Work 1", "Test 2", "-> error 951"}));
    EXPECT_EQ(modelSession().exitCode, 3);
}

TEST_P(Exits, ExitThreadEndsTheThreadThatRunsTheLoop) {
    RootContext* program = load("exitthread.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Test 0", "Work 0", "Test 1", "Work 1", "Test 2", "-> stop"}));
}

TEST_P(Exits, DoFiresItsOutputToOrderWhatFollows) {
    RootContext* program = load("do.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"First", "Last", "-> stop"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Exits, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
