// The engine's records and queues seen from outside: waiting for events, finding and
// suspending threads, parameters across calls and child engines, the state dump.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "engine/frame.h"
#include "engine/parmlist.h"
#include "engine/pcodeengine.h"
#include "engine/tests/pcodeenginetesting.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/raised.h"
#include "values/runsession.h"

namespace qel {
namespace {

class PCodeThreadsTest : public PCodeEngineTest {};

INSTANTIATE_TEST_SUITE_P(Dispatch, PCodeThreadsTest, ::testing::ValuesIn(engineBuilds), buildName);

// With every thread blocked the engine sleeps in the event loop: an unblock wakes the
// thread, a pause holds the engine at once.
TEST_P(PCodeThreadsTest, WithOnlyBlockedThreadsTheEngineWaitsForEvents) {
    ScriptedDevice* main = context("Main",
                                   "    000: start_async_device <Async>\n"
                                   "    002: exec_device <After>\n"
                                   "    004: call_return\n",
                                   {0, 1, 1});
    device("Async")->asyncStatus = 3;
    int waits = 0;
    host.onWait = [&] {
        if (++waits == 1)
            engine->pauseProgram();
        else
            engine->unblockDevice(named["Async"]);
    };
    start(main);
    run(RunMode::Continue);
    run(RunMode::Continue);
    const EventLog want{"thread 0 at 000", "Async start", "service", "wait", "-> pause",
                        "wait",            "thread 0 at 002", "After exec", "Main stop", "service", "-> stop"};
    EXPECT_EQ(events, want);
}

// An object that polls in vain has the engine sleep in the event loop before it looks
// again, but only once every ready thread has polled in vain: "Work" polls in vain once,
// then is done and its thread ends, and from there "Event" alone has the engine sleep.
TEST_P(PCodeThreadsTest, WithOnlyPollingThreadsTheEngineSleepsBetweenLooks) {
    ScriptedDevice* main = context("Main",
                                   "    000: create_thread br:8 id:1 (dest:8)\n"
                                   "    003: poll_async_device <Event>\n"
                                   "    005: exec_device <After>\n"
                                   "    007: call_return\n"
                                   "    008: poll_async_device <Work>\n"
                                   "    010: exit_thread\n",
                                   {0, 1, 1});
    device("Event")->polls = {5, 5, 5, 5};
    device("Work")->polls = {5};
    start(main);
    run(RunMode::Continue);
    const EventLog want{"thread 0 at 000", "Event poll", "service",    "thread 1 at 008", "Work poll",
                        "sleep 5 ms",      "service",    "thread 0 at 003", "Event poll",   "thread 1 at 008",
                        "Work poll",       "Work stop",  "thread 0 at 003", "Event poll",   "sleep 5 ms",
                        "service",         "Event poll", "sleep 5 ms",      "service",      "Event poll",
                        "After exec",      "Main stop",  "-> stop"};
    EXPECT_EQ(events, want);
}

// Without a window the sleep waits on the signal wake-up: an interrupt (a Stop) ends it
// at once with its error, not when its time is up.
TEST(EngineSleep, AnInterruptEndsTheSleepAtOnce) {
    using Clock = std::chrono::steady_clock;
    std::thread user([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        escSignalHandler(SIGINT);
    });
    const Clock::time_point start = Clock::now();
    const int code = raisedCode([] { PCodeEngineHost::standard()->serviceUserWaitFor(30.0); });
    const Clock::duration took = Clock::now() - start;
    user.join();
    EXPECT_EQ(code, 913);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_FALSE(escSignalPending());
}

// Two threads of id 5, one blocked and one ready; the engine then holds and suspends
// them all, twice, and gives them back where they were.
TEST_P(PCodeThreadsTest, ThreadsAreFoundBlockedFirstAndSuspendedInNests) {
    ScriptedDevice* main = context("Main",
                                   "    000: create_thread br:13 id:5 (dest:13)\n"
                                   "    003: create_thread br:12 id:5 (dest:15)\n"
                                   "    006: poll_async_device <Yield>\n"
                                   "    008: exec_device <Probe>\n"
                                   "\n"
                                   "    010: debug_at_device <Hold>\n"
                                   "    012: call_return\n"
                                   "    013: start_async_device <Async>\n"
                                   "    015: poll_async_device <Spin>\n"
                                   "    017: exit_thread\n",
                                   {0, 1, 1});
    device("Yield")->polls = {0};
    device("Async")->asyncStatus = 3;
    device("Spin")->polls.assign(50, 0);
    GreenThread* found = nullptr;
    device("Probe")->onExecute = [&] { found = engine->findThreadById(5); };
    start(main);
    run(RunMode::Step);
    EXPECT_EQ(events.back(), "-> pause at <Hold>");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, engine->blockedQueue().first());

