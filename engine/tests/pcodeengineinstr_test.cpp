// The effects of the control, loop, guard, reference and thread instructions, run on
// the engine in both builds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/pcodeengine.h"
#include "engine/tests/pcodeenginetesting.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/qdccreate.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {
namespace {

class PCodeInstrTest : public PCodeEngineTest {
protected:
    // A main context of the listing, its storage open for the test before and after a run.
    RegisterFiles program(const std::string& listing, RegisterCounts counts = {4, 6, 6}) {
        main = context("Main", listing, counts);
        return codeOf(main)->setStoragePtrsRealLongQdcByte();
    }
    void runToEnd() {
        start(main);
        run(RunMode::Continue);
    }
    ScriptedDevice* main = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Dispatch, PCodeInstrTest, ::testing::ValuesIn(engineBuilds), buildName);

TEST_P(PCodeInstrTest, ForRangeInitSetsTheFlagWhenTheLoopRunsAndNeverClearsIt) {
    struct Case {
        double start, thru, step;
        bool preset;
        std::uint8_t flag;
    };
    const Case cases[] = {
        {1, 1, 0, false, 1},  {1, 3, -1, false, 0}, {1, 3, -1, true, 1},
        {1, 3, 1, false, 1},  {3, 1, 1, false, 0},  {3, 1, -0.5, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.thru) + " " + std::to_string(c.step));
        RegisterFiles files = program(std::string(c.preset ? "    000: set_bool bool:1\n" : "    000: nop\n    001: nop\n") +
                                      "    002: for_range_init <Loop> index_real:0 thru_real:1 step_real:2 bool:1\n"
                                      "    008: call_return\n");
        device("Loop")->start = c.start;
        device("Loop")->thru = c.thru;
        device("Loop")->step = c.step;
        runToEnd();
        EXPECT_EQ(files.bytes[1], c.flag);
        EXPECT_EQ(files.reals[0], c.start);
        EXPECT_EQ(files.reals[2], c.step);
    }
}

TEST_P(PCodeInstrTest, ForTestForgivesARoundingOvershootOfAFractionalStepOnly) {
    struct Case {
        double index, thru, step;
        bool runs;
    };
    const Case cases[] = {
        {1.300000001, 1.3, 0.1, true}, {1.4, 1.3, 0.1, false}, {1.0000001, 1, 1, false},
        {1, 1, 1, true},               {0, 1, -1, false},      {2, 1, -1, true},
        {0.99999999999, 1, -0.1, true},          {0.5, 1, -0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.thru) + " " + std::to_string(c.step));
        events.clear();
        RegisterFiles files = program(
            "    000: for_test <Loop> index_real:0 thru_real:1 step_real:2 qdc:1 br:9 (dest:9)\n"
            "    007: exec_device <Body>\n"
            "    009: call_return\n");
        files.reals[0] = c.index;
        files.reals[1] = c.thru;
        files.reals[2] = c.step;
        files.qdcs[1] = qdcCreateDoubleScalar(-1);
        runToEnd();
        double value = 0;
        qdcGetDoubleScalarValue(files.qdcs[1], &value);
        EXPECT_EQ(events[1] == "Body exec", c.runs);
        EXPECT_EQ(value, c.runs ? c.index : -1);
    }
}

TEST_P(PCodeInstrTest, ARangeLoopWithAZeroOrNaNStepEnds) {
    struct Case {
        double start, thru, step;
        int passes;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {1, 3, 1, 3}, {1, 1, 0, 1}, {3, 1, 0, 1}, {1, 3, 0, 0}, {1, 3, nan, 0}, {nan, 3, 1, 0}, {1, nan, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.thru) + " " + std::to_string(c.step));
        events.clear();
        RegisterFiles files = program(
            "    000: for_range_init <Loop> index_real:0 thru_real:1 step_real:2 bool:1\n"
            "    006: for_test <Loop> index_real:0 thru_real:1 step_real:2 qdc:1 br:15 (dest:21)\n"
            "    013: exec_device <Body>\n"
            "    015: for_range_step <Loop> index_real:0 step_real:2\n"
            "    019: branch br:-13 (dest:6)\n"
            "    021: call_return\n");
        device("Loop")->start = c.start;
        device("Loop")->thru = c.thru;
        device("Loop")->step = c.step;
        files.qdcs[1] = qdcCreateDoubleScalar(0);
        runToEnd();
        EXPECT_EQ(std::count(events.begin(), events.end(), "Body exec"), c.passes);
    }
}

