#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pcodeenginehost.h"
#include "engine/tascor.h"
#include "kinds/tests/kindrun.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "model/task.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "values/runsession.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// A For Count of 3 calls Half (A*0.5 + 1) through one Call Function object and a
// function of no threads and no outputs through another, whose sequence output fires
// a probe.
constexpr const char* program = "callobject.qel";

class CallObject : public KindRunTest {};

TEST_P(CallObject, CallsTheFunctionWithTheValuesOfItsInputs) {
    RootContext* p = load(program);
    ASSERT_NE(p, nullptr);
    const Log expected{"-> stop", "After", "After", "After", "Called 1", "Called 1.5", "Called 2"};
    EXPECT_EQ(sortedRun(p), expected);
    // A second run calls the function afresh.
    EXPECT_EQ(sortedRun(p), expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, CallObject, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

// The 3.x engine as the editor drives it: breakpoints on, each running operation
// returning where the run holds.
class CallObjectDebugging : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        setCompatMode(COMPAT_3X);
        main = load(program);
        ASSERT_NE(main, nullptr);
        body = static_cast<UserFunc*>(main->localFunctions()->at(0))->deviceAt(0);
        engine->host(PCodeEngineHost::standard());
        installExecuteEngine(engine.get());
        main->compile();
        main->preRun();
        errorState.errorSource = nullptr;
        task->addDevice(main);
        main->trigger();
        engine->addTask(task.get());
    }
    void TearDown() override {
        engine->flush();
        installExecuteEngine(nullptr);
        KindTest::TearDown();
    }
    // The objects from where the run holds out through the callers.
    Log callStack() {
        Log names;
        for (NPortDevice* d = engine->pendingDevice(); d; d = d->callingDevice()) names.emplace_back(d->name());
        return names;
    }

    RootContext* main = nullptr;
    NPortDevice* body = nullptr;
    Owned<Tascor> engine{Tascor::new_()};
    Owned<Task> task{Task::new_()};
};

TEST_F(CallObjectDebugging, ABreakpointInsideTheCalledFunctionHoldsTheRunThere) {
    body->breakpoint(true);
    const Log stack{"Body", "Half", "Call Half", "Main"};
    EXPECT_EQ(engine->continueTasks(), RunState::Break);
    EXPECT_EQ(callStack(), stack);
    EXPECT_TRUE(script.log.empty());
    // Continue runs the call to its end and holds at the next count's call.
    EXPECT_EQ(engine->continueTasks(), RunState::Break);
    EXPECT_EQ(callStack(), stack);
    EXPECT_EQ(script.log, (Log{"Called 1", "After"}));
    body->breakpoint(false);
    EXPECT_EQ(engine->continueTasks(), RunState::Stop);
    EXPECT_EQ(script.log.size(), 6u);
}

TEST_F(CallObjectDebugging, StepWalksIntoTheFunctionAndBackOutToTheCaller) {
    NPortDevice* call = main->deviceAt(1);
    call->breakpoint(true);
    EXPECT_EQ(engine->continueTasks(), RunState::Break);
    EXPECT_EQ(callStack(), (Log{"Call Half", "Main"}));
    // Into the function, back to the caller for its results, through the call of a
    // function that only takes its input, on to the next objects.
    Log walked;
    for (int i = 0; i < 6; ++i) {
        (void)engine->stepTasks();
        const Log now = callStack();
        walked.push_back(now.empty() ? "-" : now.front());
    }
    EXPECT_EQ(walked, (Log{"Body", "Call Half", "Call Nothing", "Call Nothing", "Called", "After"}));
    EXPECT_EQ(script.log, (Log{"Called 1"}));
}

}  // namespace
}  // namespace qel
