#include "engine/pcodeengine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <sstream>
#include <fstream>

#include "engine/tests/pcodeenginetesting.h"
#include "model/context.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/testpaths.h"
#include "values/real.h"

namespace qel {
namespace {

// Each golden run goes through every build of the interpreter.
INSTANTIATE_TEST_SUITE_P(Dispatch, PCodeEngineTest, ::testing::ValuesIn(engineBuilds), buildName);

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


// Two threads run the formula loop x = x*0.5 + i side by side; their slices end inside
// the instruction groups that a fused build runs in one dispatch.
TEST_P(PCodeEngineTest, FormulaLoopsSwitchAtTheSameInstructionsInEveryBuild) {
    loadGolden("pcode_formula.txt");
    ScriptedDevice* main = named["Main"];
    device("Loop")->thru = 6;
    for (int reg : {1, 2, 4, 5, 6}) qdcRegister(main, reg) = qdcCreateDoubleScalar(0);
    device("Report")->onExecute = [&] {
        double mine = 0, child = 0;
        qdcGetDoubleScalarValue(qdcRegister(main, 2), &mine);
        qdcGetDoubleScalarValue(qdcRegister(main, 6), &child);
        events.push_back("x " + std::to_string(mine) + " " + std::to_string(child));
    };
    start(main);
    run(RunMode::Continue);
    expectGoldenTrace();
}

// Main and a child thread run the triadic formula x = x > 100 ? x - 100 : x*1.5 + i,
// whose turns take one path or the other: while both run, their slices end inside
// turns; then Main's loop, alone, runs turns longer than a slice. Where Main yields to
// the thread it creates last shows that its slice is the one plain dispatch leaves.
TEST_P(PCodeEngineTest, TriadicLoopsSwitchAtTheSameInstructionsInEveryBuild) {
    loadGolden("pcode_triadic.txt");
    ScriptedDevice* main = named["Main"];
    device("Loop")->thru = 40;
    device("Short")->thru = 6;
    // The loop values and each x; the rest start empty and the first turn makes them.
    for (int reg : {1, 3, 10, 12}) qdcRegister(main, reg) = qdcCreateDoubleScalar(0);
    device("Done")->onExecute = [&] {
        double mine = 0, child = 0;
        qdcGetDoubleScalarValue(qdcRegister(main, 3), &mine);
        qdcGetDoubleScalarValue(qdcRegister(main, 12), &child);
        char line[60];
        std::snprintf(line, sizeof line, "x %.17g %.17g", mine, child);
        events.push_back(line);
    };
    start(main);
    run(RunMode::Continue);
    expectGoldenTrace();
}

// A loop of pure real arithmetic, alone on the processor, runs many slices in one
// dispatch in a fused build: x accumulates 1/(k - i) for i up to 50. With k past the
// range it ends normally; with k = 11 it divides by zero inside a turn, the Formula the
// turn made current is stopped, and the handler takes over. Where Main then yields to
// the thread it creates shows that its slice is the one plain dispatch leaves, in both
// cases.
TEST_P(PCodeEngineTest, AFusedLoopEndsAndFailsWithTheSliceOfPlainDispatch) {
    loadGolden("pcode_hotloop.txt");
    ScriptedDevice* main = named["Main"];
    device("Loop")->thru = 50;
    // Register 3, the loop's temporary, starts empty: the first turn makes it.
    for (int reg : {1, 2, 4}) qdcRegister(main, reg) = qdcCreateDoubleScalar(0);
    qdcRegister(main, 5) = qdcCreateDoubleScalar(1);
    const auto report = [&] {
        double x = 0;
        qdcGetDoubleScalarValue(qdcRegister(main, 2), &x);
        char line[40];
        std::snprintf(line, sizeof line, "x %.17g", x);
        events.push_back(line);
    };
    device("Done")->onExecute = report;
    device("Handled")->onExecute = report;
    for (const double k : {1000.0, 11.0}) {
        std::memcpy(qdcRegister(main, 4)->data, &k, sizeof k);
        std::memset(qdcRegister(main, 2)->data, 0, sizeof(double));
        start(main);
        run(RunMode::Continue);
    }
    expectGoldenTrace();
}

// A loop compiled with debugging instructions, x = x*0.5 + 1/(k - i) for i up to 40,
// beside a thread whose object Switch runs five times. Quiet, the loop runs fused and
// leaves the marks and highlight plain dispatch leaves. An aid Switch turns on at its
// last run (a breakpoint, a pause, the execution flow), after which the loop runs
// alone, takes effect at the loop's next instruction that shows it. A division by zero
// inside a fused turn leaves the Formula highlighted, so the error marks it run.
TEST_P(PCodeEngineTest, DebuggingAidsTakeEffectInsideALoopThatRunsFusedWithoutThem) {
    loadGolden("pcode_debugloop.txt");
    ScriptedDevice* main = named["Main"];
    ScriptedDevice* loop = device("Loop");
    ScriptedDevice* formula = device("Formula");
    loop->thru = 40;
    device("Other")->thru = 5;
    const auto report = [&] {
        double x = 0;
        qdcGetDoubleScalarValue(qdcRegister(main, 2), &x);
        const NPortDevice* lit = engine->pendingDevice();
        char line[120];
        std::snprintf(line, sizeof line, "x %.17g marks Loop %d/%d Formula %d/%d lit %s", x, loop->hasExecutedFlag(),
                      loop->execHighlight(), formula->hasExecutedFlag(), formula->execHighlight(),
                      lit ? lit->name() : "none");
        events.push_back(line);
    };
    device("Report")->onExecute = report;
    device("Handled")->onExecute = report;
    struct Case {
        const char* name;
        double k;
        std::function<void()> aid;
    };
    const Case cases[] = {
        {"quiet", 1000, nullptr},
        {"breakpoint", 1000, [&] { formula->breakpoint(true); }},
        {"pause",
         1000,
         [&] {
             engine->pauseProgram();
             ++host.beat;
         }},
        {"execution flow", 1000, [&] { engine->showExecFlow(true); }},
        {"division by zero", 30, nullptr},
    };
    for (const Case& c : cases) {
        events.push_back(std::string("case ") + c.name);
        int runs = 0;
        device("Switch")->onExecute = [&] {
            if (++runs == 5 && c.aid) c.aid();
        };
        for (ScriptedDevice* d : {loop, formula}) {
            d->setHasExecutedFlag(false);
            d->setExecHighlight(0);
        }
        // The loop values, x, the constants; the rest the first turn makes.
        const std::pair<int, double> starts[] = {{1, 0}, {2, 0}, {4, 0.5}, {6, c.k}, {8, 1}, {9, 0}};
        for (const auto& [reg, value] : starts)
            qdcFree(std::exchange(qdcRegister(main, reg), qdcCreateDoubleScalar(value)));
        for (const int reg : {3, 5, 7}) qdcFree(std::exchange(qdcRegister(main, reg), nullptr));
        start(main);
        run(RunMode::Continue);
        if (engine->engineState() == EngineState::Holding) {
            report();
            formula->breakpoint(false);
            run(RunMode::Continue);
        }
        engine->showExecFlow(false);
    }
    expectGoldenTrace();
}

// A Formula's run of real instructions inside a loop that also runs an object: the run
// is bound afresh each turn, and leaves the marks of the debugging instructions it
// takes in (the Formula marked run, its highlight ended) before Work runs, unless the
// execution flow is shown, when each instruction shows itself.
TEST_P(PCodeEngineTest, AFormulasRunLeavesItsMarksBeforeTheNextObject) {
    loadGolden("pcode_debugchain.txt");
    ScriptedDevice* main = named["Main"];
    ScriptedDevice* formula = device("Formula");
    device("Loop")->thru = 4;
    device("Work")->onExecute = [&] {
        double x = 0;
        qdcGetDoubleScalarValue(qdcRegister(main, 2), &x);
        const NPortDevice* lit = engine->pendingDevice();
        char line[80];
        std::snprintf(line, sizeof line, "x %g Formula %d/%d lit %s", x, formula->hasExecutedFlag(),
                      formula->execHighlight(), lit ? lit->name() : "none");
        events.push_back(line);
    };
    for (const bool flow : {false, true}) {
        events.push_back(flow ? "execution flow" : "quiet");
        engine->showExecFlow(flow);
        formula->setExecHighlight(0);
        for (const auto& [reg, value] : {std::pair<int, double>{1, 0}, {2, 0}, {4, 0.5}})
            qdcFree(std::exchange(qdcRegister(main, reg), qdcCreateDoubleScalar(value)));
        for (const int reg : {3, 5}) qdcFree(std::exchange(qdcRegister(main, reg), nullptr));
        start(main);
        run(RunMode::Continue);
    }
    expectGoldenTrace();
}

// The compiler's own code for a For Count feeding the Formula x = x*0.5 + i, x a Real
// declared in the enclosing context: the loop runs in a child thread and reads and
// stores x by name. It gives the arithmetic's exact answer in every build.
TEST_P(PCodeEngineTest, TheCompiledFormulaLoopKeepsItsDeclaredVariable) {
    Context* scope = declaringContext("x");
    ScriptedDevice* loop = device("For Count");
    loop->start = 0;
    loop->thru = 9;
    std::ifstream in(std::string(testDataDir()) + "/code_forcountformula.txt");
    std::stringstream listing;
    listing << in.rdbuf();
    ScriptedDevice* main = context("Main", listing.str(), {3, 1, 7});
    scope->setDeclaredVariableValue("x", static_cast<Real*>(Real::new_())->realValue(3));
    double want = 3;
    for (int i = 0; i <= 9; ++i) want = want * 0.5 + i;
    start(main);
    run(RunMode::Continue);
    EXPECT_EQ(events.back(), "-> stop");
    EXPECT_EQ(declared("x")->realValue(), want);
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

// A loop without stepping points: the first pause request turns the run into a step,
// which holds at the next heartbeat change; a stop at a later one ends the run.
TEST_P(PCodeEngineTest, PauseAndStopTakeEffectAtHeartbeatChanges) {
    loadGolden("pcode_pausestop.txt");
    ScriptedDevice* main = named["Main"];
    device("Loop")->thru = 1000;
    int works = 0;
    device("Work")->onExecute = [&] {
        if (++works % 6 == 0) {
            events.push_back("tick");
            ++host.beat;
        }
    };
    int services = 0;
    host.onService = [&] {
        ++services;
        if (services == 2) engine->pauseProgram();
        if (services == 5) engine->stopProgram();
    };
    qdcRegister(main, 1) = qdcCreateDoubleScalar(0);
    start(main);
    run(RunMode::Continue);
    events.push_back("works " + std::to_string(works));
    run(RunMode::Continue);
    events.push_back("works " + std::to_string(works));
    expectGoldenTrace();
    EXPECT_EQ(engine->engineState(), EngineState::Stopped);
}

// Step into the call of F, over an object of F, out of F, and over the last object,
// which ends the program; then over the call as a whole.
TEST_P(PCodeEngineTest, StepIntoOverAndOutFollowTheFrames) {
    loadGolden("pcode_stepping.txt");
    calls(device("Call"), named["F"]);
    start(named["Main"]);
    for (RunMode mode : {RunMode::Step, RunMode::Step, RunMode::Step, RunMode::StepOver, RunMode::StepOut,
                         RunMode::StepOver})
        run(mode);
    events.push_back("again");
    start(named["Main"]);
    for (RunMode mode : {RunMode::Step, RunMode::StepOver, RunMode::StepOver, RunMode::StepOut}) run(mode);
    expectGoldenTrace();
}

// Breakpoints hold a continued run, and a step over a call that meets one inside the
// callee; deactivated, they are passed.
TEST_P(PCodeEngineTest, BreakpointsHoldARunWhereverTheyAre) {
    loadGolden("pcode_breakpoints.txt");
    calls(device("Call"), named["F"]);
    device("D")->breakpoint(true);
    device("B")->breakpoint(true);
    start(named["Main"]);
    run(RunMode::Continue);
    run(RunMode::Continue);
    run(RunMode::Continue);
    events.push_back("again");
    start(named["Main"]);
    run(RunMode::Step);
    run(RunMode::Step);
    run(RunMode::StepOver);
    engine->deactivateBreakpoints();
    run(RunMode::Continue);
    expectGoldenTrace();
}

}  // namespace
}  // namespace qel