TEST_P(PCodeInstrTest, ForTestRaisesOnALoopValueThatIsNoReal) {
    RegisterFiles files = program(
        "    000: for_test <Loop> index_real:0 thru_real:1 step_real:2 qdc:1 br:7 (dest:7)\n"
        "    007: call_return\n");
    files.reals[2] = 1;
    files.reals[1] = 5;
    files.qdcs[1] = qdcCreateLongScalar(0);
    runToEnd();
    EXPECT_EQ(events.back(), "-> error 999");
}

TEST_P(PCodeInstrTest, GuardsAndBranchesReadTheByteRegisters) {
    RegisterFiles files = program(
        "    000: set_bool bool:1\n"
        "    002: set_bool bool:2\n"
        "    004: copy_bool bool:3 bool:1\n"
        "    007: and_bools bool:4 n:3 bool:1 bool:2 bool:3\n"
        "    013: and_bools bool:5 n:2 bool:1 bool:0\n"
        "\n"
        "    018: branch_if_some_false br:5 n:2 bool:1 bool:2 (dest:23)\n"
        "    023: clear_bool bool:2\n"
        "\n"
        "    025: branch_if_some_false br:7 n:2 bool:1 bool:2 (dest:32)\n"
        "    030: exec_device <Wrong>\n"
        "    032: branch_if_true br:4 bool:1 (dest:36)\n"
        "    035: halt\n"
        "    036: branch_if_false br:4 bool:2 (dest:40)\n"
        "    039: halt\n"
        "    040: call_return\n");
    runToEnd();
    EXPECT_EQ(events.back(), "-> stop");
    EXPECT_EQ((std::vector<int>{files.bytes[1], files.bytes[2], files.bytes[3], files.bytes[4], files.bytes[5]}),
              (std::vector<int>{1, 0, 1, 1, 0}));
    for (const std::string& e : events) EXPECT_NE(e, "Wrong exec");
}

// The reference instructions move, share and copy containers; every container they
// leave behind has as many references as registers hold it.
TEST_P(PCodeInstrTest, ReferenceInstructionsShareCopyAndMoveContainers) {
    struct Case {
        const char* instr;  // three words
        bool sourceShared;      // the source has a second holder (register 3) before
        bool sourceKept;        // the source register still holds its container after
        bool destIsSource;      // the destination holds the very same container
        std::int32_t destRefs;  // references of the destination's container; 0 for empty
    };
    const Case cases[] = {
        {"new_qdc_ref qdc:1 qdc:2", false, true, true, 2},
        {"make_private_qdc qdc:1 qdc:2", false, false, true, 1},
        {"make_private_qdc qdc:1 qdc:2", true, true, false, 1},
        {"xfer_qdc_ref qdc:1 qdc:2", false, false, true, 1},
        {"copy from reg 2 to reg 1", false, true, false, 1},
        {"assign qdc l <- r qdc:1 qdc:2", false, true, false, 1},
        // The destination's own Real takes the value: nothing to share or copy later.
        {"convert_nil_to_Real_0 qdcOld:2 qdcNew:1", false, true, false, 1},
        {"clear_qdc qdc:1\n    002: nop", false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instr);
        RegisterFiles files = program(std::string("    000: ") + c.instr + "\n    003: call_return\n");
        QDC* source = files.qdcs[2] = qdcCreateDoubleScalar(7);
        files.qdcs[1] = qdcCreateDoubleScalar(1);
        if (c.sourceShared) {
            files.qdcs[3] = source;
            ++source->refCount;
        }
        runToEnd();
        EXPECT_EQ(files.qdcs[2] == source, c.sourceKept);
        EXPECT_EQ(files.qdcs[1] == source, c.destIsSource);
        EXPECT_EQ(files.qdcs[1] ? files.qdcs[1]->refCount : 0, c.destRefs);
        double value = 0;
        if (c.destRefs) {
            qdcGetDoubleScalarValue(files.qdcs[1], &value);
            EXPECT_EQ(value, 7);
        }
    }
}

