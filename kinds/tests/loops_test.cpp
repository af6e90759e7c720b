/*
 * Runs small stored programs built around loop devices and compares the log of each run with the
 * passes, values and ending expected. A test loads a program, may change its first device or
 * script which way "Test" goes, and then runs it. Where one loaded program serves several cases,
 * uncompile() stands between the change and the next run. The suite is instantiated once per
 * compatibility mode, and the same expectations hold in each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/forcount.h"
#include "kinds/fromthru.h"
#include "kinds/logsequence.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Loops : public KindRunTest {
protected:
    // The values a program's Body was handed, then how the run ended.
    Log bodyValues(RootContext* program) {
        Log values;
        // The prefix "Body " is five characters, so "Body 0.25" becomes "0.25". Other lines pass
        // through whole, which keeps "-> stop" or "-> error 911" as an entry that callers must
        // count.
        for (const std::string& line : run(program))
            values.push_back(line.starts_with("Body ") ? line.substr(5) : line);
        return values;
    }
};

TEST_P(Loops, ForCountRunsItsBodyCountTimesThenWhatFollowsIt) {
    RootContext* program = load("forcount.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Body 0", "Body 1", "Body 2", "Body 3", "After", "-> stop"}));
}

TEST_P(Loops, ForCountOfNoneOrFewerRunsNoPass) {
    RootContext* program = load("forcount.qel");
    ASSERT_NE(program, nullptr);
    for (int count : {0, -2}) {
        // The cast is unchecked, so the ForCount must stay the first device of forcount.qel.
        static_cast<ForCount*>(program->deviceAt(0))->countValue(count);
        program->uncompile();
        EXPECT_EQ(run(program), (Log{"After", "-> stop"})) << count;
    }
}

TEST_P(Loops, ForRangeCountsFromThroughThruByStep) {
    struct Case {
        double from, thru, step;
        Log values;
    };
    // These steps are exact in binary, so rounding plays no part here. Both ends are included: 0
    // thru 9 by 3 gives four passes, and 2 thru 2 gives one.
    const Case cases[] = {
        {0, 9, 3, {"0", "3", "6", "9", "-> stop"}},
        {9, 0, -3, {"9", "6", "3", "0", "-> stop"}},
        {0, 1, 0.25, {"0", "0.25", "0.5", "0.75", "1", "-> stop"}},
        {5, 1, 1, {"-> stop"}},   // an empty range
        {1, 5, -1, {"-> stop"}},  // stepping away from Thru
        {2, 2, 1, {"2", "-> stop"}},
    };
    RootContext* program = load("forrange.qel");
    ASSERT_NE(program, nullptr);
    auto* loop = static_cast<FromThru*>(program->deviceAt(0));
    for (const Case& c : cases) {
        loop->startValue(&c.from)->thruValue(&c.thru)->stepValue(&c.step);
        program->uncompile();
        EXPECT_EQ(bodyValues(program), c.values) << c.from << " thru " << c.thru << " step " << c.step;
    }
}

// Rounding must not lose the last pass of a fractional step.
TEST_P(Loops, ForRangeOfTenthsEndsOnThru) {
    RootContext* program = load("forrange.qel");
    ASSERT_NE(program, nullptr);
    const double from = 0, thru = 1, step = 0.1;
    static_cast<FromThru*>(program->deviceAt(0))->startValue(&from)->thruValue(&thru)->stepValue(&step);
    const Log values = bodyValues(program);
    // Eleven passes, 0 to 1 by tenths, plus the closing "-> stop" make 12 entries. Index 10 is
    // therefore the last pass, and the assertion keeps that access in bounds.
    ASSERT_EQ(values.size(), 12u);
    EXPECT_EQ(values[10], "1");
}

TEST_P(Loops, ForLogRangeHandsOutPerDecadeValuesEachDecade) {
    RootContext* program = load("forlogrange.qel");
    ASSERT_NE(program, nullptr);
    // Two values per decade put a factor of the square root of 10, about 3.162, between
    // neighbours. Three decades give six values, and the end value 1000 makes seven.
    EXPECT_EQ(bodyValues(program), (Log{"1", "3.16227766016838", "10", "31.6227766016838", "100", "316.227766016838",
                                        "1000", "-> stop"}));
}

TEST_P(Loops, ForLogRangeOfNoValuesPerDecadeFailsToStart) {
    RootContext* program = load("forlogrange.qel");
    ASSERT_NE(program, nullptr);
    const double none = 0;
    static_cast<LogSequence*>(program->deviceAt(0))->perDecadeValue(&none);
    EXPECT_EQ(bodyValues(program), (Log{"-> error 911"}));
}

// Until Break's output only starts the body: on a data input it carries no value.
TEST_P(Loops, BreakEndsUntilBreakOnThePassThatReachesIt) {
    struct Case {
        const char* file;
        const char* test;
    };
    const Case cases[] = {
        {"untilbreak.qel", "Test"},
        {"untilbreakpin.qel", "Test nil"},
    };
    for (const Case& c : cases) {
        RootContext* program = load(c.file);
        ASSERT_NE(program, nullptr) << c.file;
        // The returned number picks the output of "Test" that fires: 2 leads to Work, 1 to the
        // Break. The counter lives in the lambda, so assigning a new one for each program starts
        // again at pass 1 and breaks on pass 3.
        script.chooses["Test"] = [pass = 0](double) mutable { return ++pass == 3 ? 1 : 2; };
        EXPECT_EQ(run(program), (Log{c.test, "Work 0", c.test, "Work 0", c.test, "After", "-> stop"})) << c.file;
    }
}

// The third pass of a For Count of 5 reaches the Next or the Break: Next abandons only
// that pass, Break ends the loop there.
TEST_P(Loops, NextAndBreakInsideAForCount) {
    struct Case {
        const char* file;
        Log log;
    };
    const Case cases[] = {
        {"forcountnext.qel",
         {"Test 0", "Work 0", "Test 1", "Work 1", "Test 2", "Test 3", "Work 3", "Test 4", "Work 4", "After", "-> stop"}},
        {"forcountbreak.qel", {"Test 0", "Work 0", "Test 1", "Work 1", "Test 2", "After", "-> stop"}},
    };
    // Values count from 0, so v == 2 is the third pass. Both programs then lack "Work 2", but only
    // the Next program goes on to "Test 3".
    script.chooses["Test"] = [](double v) { return v == 2 ? 1 : 2; };
    for (const Case& c : cases) {
        RootContext* program = load(c.file);
        ASSERT_NE(program, nullptr) << c.file;
        EXPECT_EQ(run(program), c.log) << c.file;
    }
}

// Outside every loop a Break ends the thread it runs in.
TEST_P(Loops, BreakOutsideALoopEndsItsThread) {
    struct Case {
        int fires;
        Log log;
    };
    // With output 1 the Break is reached and neither Work nor Later runs, yet the run ends in a
    // plain stop, not an error.
    const Case cases[] = {
        {1, {"Test", "-> stop"}},
        {2, {"Test", "Work 0", "Later", "-> stop"}},
    };
    RootContext* program = load("breakoutside.qel");
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases) {
        script.chooses["Test"] = [&c](double) { return c.fires; };
        program->uncompile();
        EXPECT_EQ(run(program), c.log) << c.fires;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Loops, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