    GreenThread* held = engine->readyQueue().first();
    GreenThread* spinner = engine->readyQueue().nextAfter(held);
    engine->suspendAllThreads();
    engine->suspendAllThreads();
    EXPECT_TRUE(engine->readyQueue().empty());
    EXPECT_TRUE(engine->blockedQueue().empty());
    EXPECT_EQ(held->suspendCount, 2);
    engine->unsuspendAllThreads();
    EXPECT_TRUE(engine->readyQueue().empty());
    engine->unsuspendAllThreads();
    EXPECT_EQ(engine->readyQueue().first(), held);
    EXPECT_EQ(engine->readyQueue().nextAfter(held), spinner);
    EXPECT_EQ(engine->blockedQueue().first(), found);
    EXPECT_EQ(engine->stopTasks(), RunState::Stop);
    EXPECT_EQ(engine->threadsInPool(), engine->threadsMade() - 4);
    EXPECT_EQ(engine->framesInPool(), engine->framesMade());
}

TEST_P(PCodeThreadsTest, WithoutDebugModeNeitherStepsNorBreakpointsStop) {
    ScriptedDevice* main = context("Main",
                                   "\n"
                                   "    000: debug_at_device <A>\n"
                                   "    002: debug_begin_device <A>\n"
                                   "    004: exec_device <A>\n"
                                   "    006: debug_end_device <A>\n"
                                   "    008: call_return\n",
                                   {0, 1, 1});
    device("A")->breakpoint(true);
    engine->debugMode(false);
    start(main);
    run(RunMode::Step);
    const EventLog want{"thread 0 at 000", "A exec", "Main stop", "caution Step: Program completed.", "-> stop"};
    EXPECT_EQ(events, want);
    EXPECT_FALSE(device("A")->hasExecutedFlag());
}

// Parameters go into a call through the callee's input list and come back through
// its output list; the callee's registers are its own.
TEST_P(PCodeThreadsTest, ParameterListsCarryContainersIntoAndOutOfACall) {
    ScriptedDevice* main = context("Main",
                                   "    000: build_parm_list <F> qdc:1 qdc:2 qdc:-1 \n"
                                   "    005: call_device <Call>\n"
                                   "    007: unbuild_parm_list <F> qdc:3 qdc:-1 \n"
                                   "    011: call_return\n",
                                   {0, 1, 4});
    ScriptedDevice* f = context("F",
                                "    000: xfer_input_parm_to_qdc parm:1 qdc:1\n"
                                "    003: xfer_qdc_to_output_parm parm:1 qdc:1\n"
                                "    006: call_return\n",
                                {0, 1, 2});
    codeOf(f)->allocParms(1, 1);
    calls(device("Call"), f);
    RegisterFiles files = codeOf(main)->setStoragePtrsRealLongQdcByte();
    QDC* given = files.qdcs[1] = qdcCreateDoubleScalar(2.5);
    files.qdcs[2] = qdcCreateDoubleScalar(9);
    start(main);
    run(RunMode::Continue);
    EXPECT_EQ(events.back(), "-> stop");
    // The output held the callee's register too: the caller gets a copy of it.
    ASSERT_NE(files.qdcs[3], nullptr);
    double value = 0;
    qdcGetDoubleScalarValue(files.qdcs[3], &value);
    EXPECT_EQ(value, 2.5);
    EXPECT_NE(files.qdcs[3], given);
}

// A child engine runs one user function from its first instruction; the function's
// return without a caller ends the thread.
TEST_P(PCodeThreadsTest, AChildEngineRunsAUserFunctionToItsReturn) {
    ScriptedDevice* f = context("F",
                                "    000: xfer_input_parm_to_qdc parm:1 qdc:1\n"
                                "    003: xfer_qdc_to_output_parm parm:1 qdc:1\n"
                                "    006: call_return\n",
                                {0, 1, 2});
    PCode* code = codeOf(f);
    code->allocParms(1, 1);
    QDC* given = qdcCreateDoubleScalar(4);
    code->actualInputParmsInitialized()->at(1)->share(given);
    qdcFree(given);
    Owned<PCodeEngine> child(PCodeEngine::new_());
    child->host(&host);
    engine->childEngine(child.get());
    child->initChildEngineStartupThreadContextInputsOutputs(code, f, code->actualInputParms(),
                                                           code->actualOutputParmsInitialized());
    EXPECT_EQ(child->engineState(), EngineState::Holding);
    EXPECT_EQ(child->continueTasks(runSession()), RunState::Stop);
    EXPECT_EQ(code->actualOutputParms()->at(1)->qdc(), given);
    EXPECT_EQ(engine->childEngine(), child.get());
    child.reset();
    EXPECT_EQ(engine->childEngine(), nullptr);
}

// The profiler charges the caller at a call, the callee at its return and the running
// frame at every slice end, and counts the calls.
TEST_P(PCodeThreadsTest, ProfilingChargesEachContextItsTime) {
    ScriptedDevice* main = context("Main",
                                   "    000: call_device <Call>\n"
                                   "    002: exec_device <A>\n"
                                   "    004: call_return\n",
                                   {0, 1, 1});
    ScriptedDevice* f = context("F", "    000: exec_device <B>\n    002: call_return\n", {0, 1, 1});
    calls(device("Call"), f);
    host.profiling = true;
    start(main);
    run(RunMode::Continue);
    const EventLog want{"thread 0 at 000", "count Main", "charge startup", "count F", "charge Main", "B exec",
                        "charge F",        "A exec",     "charge Main",    "Main stop", "service", "-> stop"};
    EXPECT_EQ(events, want);
}

// While the engine runs with the execution flow shown an object is lit as it runs; a
// hold while its thread is blocked on it names that object.
TEST_P(PCodeThreadsTest, HighlightsFollowTheFlowAndAHoldNamesTheBlockingObject) {
    ScriptedDevice* main = context("Main",
                                   "    000: debug_begin_device <A>\n"
                                   "    002: start_async_device <A>\n"
                                   "    004: debug_end_device <A>\n"
                                   "    006: call_return\n",
                                   {0, 1, 1});
    engine->showExecFlow(true);
    ScriptedDevice* a = device("A");
    a->asyncStatus = 3;
    int waits = 0;
    host.onWait = [&] {
        if (++waits == 1)
            engine->pauseProgram();
        else
            engine->unblockDevice(a);
    };
    start(main);
    run(RunMode::Continue);
    EXPECT_EQ(events.back(), "-> pause at <A>");
    EXPECT_TRUE(a->haveExecutionHighlight());
    EXPECT_FALSE(a->hasExecutedFlag());
    run(RunMode::Continue);
    EXPECT_EQ(events.back(), "-> stop");
    EXPECT_TRUE(a->hasExecutedFlag());
    EXPECT_EQ(a->execHighlight(), 1);
}

// An error between an object's highlight and its end, inside a block, leaves the block
// for the caller's handler: the object's highlight ends and it is marked run, as its
// own end would have left it; the next block, on the frame the first one gave back,
// lights nothing.
TEST_P(PCodeThreadsTest, AnErrorInsideAHighlightedBlockEndsTheHighlight) {
    ScriptedDevice* main = context("Main",
                                   "    000: set_error_handler br:7 (dest:7)\n"
                                   "    002: gosub br:11 (dest:13)\n"
                                   "    004: exec_device <Unreached>\n"
                                   "    006: call_return\n"
                                   "    007: clear_error_handler\n"
                                   "    008: exec_device <Handled>\n"
                                   "    010: gosub br:10 (dest:20)\n"
                                   "    012: call_return\n"
                                   "    013: debug_begin_device <A>\n"
                                   "    015: exec_device <A>\n"
                                   "    017: debug_end_device <A>\n"
                                   "    019: gosub_return\n"
                                   "    020: exec_device <B>\n"
                                   "    022: gosub_return\n",
                                   {0, 1, 1});
    engine->showExecFlow(true);
    ScriptedDevice* a = device("A");
    a->onExecute = [] { errNumber(411); };
    device("B")->onExecute = [&] {
        const NPortDevice* lit = engine->pendingDevice();
        events.push_back(std::string("lit ") + (lit ? lit->name() : "none"));
    };
    start(main);
    run(RunMode::Continue);
    const EventLog want{"thread 0 at 000", "A exec", "A stop",    "thread 0 at 007", "Handled exec",
                        "B exec",          "lit none", "Main stop", "service",         "-> stop"};
    EXPECT_EQ(events, want);
    EXPECT_TRUE(a->hasExecutedFlag());
    EXPECT_EQ(a->execHighlight(), 1);
}

TEST_P(PCodeThreadsTest, TheStateDumpCutsLongLines) {
    const std::string longName(200, 'n');
    ScriptedDevice* main = context("Main",
                                   "\n"
                                   "    000: debug_at_device <A>\n"
                                   "    002: call_return\n",
                                   {0, 1, 1});
    main->name(longName.c_str());
    start(main);
    run(RunMode::Step);
    dumpState();
    ASSERT_GE(events.size(), 4u);
    const std::string frame = events[events.size() - 2].substr(2);
    EXPECT_EQ(frame.size(), 127u);
    EXPECT_EQ(frame.rfind("    Frame for context <nnn", 0), 0u);
    EXPECT_EQ(events.back(), ("|     Frame for context <startup pcode>: currentDevice = <" + longName).substr(0, 129));
}

}  // namespace
}  // namespace qel
