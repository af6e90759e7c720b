#include "engine/pcodeengine.h"

#include <gtest/gtest.h>

#include "engine/tests/pcodeenginetesting.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/qdc.h"

namespace qel {
namespace {

// Each golden run goes through both builds of the interpreter.
INSTANTIATE_TEST_SUITE_P(Dispatch, PCodeEngineTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Switch" : "Goto"; });

TEST_P(PCodeEngineTest, TwoReadyThreadsAlternateAtTheSliceSize) {
    loadGolden("pcode_alternate.txt");
    device("Loop")->thru = 10;
    ScriptedDevice* main = named["Main"];
    qdcRegister(main, 1) = qdcCreateDoubleScalar(0);
    qdcRegister(main, 2) = qdcCreateDoubleScalar(0);
    start(main);
    run(RunMode::Continue);
    expectGoldenTrace();
}


// Thread 2 blocks on Async; the boosted thread 1 keeps the processor past its slices
// until its eighth Work unblocks Async, which then runs at once; the plain thread 3
// waits its turn throughout.
TEST_P(PCodeEngineTest, ABoostedThreadKeepsTheProcessorUntilAnUnblockTakesIt) {
    loadGolden("pcode_async.txt");
    ScriptedDevice* main = named["Main"];
    device("Loop")->thru = 10;
    device("Loop3")->thru = 4;
    device("Async")->asyncStatus = 3;
    int works = 0;
    device("Work")->onExecute = [&] {
        if (++works == 8) engine->unblockDevice(named["Async"]);
    };
    qdcRegister(main, 1) = qdcCreateDoubleScalar(0);
    qdcRegister(main, 2) = qdcCreateDoubleScalar(0);
    start(main);
    run(RunMode::Continue);
    expectGoldenTrace();
}

// Thread 1 waits for its child 2, which is blocked; killing 1 kills 2 first, stopping
// the object 2 is blocked on, and leaves the parent alone.
TEST_P(PCodeEngineTest, KillingAThreadKillsItsChildrenAndWakesItsParent) {
    loadGolden("pcode_killparent.txt");
    device("Yield")->polls = {0, 0};
    device("Async")->asyncStatus = 3;
    device("Dump")->onExecute = [&] { dumpState(); };
    start(named["Main"]);
    run(RunMode::Continue);
    expectGoldenTrace();
    EXPECT_EQ(engine->threadsInPool(), engine->threadsMade() - 4);
    EXPECT_EQ(engine->framesInPool(), engine->framesMade());
}

// Thread 1 raises without a handler of its own: it and its sibling die and the
// parent's handler takes the error number to the object's error pin.
TEST_P(PCodeEngineTest, AnErrorInAChildThreadIsTakenByTheParentsHandler) {
    loadGolden("pcode_childerror.txt");
    ScriptedDevice* main = named["Main"];
    device("Yield")->polls = {0};
    device("Async")->asyncStatus = 3;
    device("Faulty")->onExecute = [] { errNumber(411); };
    device("Report")->onExecute = [&] {
        std::int32_t number = 0;
        qdcGetLongScalarValue(qdcRegister(main, 1), &number);
        events.push_back("error pin " + std::to_string(number) + (errorState.errorSource ? " source set" : ""));
    };
    qdcRegister(main, 1) = qdcCreateLongScalar(0);
    start(main);
    run(RunMode::Continue);
    expectGoldenTrace();
}

// The raise names no source, so the object the frame was executing becomes it.
TEST_P(PCodeEngineTest, AnUnhandledErrorEndsTheRunWithItsNumber) {
    loadGolden("pcode_unhandled.txt");
    device("Faulty")->onExecute = [] {
        errorState.errorSource = nullptr;
        escRaise(411);
    };
    start(named["Main"]);
    run(RunMode::Continue);
    expectGoldenTrace();
    EXPECT_EQ(engine->engineState(), EngineState::Holding);
    EXPECT_TRUE(engine->readyQueue().empty());
    EXPECT_EQ(errorState.errorSource, named["Faulty"]);
    ASSERT_NE(PCodeEngine::lastErrorRecord(), nullptr);
    EXPECT_EQ(engine->framesInPool(), engine->framesMade());
}

}  // namespace
}  // namespace qel