TEST_P(PCodeInstrTest, ARegisterOntoItselfChangesNothing) {
    for (const char* instr : {"new_qdc_ref qdc:1 qdc:1", "make_private_qdc qdc:1 qdc:1", "xfer_qdc_ref qdc:1 qdc:1",
                              "copy from reg 1 to reg 1", "convert_nil_to_Real_0 qdcOld:1 qdcNew:1"}) {
        SCOPED_TRACE(instr);
        RegisterFiles files = program(std::string("    000: ") + instr + "\n    003: call_return\n");
        files.qdcs[1] = qdcCreateDoubleScalar(5);
        runToEnd();
        ASSERT_NE(files.qdcs[1], nullptr);
        EXPECT_EQ(files.qdcs[1]->refCount, 1);
    }
}

TEST_P(PCodeInstrTest, ConvertNilGivesAnEmptySourceARealZero) {
    RegisterFiles files = program("    000: convert_nil_to_Real_0 qdcOld:2 qdcNew:1\n    003: call_return\n");
    runToEnd();
    double value = -1;
    ASSERT_EQ(qdcGetDoubleScalarValue(files.qdcs[1], &value), 0);
    EXPECT_EQ(value, 0);
}

TEST_P(PCodeInstrTest, HaltEndsTheRunPastEveryHandler) {
    program(
        "    000: set_error_handler br:4 (dest:4)\n"
        "    002: halt\n"
        "    003: call_return\n"
        "    004: exec_device <Handler>\n"
        "    006: call_return\n");
    runToEnd();
    EXPECT_EQ(events.back(), "-> error 951");
    for (const std::string& e : events) EXPECT_NE(e, "Handler exec");
    EXPECT_TRUE(engine->readyQueue().empty());
}

TEST_P(PCodeInstrTest, AnInstructionWithoutAHandlerRaisesAsAnUnknownOpcode) {
    program(
        "    000: nop\n"
        "    001: math3_int_array1d op#1 qdc:1 qdc:2 qdc:2\n"
        "    006: call_return\n");
    runToEnd();
    EXPECT_EQ(events.back(), "-> error 999");
    const std::string unknown = "unknown p-code opcode: " + std::to_string(opWord(PCodeOp::math3_int_array1d));
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find(unknown), std::string::npos);
}

// The callee has no handler, the caller has: the callee's frame goes, the caller's
// object is stopped, and the caller goes on at its handler.
TEST_P(PCodeInstrTest, AnErrorInACalleeUnwindsToTheCallersHandler) {
    program(
        "    000: set_error_handler br:6 (dest:6)\n"
        "    002: call_device <Call>\n"
        "    004: exec_device <Unreached>\n"
        "    006: exec_device <Handler>\n"
        "    008: call_return\n");
    ScriptedDevice* f = context("F",
                                "    000: set_current_device <Faulty>\n"
                                "    002: exec_device <Faulty>\n"
                                "    004: call_return\n",
                                {0, 1, 1});
    calls(device("Call"), f);
    device("Faulty")->onExecute = [] {
        errorState.errorSource = nullptr;
        escRaise(411);
    };
    runToEnd();
    const EventLog want{"thread 0 at 000", "Faulty exec", "Faulty stop", "Call stop", "thread 0 at 006",
                        "Handler exec", "Main stop", "service", "-> stop"};
    EXPECT_EQ(events, want);
    EXPECT_EQ(engine->framesInPool(), engine->framesMade());
}

// Thread 1 ends itself in terminate_thread; thread 2 waits for thread 3, which ends;
// the last child's end wakes the parent.
TEST_P(PCodeInstrTest, ThreadsEndThemselvesAndWakeTheirWaiters) {
    program(
        "    000: create_thread br:11 id:1 (dest:11)\n"
        "    003: create_thread br:14 id:2 (dest:17)\n"
        "    006: create_thread br:16 id:3 (dest:22)\n"
        "    009: wait_for_child_threads\n"
        "    010: call_return\n"
        "    011: nop\n"
        "    012: terminate_thread id:1\n"
        "    014: exec_device <Unreached>\n"
        "    016: exit_thread\n"
        "    017: wait_for_thread id:3\n"
        "    019: exec_device <Woken>\n"
        "    021: exit_thread\n"
        "    022: exec_device <Three>\n"
        "    024: exit_thread\n");
    runToEnd();
    const EventLog want{"thread 0 at 000", "service",    "thread 1 at 011", "thread 2 at 017",
                        "thread 3 at 022", "Three exec", "thread 2 at 019", "Woken exec",
                        "thread 0 at 010", "Main stop",  "-> stop"};
    EXPECT_EQ(events, want);
    EXPECT_EQ(engine->threadsInPool(), engine->threadsMade() - 4);
}

