/*
 * Tests how ExecuteEngine runs, stops and chains engines, without a real interpreter. FakeEngine
 * overrides the hooks the base calls: interpret() records the mode and sessions it sees and then
 * sets the state the engine is left in, while the thread and unblock hooks add a line to a log.
 * The tests drive the public operations and check what reached the hooks, what came back, and
 * which state, requests and session remain.
 */
#include "engine/executeengine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/testsupport/keptobjects.h"
#include "values/runsession.h"

namespace qel {

// An engine whose interpreter holds or ends as told and that logs what reaches it.
class FakeEngine : public ExecuteEngine {
    QEL_CLASS(FakeEngine, ExecuteEngine)
public:
    bool holdAfterRun = false;
    // Not owned; while it is null note() does nothing, so only tests that check the order of calls
    // set it.
    std::vector<std::string>* log = nullptr;
    std::string tag;

protected:
    // Runs inside continueTasks() and its siblings, so it captures what holds during the operation
    // and is undone by the time the call returns. The state set last decides the result: Holding
    // comes back as Pause, Stopped as Stop.
    void interpret(RunMode mode) override {
        seenRunning = isRunning();
        lastMode = mode;
        inForce = &runSession();
        handed = &session();
        if (childEngine()) childsSession = &childEngine()->session();
        engineState(holdAfterRun ? EngineState::Holding : EngineState::Stopped);
    }
    void killAllThreads() override { note("kill"); }
    void unblockHere(NPortDevice*) override { note("unblock"); }
    void startThread(PCode*, NPortDevice*, ParmList*, ParmList*) override { note("start"); }

public:
    bool seenRunning = false;
    RunMode lastMode = RunMode::Step;
    // During the last operation: the session in force, the engine's and its child's.
    RunSession* inForce = nullptr;
    RunSession* handed = nullptr;
    RunSession* childsSession = nullptr;

private:
    void note(const char* what) {
        if (log) log->push_back(tag + " " + what);
    }
};

QEL_DEFINE_CLASS(FakeEngine, nullptr);

namespace {

TEST(ExecuteEngine, ARunningOperationAnswersPauseOnlyWhenTheEngineHolds) {
    KeptObjects kept;
    FakeEngine* engine = kept.keep(FakeEngine::new_());
    engine->holdAfterRun = true;
    EXPECT_EQ(engine->stepOverTasks(runSession()), RunState::Pause);
    EXPECT_TRUE(engine->seenRunning);
    EXPECT_EQ(engine->lastMode, RunMode::StepOver);
    EXPECT_FALSE(engine->isRunning());
    engine->holdAfterRun = false;
    EXPECT_EQ(engine->continueTasks(runSession()), RunState::Stop);
    EXPECT_EQ(engine->lastMode, RunMode::Continue);
    EXPECT_EQ(engine->engineState(), EngineState::Stopped);
}

// A run served while the main program is paused runs in a session of its own: the
// engine, its children and the values it computes read that one, and the main
// program's is back in force when the operation ends.
TEST(ExecuteEngine, AnOperationRunsInTheSessionItIsHanded) {
    KeptObjects kept;
    FakeEngine* engine = kept.keep(FakeEngine::new_());
    FakeEngine* child = kept.keep(FakeEngine::new_());
    engine->childEngine(child);
    // Sessions are compared by address, since the question is which object is in force and not
    // what it holds.
    RunSession* const before = &runSession();
    RunSession own;
    for (RunState (RunEngine::*operation)(RunSession&) :
         {&RunEngine::continueTasks, &RunEngine::stepTasks, &RunEngine::stepOutTasks, &RunEngine::stepOverTasks}) {
        // Cleared on each pass, or pointers left by the previous operation would satisfy the
        // checks even if this one never reached interpret().
        engine->handed = engine->inForce = engine->childsSession = nullptr;
        (void)(engine->*operation)(own);
        EXPECT_EQ(engine->inForce, &own);
        EXPECT_EQ(engine->handed, &own);
        EXPECT_EQ(engine->childsSession, &own);
        EXPECT_EQ(&runSession(), before);
        EXPECT_EQ(&engine->session(), before);
    }
}

TEST(ExecuteEngine, StartingARunLeavesTheEngineHolding) {
    KeptObjects kept;
    std::vector<std::string> log;
    FakeEngine* engine = kept.keep(FakeEngine::new_());
    engine->log = &log;
    engine->tag = "e";
    // The fake startThread() only logs, so nothing runs and the state checked next is the one the
    // start itself leaves.
    engine->initStartupThreadContext(nullptr, nullptr);
    EXPECT_EQ(engine->engineState(), EngineState::Holding);
    EXPECT_EQ(engine->stopTasks(), RunState::Stop);
    EXPECT_EQ(engine->engineState(), EngineState::Stopped);
    EXPECT_EQ(log, (std::vector<std::string>{"e start", "e kill"}));
}

TEST(ExecuteEngine, PauseRequestsAreRefusedWhilePausingIsDisabledButStopIsNot) {
    KeptObjects kept;
    FakeEngine* engine = kept.keep(FakeEngine::new_());
    engine->disablePause();
    engine->pauseProgram();
    EXPECT_FALSE(engine->pausePending());
    engine->stopProgram();
    EXPECT_TRUE(engine->stopPending());
    EXPECT_TRUE(engine->pausePending());
    // The stop left both requests pending. Without this, the pause check below would pass whether
    // or not the new pause was accepted, and the stop check would fail.
    engine->clearRequests();
    engine->enablePause();
    engine->pauseProgram();
    EXPECT_TRUE(engine->pausePending());
    EXPECT_FALSE(engine->stopPending());
}

TEST(ExecuteEngine, ChildEnginesChainAtTheDeepestEndAndHearStopsUnblocksAndFlowDisplay) {
    KeptObjects kept;
    std::vector<std::string> log;
    FakeEngine* engines[3];
    for (int i = 0; i < 3; ++i) {
        engines[i] = kept.keep(FakeEngine::new_());
        engines[i]->log = &log;
        engines[i]->tag = std::to_string(i);
    }
    engines[0]->childEngine(engines[1]);
    // Engine 0 already has a child, so 2 goes below 1 and doesn't replace it, giving 0, 1, 2 from
    // top to bottom.
    engines[0]->childEngine(engines[2]);
    EXPECT_EQ(engines[1]->childEngine(), engines[2]);
    EXPECT_EQ(engines[2]->parentEngine(), engines[1]);

    engines[0]->stopProgram();
    EXPECT_TRUE(engines[2]->stopPending());
    engines[0]->showExecFlow(true);
    EXPECT_TRUE(engines[2]->showExecFlow());
    engines[0]->unblockDevice(nullptr);
    // The deepest engine unblocks first and the one that was called last.
    EXPECT_EQ(log, (std::vector<std::string>{"2 unblock", "1 unblock", "0 unblock"}));
}

TEST(ExecuteEngine, SwitchesStartAsARunExpectsThem) {
    KeptObjects kept;
    FakeEngine* engine = kept.keep(FakeEngine::new_());
    EXPECT_TRUE(engine->pauseEnabled());
    EXPECT_TRUE(engine->breakpointsActive());
    EXPECT_TRUE(engine->debugMode());
    EXPECT_FALSE(engine->breakpointHit());
    EXPECT_EQ(engine->engineState(), EngineState::Stopped);
}

}  // namespace
}  // namespace qel
