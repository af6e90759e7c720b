/*
 * Loads small programs, runs them and compares the log of each run with the lines expected. The
 * script's answers and the Counter's clearing flags are set between load and run, so they shape
 * the run that follows. The expected logs show what is carried over: a count, a running sum or the
 * inputs of earlier passes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/counter.h"
#include "kinds/tests/kindrun.h"
#include "model/context.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// The kinds that keep what they are given from one run of theirs to the next.
class Held : public KindRunTest {};

TEST_P(Held, CounterCountsItsRunsAndStartsAgainWhenCleared) {
    RootContext* program = load("counter.qel");
    ASSERT_NE(program, nullptr);
    // Answers 1 only for value 2, so the count goes 1, 2, then restarts: "Reset 2" is followed by
    // "Seen 1", and passes 3 and 4 give 2 and 3.
    script.chooses["Reset"] = [](double v) { return v == 2 ? 1 : 0; };
    EXPECT_EQ(run(program), (Log{"Reset 0", "Seen 1", "Reset 1", "Seen 2", "Reset 2", "Seen 1", "Reset 3", "Seen 2",
                                 "Reset 4", "Seen 3", "-> stop"}));
}

// Fed by another object's sequence output, it counts that object's runs.
TEST_P(Held, CounterCountsTheRunsOfWhatFiresItsInput) {
    RootContext* program = load("counterseq.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Pass 0", "Seen 1", "Pass 1", "Seen 2", "Pass 2", "Seen 3", "-> stop"}));
}

TEST_P(Held, CounterGoesOnFromTheLastRunUnlessClearedAtPreRun) {
    struct Case {
        bool clearAtPrerun;
        const char* lastOfSecondRun;
    };
    script.chooses["Reset"] = [](double) { return 0; };
    for (const Case& c : {Case{true, "Seen 5"}, Case{false, "Seen 10"}}) {
        // A fresh load for each case keeps the first case's count out of the second.
        RootContext* program = load("counter.qel");
        ASSERT_NE(program, nullptr);
        static_cast<Counter*>(program->deviceAt(2))->clearAtPrerun(c.clearAtPrerun);
        run(program);
        const Log second = run(program);
        // Five passes log two lines each, plus "-> stop", so index 9 is the last "Seen": 5 after
        // clearing, 5 + 5 = 10 without.
        ASSERT_EQ(second.size(), 11u);
        EXPECT_EQ(second[9], c.lastOfSecondRun) << c.clearAtPrerun;
    }
}

// Each call of the user object around it enters its context again.
TEST_P(Held, CounterInAUserObjectStartsAgainOnEveryCallUnlessTold) {
    struct Case {
        bool clearAtActivate;
        Log log;
    };
    const Case cases[] = {
        {true, {"Seen 1", "Seen 1", "Seen 1", "-> stop"}},
        {false, {"Seen 1", "Seen 2", "Seen 3", "-> stop"}},
    };
    for (const Case& c : cases) {
        RootContext* program = load("counteruo.qel");
        ASSERT_NE(program, nullptr);
        auto* inside = static_cast<Context*>(program->deviceAt(1));
        static_cast<Counter*>(inside->deviceAt(0))->clearAtActivate(c.clearAtActivate);
        EXPECT_EQ(run(program), c.log) << c.clearAtActivate;
    }
}

TEST_P(Held, AccumulatorSumsTheLoopsValues) {
    RootContext* program = load("accumulator.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Sum 1", "Sum 3", "Sum 6", "Sum 10", "Sum 15", "Sum 21", "Sum 28", "Sum 36", "Sum 45",
                                 "Sum 55", "-> stop"}));
}

TEST_P(Held, ShiftRegisterHandsOnEarlierInputs) {
    RootContext* program = load("shiftreg.qel");
    ASSERT_NE(program, nullptr);
    // The newest input comes first; places not yet filled read nil.
    EXPECT_EQ(run(program), (Log{"Regs 1 nil nil", "Regs 2 1 nil", "Regs 3 2 1", "Regs 4 3 2", "-> stop"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Held, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