// A run of real arithmetic raises as its plain instructions would, at the instruction
// that fails; the error handler then sees the result of the instructions before it.
TEST_P(PCodeInstrTest, RealArithmeticRunsRaiseAtTheFailingInstruction) {
    struct Case {
        const char* what;
        QDC* (*a)();
        double b;
        const char* outcome;
        double partial;  // register 5 after the run
    };
    const Case cases[] = {
        {"reals", [] { return qdcCreateDoubleScalar(6); }, 3, "-> stop", 2},
        {"a division by zero", [] { return qdcCreateDoubleScalar(6); }, 0, "saved 511", 6},
        {"an Int32 operand", [] { return qdcCreateLongScalar(6); }, 3, "saved 999", 0},
        {"an empty operand", []() -> QDC* { return nullptr; }, 3, "saved 999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        RegisterFiles files = program(
            "    000: set_error_handler br:22 (dest:22)\n"
            "    002: create_real_scalar qdc:3\n"
            "    004: assign real l <- r qdc:5 qdc:1\n"
            "    007: math3_real_scalar op#4 qdc:3 qdc:1 qdc:2\n"
            "    012: assign real l <- r qdc:4 qdc:3\n"
            "    015: assign real l <- r qdc:5 qdc:3\n"
            "    018: call_return\n"
            "    019: nop\n"
            "    020: nop\n"
            "    021: nop\n"
            "    022: exec_device <Handler>\n"
            "    024: call_return\n");
        files.qdcs[1] = c.a();
        files.qdcs[2] = qdcCreateDoubleScalar(c.b);
        files.qdcs[4] = qdcCreateDoubleScalar(0);
        files.qdcs[5] = qdcCreateDoubleScalar(0);
        GreenThread* thread = nullptr;
        device("Handler")->onExecute = [&] {
            thread = engine->readyQueue().first();
            events.push_back("saved " + std::to_string(thread->savedError));
        };
        runToEnd();
        const bool handled = std::string(c.outcome) != "-> stop";
        EXPECT_EQ(handled ? events.at(3) : events.back(), c.outcome);
        double partial = -1;
        qdcGetDoubleScalarValue(files.qdcs[5], &partial);
        EXPECT_EQ(partial, c.partial);
    }
}

// A run longer than a plan holds, or over more registers, is planned in parts; every
// register ends as the plain instructions leave it.
TEST_P(PCodeInstrTest, ALongRealRunComputesAsItsPlainInstructions) {
    // r[k+1] = r[k] + r[1] for k = 1..11, then r[12] = r[12] * 0.5 and r[13] = r[12].
    std::string listing;
    int pc = 0;
    const auto add = [&](const std::string& text, int words) {
        char at[16];
        std::snprintf(at, sizeof at, "    %03d: ", pc);
        listing += at + text + "\n";
        pc += words;
    };
    for (int k = 1; k <= 11; ++k)
        add("math3_real_scalar op#1 qdc:" + std::to_string(k + 1) + " qdc:" + std::to_string(k) + " qdc:1", 5);
    add("xfer_real_lit_to_qdc qdc:14 #0.5", 4);
    add("math3_real_scalar op#3 qdc:12 qdc:12 qdc:14", 5);
    add("assign real l <- r qdc:13 qdc:12", 3);
    add("call_return", 1);
    RegisterFiles files = program(listing, {0, 1, 15});
    files.qdcs[1] = qdcCreateDoubleScalar(3);
    for (int r = 2; r <= 14; ++r) files.qdcs[r] = qdcCreateDoubleScalar(0);
    runToEnd();
    for (int r = 1; r <= 13; ++r) {
        double v = -1;
        qdcGetDoubleScalarValue(files.qdcs[r], &v);
        EXPECT_EQ(v, r == 12 || r == 13 ? 18 : 3.0 * r) << r;
    }
}

