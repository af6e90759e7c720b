#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kinds/raiseerror.h"
#include "kinds/tests/kindrun.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "runtime/errors.h"
#include "runtime/owned.h"

namespace qel {

// A Start's button as it hears its model.
class StartButton : public DepObject {
    QEL_CLASS(StartButton, DepObject)
public:
    void updateBecauseChangedAt(Object*, Change change, int) override { heard.push_back(static_cast<int>(change)); }
    std::vector<int> heard;
};
QEL_DEFINE_CLASS(StartButton, nullptr);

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

// The third pass takes the Exit UserObject inside the user object: that call ends
// there, and the loop around it goes on.
TEST_P(Exits, ExitUserObjectEndsOnlyTheUserObject) {
    RootContext* program = load("exitcontext.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program),
              (Log{"Test 0", "Work 0", "Test 1", "Work 1", "Test 2", "Test 3", "Work 3", "After", "-> stop"}));
}

TEST_P(Exits, DoFiresItsOutputToOrderWhatFollows) {
    RootContext* program = load("do.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"First", "Last", "-> stop"}));
}

TEST_P(Exits, RaiseErrorStopsTheRunWithItsNumberAndText) {
    struct Case {
        std::int32_t code;
        const char* message;
        const char* error;
        const char* text;
    };
    const Case cases[] = {
        {42, "Too hot", "-> error 42", "Too hot"},
        {7, "", "-> error 7", "User Generated Error"},
        {70000, "Wide", "-> error 4464", "Wide"},  // the low 16 bits
    };
    RootContext* program = load("raiseerror.qel");
    ASSERT_NE(program, nullptr);
    auto* raise = static_cast<RaiseError*>(program->deviceAt(2));
    for (const Case& c : cases) {
        raise->errorCode(c.code)->errorMsg(c.message);
        EXPECT_EQ(run(program), (Log{"Test 0", "Work 0", "Test 1", "Work 1", "Test 2", c.error})) << c.code;
        EXPECT_STREQ(errorState.errorMessageBuffer, c.text);
    }
}

// The user object around the Raise Error has an error pin: the code goes out of it and
// the run goes on.
TEST_P(Exits, RaiseErrorReachesTheErrorPinAroundIt) {
    RootContext* program = load("raiseerrorpin.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Test 0", "Work 0", "Test 1", "Work 1", "Test 2", "Caught 42", "-> stop"}));
}

// After the error pin took the error, errorInfo() answers the record of that error.
TEST_P(Exits, ErrorInfoAnswersTheRecordOfTheErrorTaken) {
    RootContext* program = load("errorinfo.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Test 0", "Work 0", "Test 1", "Work 1", "Test 2", "Caught 42",
                                 "Shown {Number: 42, Message: \"Too hot\", More: [], Title: \"Raise Error\", "
                                 "Type: \"Raise Error\"}",
                                 "-> stop"}));
}

// Each Start heads a thread of its own.
TEST_P(Exits, StartsHeadThreadsOfTheirOwn) {
    RootContext* program = load("start.qel");
    ASSERT_NE(program, nullptr);
    Log log = run(program);
    std::sort(log.begin(), log.end() - 1);
    EXPECT_EQ(log, (Log{"A", "B", "-> stop"}));
}

// A count fed back through a Junction until an If/Then/Else leaves the cycle. Only a
// thread that a Start heads may hold such a cycle in the 3.x mode: with the Start's line
// to the seed taken away the program is refused before it runs (906).
TEST_P(Exits, AFeedbackCycleRunsInTheThreadAStartHeads) {
    RootContext* program = load("startfeedback.qel");
    ASSERT_NE(program, nullptr);
    // The last pass's Pass and Done are branches of one value, ordered by each engine its own way.
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Done 3 0", "Pass 1", "Pass 2", "Pass 3"}));
    if (GetParam() != COMPAT_3X) return;
    program->uncompile();
    program->deviceAt(1)->disconnectInput(0);
    EXPECT_EQ(run(program), (Log{"-> error 906"}));
}

// A run's start disables every Start's button (23) and its end enables it again (24).
TEST_F(KindTest, StartButtonsHearARunBeginAndEnd) {
    RootContext* program = load("start.qel");
    ASSERT_NE(program, nullptr);
    Owned<StartButton> button(static_cast<StartButton*>(StartButton::new_()));
    NPortDevice* start = program->deviceAt(0);
    ASSERT_TRUE(start->isStartDevice());
    start->addDependent(button.get());
    program->suspendInitiators();
    program->postRun(false);
    start->removeDependent(button.get());
    EXPECT_EQ(button->heard, (std::vector<int>{23, 24}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Exits, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