// A fused loop passes a turn's last value on to the next turn's first step, but not
// when that is the loop's value register, which the for_test writes in between.
TEST_P(PCodeInstrTest, ALoopsValueRegisterIsReadAfreshEachTurn) {
    RegisterFiles files = program(
        "    000: for_range_init <Loop> index_real:0 thru_real:1 step_real:2 bool:1\n"
        "    006: branch_if_false br:29 bool:1 (dest:35)\n"
        "    009: for_test <Loop> index_real:0 thru_real:1 step_real:2 qdc:1 br:26 (dest:35)\n"
        "    016: math3_real_scalar op#1 qdc:2 qdc:1 qdc:3\n"
        "    021: math3_real_scalar op#1 qdc:4 qdc:4 qdc:2\n"
        "    026: assign real l <- r qdc:1 qdc:4\n"
        "    029: for_range_step <Loop> index_real:0 step_real:2\n"
        "    033: branch br:-24 (dest:9)\n"
        "    035: call_return\n",
        {3, 2, 5});
    device("Loop")->thru = 30;
    for (int r : {1, 2, 4}) files.qdcs[r] = qdcCreateDoubleScalar(0);
    files.qdcs[3] = qdcCreateDoubleScalar(0.5);
    runToEnd();
    double sum = 0;
    qdcGetDoubleScalarValue(files.qdcs[4], &sum);
    EXPECT_EQ(sum, 480);  // the sum of i + 0.5 for i = 1 to 30
}

// The formula x = x + r, x the declared variable and r in register 4, up to its store.
const std::string xPlusR =
    "    000: set_current_device <Formula>\n"
    "    002: xfer_declVar to qdc 1 <Context> len:1 x\n"
    "    007: create_real_scalar qdc:3\n"
    "    009: math3_real_scalar op#1 qdc:3 qdc:1 qdc:4\n";
// The formula stored by name.
const std::string addToX = xPlusR + "    014: eval_assign_global qdc:5 rhs:3 len:1 x\n";
// After the formula, three passes of it with Mover run after each.
const char* const threePassesWithMover =
    "    019: exec_device <Mover>\n"
    "    021: branch_if_true br:14 bool:2 (dest:35)\n"
    "    024: branch_if_true br:7 bool:1 (dest:31)\n"
    "    027: set_bool bool:1\n"
    "    029: branch br:-29 (dest:0)\n"
    "    031: set_bool bool:2\n"
    "    033: branch br:-33 (dest:0)\n"
    "    035: call_return\n";

// Declares the variable in the scope with the value.
void declareIn(Context* scope, const char* name, double value) {
    auto* variable = static_cast<Real*>(Real::new_());
    variable->name(name);
    scope->declareVariableScope(variable, NPortDevice::contextScope);
    scope->setDeclaredVariableValue(name, static_cast<Real*>(Real::new_())->realValue(value));
}

// A variable instruction keeps the place it found by name for the rest of the run, and
// finds it again once its table has moved it: after the second pass, Mover undeclares
// x and declares y and then x again, so x sits where y was; y keeps its value.
TEST_P(PCodeInstrTest, AVariableMovedDuringARunIsReachedAtItsNewPlace) {
    Context* scope = declaringContext("x");
    RegisterFiles files = program(addToX + threePassesWithMover, {0, 3, 6});
    files.qdcs[4] = qdcCreateDoubleScalar(1);
    int passes = 0;
    device("Mover")->onExecute = [&] {
        if (++passes != 2) return;
        EXPECT_EQ(declared("x")->realValue(), 2);
        scope->removeDeclaredVariableScope("x", NPortDevice::contextScope);
        declareIn(scope, "y", 5);
        declareIn(scope, "x", 10);
    };
    runToEnd();
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(declared("x")->realValue(), 11);
    EXPECT_EQ(declared("y")->realValue(), 5);
}

// A store by name found once goes into the variable's own container only while nobody
// else holds it: here, on the second pass, a register shares it and keeps its value.
TEST_P(PCodeInstrTest, AStoreByNameLeavesASharedValueAlone) {
    declaringContext("x");
    RegisterFiles files = program(
        std::string(addToX) +
        "    019: branch_if_true br:11 bool:1 (dest:30)\n"
        "    022: set_bool bool:1\n"
        "    024: get_global_by_name_NO_COPY: qdc:2 len:1 x\n"
        "    028: branch br:-26 (dest:2)\n"
        "    030: call_return\n",
        {0, 2, 6});
    files.qdcs[4] = qdcCreateDoubleScalar(1);
    runToEnd();
    EXPECT_EQ(declared("x")->realValue(), 2);
    double shared = -1;
    qdcGetDoubleScalarValue(files.qdcs[2], &shared);
    EXPECT_EQ(shared, 1);
}

// The 4.x form of x = x + r: the store goes to the declaration of the Formula's
// context by that context's table. It goes into the variable's own container only
// while nobody else holds it, and finds the variable again once its table has moved
// it: after the first pass Mover shares x's container with register 2, after the
// second it undeclares x and declares y and then x again.
TEST_P(PCodeInstrTest, AStoreIntoADeclaredVariableByItsContextGoesInPlaceOnlyWhileItStands) {
    const std::int16_t mode = currentCompatMode();
    setCompatMode(COMPAT_4X);
    Context* scope = declaringContext("x");
    RegisterFiles files = program(
        xPlusR + "    014: xfer_qdc to declVar  qdc:3 <Context> len:1 x\n" + threePassesWithMover, {0, 3, 6});
    files.qdcs[4] = qdcCreateDoubleScalar(1);
    int passes = 0;
    device("Mover")->onExecute = [&] {
        ++passes;
        if (passes == 1) files.qdcs[2] = qdcRetain(const_cast<QDC*>(declared("x")->qdp()));
        if (passes != 2) return;
        EXPECT_EQ(declared("x")->realValue(), 2);
        scope->removeDeclaredVariableScope("x", NPortDevice::contextScope);
        declareIn(scope, "y", 5);
        declareIn(scope, "x", 10);
    };
    runToEnd();
    setCompatMode(mode);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(declared("x")->realValue(), 11);
    EXPECT_EQ(declared("y")->realValue(), 5);
    double shared = -1;
    qdcGetDoubleScalarValue(files.qdcs[2], &shared);
    EXPECT_EQ(shared, 1);
}

// Results go into a shared destination's copy, so the other holder keeps its value.
TEST_P(PCodeInstrTest, RealArithmeticLeavesOtherHoldersOfADestinationAlone) {
    RegisterFiles files = program(
        "    000: math3_real_scalar op#1 qdc:3 qdc:1 qdc:2\n"
        "    005: assign real l <- r qdc:4 qdc:3\n"
        "    008: call_return\n",
        {0, 1, 8});
    files.qdcs[1] = qdcCreateDoubleScalar(2);
    files.qdcs[2] = qdcCreateDoubleScalar(3);
    for (int reg : {3, 4}) {
        files.qdcs[reg] = qdcCreateDoubleScalar(0);
        files.qdcs[reg + 3] = files.qdcs[reg];
        ++files.qdcs[reg]->refCount;
    }
    runToEnd();
    for (int reg : {3, 4}) {
        double mine = 0, other = -1;
        qdcGetDoubleScalarValue(files.qdcs[reg], &mine);
        qdcGetDoubleScalarValue(files.qdcs[reg + 3], &other);
        EXPECT_EQ(mine, 5) << reg;
        EXPECT_EQ(other, 0) << reg;
        EXPECT_EQ(files.qdcs[reg + 3]->refCount, 1) << reg;
    }
}

// Real and Int32 results go into the destination's own container when only its
// register holds it; a shared one is replaced by a copy, so the other holder keeps its
// value. Sources: qdc:2 Real 7, qdc:3 Int32 4.
TEST_P(PCodeInstrTest, ScalarResultsGoInPlaceIntoAPrivateDestinationOnly) {
    struct Case {
        const char* instr;
        int words;
        bool intDest;
        double result;
    };
    const Case cases[] = {
        {"copy from reg 2 to reg 1", 3, false, 7},
        {"copy from reg 3 to reg 1", 3, true, 4},
        {"int_to_real qdc:1 qdc:3", 3, false, 4},
        {"xfer_int_lit_to_qdc qdc:1 #9", 3, true, 9},
        {"xfer_real_lit_to_qdc qdc:1 #0.5", 4, false, 0.5},
        {"assign real l <- r qdc:1 qdc:2", 3, false, 7},
        {"math3_real_scalar op#2 qdc:1 qdc:2 qdc:2", 5, false, 0},
        {"math3_real_scalar op#4 qdc:1 qdc:2 qdc:2", 5, false, 1},
        {"math3_int_scalar op#7 qdc:1 qdc:2 qdc:2", 5, true, 0},
    };
    for (const Case& c : cases) {
        for (const bool shared : {false, true}) {
            SCOPED_TRACE(std::string(c.instr) + (shared ? " shared" : " private"));
            char end[32];
            std::snprintf(end, sizeof end, "\n    %03d: call_return\n", c.words);
            RegisterFiles files = program(std::string("    000: ") + c.instr + end);
            files.qdcs[2] = qdcCreateDoubleScalar(7);
            files.qdcs[3] = qdcCreateLongScalar(4);
            QDC* dest = files.qdcs[1] = c.intDest ? qdcCreateLongScalar(-1) : qdcCreateDoubleScalar(-1);
            if (shared) {
                files.qdcs[5] = dest;
                ++dest->refCount;
            }
            runToEnd();
            ASSERT_NE(files.qdcs[1], nullptr);
            EXPECT_EQ(files.qdcs[1] == dest, !shared);
            EXPECT_EQ(files.qdcs[1]->refCount, 1);
            double value = 0;
            std::int32_t number = 0;
            if (c.intDest) {
                ASSERT_EQ(qdcGetLongScalarValue(files.qdcs[1], &number), 0);
                value = number;
            } else {
                ASSERT_EQ(qdcGetDoubleScalarValue(files.qdcs[1], &value), 0);
            }
            EXPECT_EQ(value, c.result);
            if (shared) {
                EXPECT_EQ(files.qdcs[5]->refCount, 1);
                if (c.intDest)
                    qdcGetLongScalarValue(files.qdcs[5], &number);
                else
                    qdcGetDoubleScalarValue(files.qdcs[5], &value);
                EXPECT_EQ(c.intDest ? number : value, -1);
            }
        }
    }
}

// Comparisons of two Reals answer an Int32 1 or 0, NaN unequal to everything.
TEST_P(PCodeInstrTest, RealComparisonsAnswerOneOrZero) {
    struct Case {
        int op;
        double a, b;
        std::int32_t result;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {5, 2, 2, 1}, {5, nan, nan, 0}, {6, 1, 2, 1}, {6, nan, 1, 1}, {7, 2, 1, 1}, {7, 1, 1, 0},
        {8, 1, 1, 1}, {8, nan, 1, 0},   {9, 1, 2, 1}, {9, 2, 2, 0},   {10, 2, 2, 1}, {10, 3, 2, 0},
        {11, 1, 1 + 1e-9, 1}, {12, 0, 3, 0}, {13, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        RegisterFiles files = program("    000: math3_int_scalar op#" + std::to_string(c.op) +
                                      " qdc:1 qdc:2 qdc:3\n    005: call_return\n");
        files.qdcs[1] = qdcCreateLongScalar(-1);
        files.qdcs[2] = qdcCreateDoubleScalar(c.a);
        files.qdcs[3] = qdcCreateDoubleScalar(c.b);
        runToEnd();
        std::int32_t result = -1;
        ASSERT_EQ(qdcGetLongScalarValue(files.qdcs[1], &result), 0);
        EXPECT_EQ(result, c.result);
    }
}

// The triadic operator takes its second branch on a zero (of either sign) or an empty
// condition, its first on anything else.
TEST_P(PCodeInstrTest, ATriadicConditionIsFalseWhenZeroOrEmpty) {
    struct Case {
        const char* what;
        QDC* (*condition)();
        double result;
    };
    const Case cases[] = {
        {"Int32 0", [] { return qdcCreateLongScalar(0); }, 2},
        {"Int32 5", [] { return qdcCreateLongScalar(5); }, 1},
        {"Real 0", [] { return qdcCreateDoubleScalar(0); }, 2},
        {"Real -0", [] { return qdcCreateDoubleScalar(-0.0); }, 2},
        {"Real 0.25", [] { return qdcCreateDoubleScalar(0.25); }, 1},
        {"Real NaN", [] { return qdcCreateDoubleScalar(std::nan("")); }, 1},
        {"empty", []() -> QDC* { return nullptr; }, 2},
        {"text", [] { return qdcCreateStringScalar(""); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterFiles files = program(
            "    000: eval triadic expr:1 br:8  (dest:8)\n"
            "    003: copy from reg 2 to reg 5\n"
            "    006: branch br:5 (dest:11)\n"
            "    008: copy from reg 3 to reg 5\n"
            "    011: call_return\n");
        files.qdcs[1] = c.condition();
        files.qdcs[2] = qdcCreateDoubleScalar(1);
        files.qdcs[3] = qdcCreateDoubleScalar(2);
        runToEnd();
        double result = -1;
        ASSERT_EQ(qdcGetDoubleScalarValue(files.qdcs[5], &result), 0);
        EXPECT_EQ(result, c.result);
    }
}

// A register goes to an output pin in place when the pin holds a scalar of the same
// kind, so whoever holds the pin's container sees the new value; else it replaces it.
TEST_P(PCodeInstrTest, ARegisterGoesToAnOutputPinInPlaceOnlyForTheSameScalarKind) {
    struct Case {
        const char* what;
        QDC* (*pinValue)();
        bool inPlace;
    };
    const Case cases[] = {
        {"Real into Real", [] { return qdcCreateDoubleScalar(1); }, true},
        {"Real into Int32", [] { return qdcCreateLongScalar(1); }, false},
        {"Real into a Real array", [] {
             const double values[] = {1, 2};
             return qdcCreateDouble1DArray(2, values);
         }, false},
    };
    ScriptedDevice* out = device("Out");
    OutputTerm* pin = out->addOutput();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterFiles files = program("    000: xfer_qdc_to_pin <Out> qdc:1 pin:1\n    004: call_return\n");
        files.qdcs[1] = qdcCreateDoubleScalar(2.5);
        pin->signal(Container::makeContainerWrapperFor(c.pinValue()));
        const Container* before = pin->signal();
        runToEnd();
        EXPECT_EQ(pin->signal() == before, c.inPlace);
        EXPECT_EQ(const_cast<Container*>(pin->signal())->realValue(), 2.5);
        EXPECT_NE(pin->signal()->qdp(), files.qdcs[1]);
    }
}

// An input pin given a register's container hands the same container back.
TEST_P(PCodeInstrTest, InputAndOutputPinsShareContainersWithRegisters) {
    ScriptedDevice* in = device("In");
    pins["A"] = in->addInput()->name("A");
    OutputTerm* out = device("Out")->addOutput();
    out->name("X");
    pins["X"] = out;
    RegisterFiles files = program(
        "    000: setup_input_container <pin A> qdc:1\n"
        "    003: xfer_pin_to_qdc <In> qdc:2 pin:1\n"
        "    007: cleanup_output_container <pin X> qdc:3\n"
        "    010: call_return\n");
    QDC* value = files.qdcs[1] = qdcCreateDoubleScalar(4);
    out->signal(Container::makeContainerWrapperFor(qdcCreateLongScalar(9)));
    runToEnd();
    EXPECT_EQ(events.back(), "-> stop");
    EXPECT_EQ(files.qdcs[2], value);
    EXPECT_EQ(value->refCount, 3);
    EXPECT_EQ(files.qdcs[3], out->signal()->qdp());
}

TEST_P(PCodeInstrTest, ConstrainChecksTheShapeAndConvertsTheType) {
    struct Case {
        const char* what;
        bool array;
        int type, shape;
        int error;  // 0 when the value passes
        const char* converted;  // the type of the destination
    };
    const Case cases[] = {
        {"a scalar where a scalar belongs", false, 0, 0, 0, "Int32"},
        {"an array where a scalar belongs", true, 0, 0, 410, nullptr},
        {"a scalar where a vector belongs", false, 0, 1, 413, nullptr},
        {"a scalar where an array belongs", false, 0, 4, 411, nullptr},
        {"an array where anything goes", true, 0, 7, 0, "Int32"},
        {"an Int32 converted to Real", false, 21, 0, 0, "Real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        RegisterFiles files = program("    000: constrain_qdc <Pin> qdc:2 qdc:1 type:" + std::to_string(c.type) +
                                      " shape:" + std::to_string(c.shape) + "\n    006: call_return\n");
        const std::int32_t values[] = {3, 4};
        QDC* source = files.qdcs[1] = c.array ? qdcCreateLong1DArray(2, values) : qdcCreateLongScalar(3);
        runToEnd();
        if (c.error) {
            EXPECT_EQ(events.back(), "-> error " + std::to_string(c.error));
            continue;
        }
        ASSERT_NE(files.qdcs[2], nullptr);
        Owned<Container> result(Container::makeContainerWrapperFor(qdcCopy(files.qdcs[2])));
        EXPECT_STREQ(result->typeStr(), c.converted);
        EXPECT_EQ(files.qdcs[2] == source, c.type == 0);
    }
}

}  // namespace
}  // namespace qel
