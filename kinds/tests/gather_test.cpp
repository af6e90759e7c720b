/*
 * Runs small programs around the objects that collect, allocate, join and compare arrays, in three
 * modes. Each test loads a program, may change a setting on one of its objects by position, runs
 * it and compares the log; most then read an object's output directly. That second look goes
 * through valueText, which adds the type and dimension sizes that the log does not show.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kinds/collector.h"
#include "kinds/comparator.h"
#include "kinds/forcount.h"
#include "kinds/fromthru.h"
#include "kinds/tests/kindrun.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {

// Declared here because outputOf below calls it, and outside the unnamed namespace because its
// definition at the end of the file is too. A declaration inside that namespace would name a
// different function.
std::string valueText(Container* value);

namespace {

using Log = std::vector<std::string>;

// The kinds that gather values into arrays.
class Gather : public KindRunTest {
protected:
    // What the object at that position left on its output 1.
    static std::string outputOf(RootContext* program, int position, std::int16_t n = 1) {
        // Output 1 unless n says otherwise; the comparator tests pass 3 to read the list of
        // failures.
        return valueText(program->deviceAt(position)->outputAt(n)->signal());
    }
};

TEST_P(Gather, CollectorOutputsWhatItGatheredWhenItsTriggerFires) {
    struct Case {
        bool oneD;
        const char* array;
    };
    // The setting changes the shape and not the elements. The log line is the same for both, so
    // the shape has to be read from the output.
    const Case cases[] = {
        {false, "Real 3x2: 0 0 1 1 2 2"},
        {true, "Real 6: 0 0 1 1 2 2"},
    };
    RootContext* program = load("collector.qel");
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases) {
        // The same program runs once per case. Six values again in the second run, not twelve,
        // show that the collector starts each run empty.
        static_cast<Collector*>(program->deviceAt(2))->oneDArrayOut(c.oneD);
        EXPECT_EQ(run(program), (Log{"Got [0, 0, 1, 1, 2, 2]", "-> stop"})) << c.oneD;
        EXPECT_EQ(outputOf(program, 2), c.array) << c.oneD;
    }
}

// The compiled engines hand out an empty array of the type the data would have had; the
// 3.x mode leaves the output without a value.
TEST_P(Gather, CollectorTriggeredBeforeAnyDataOutputsNoValues) {
    RootContext* program = load("collector.qel");
    ASSERT_NE(program, nullptr);
    // With a count of 0 the loop delivers nothing, so the trigger finds the collector without
    // data.
    static_cast<ForCount*>(program->deviceAt(0))->countValue(0);
    const bool compiled = GetParam() != COMPAT_3X;
    EXPECT_EQ(run(program), (Log{compiled ? "Got []" : "Got nil", "-> stop"}));
    EXPECT_EQ(outputOf(program, 2), compiled ? "Real 0:" : "nil");
}

// Allocate Array's ramp, and a Concatenator joining an Int32 and a Real ramp.
TEST_P(Gather, ArraysMadeAndJoined) {
    struct Case {
        const char* file;
        Log log;
        int position;
        const char* array;
    };
    // The position says which object's output to read. Joining Int32 with Real gives an array of
    // Real, which only the type in the last column shows.
    const Case cases[] = {
        {"allocarray.qel", {"Got [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]", "-> stop"}, 0, "Int32 10: 1 2 3 4 5 6 7 8 9 10"},
        {"concatenator.qel", {"Joined [1, 2.5, 3]", "-> stop"}, 2, "Real 3: 1 2.5 3"},
    };
    for (const Case& c : cases) {
        RootContext* program = load(c.file);
        ASSERT_NE(program, nullptr) << c.file;
        EXPECT_EQ(run(program), c.log) << c.file;
        EXPECT_EQ(outputOf(program, c.position), c.array) << c.file;
    }
}

TEST_P(Gather, AllocateArrayOfTextsAndOfPoints) {
    RootContext* program = load("allocarraytypes.qel");
    ASSERT_NE(program, nullptr);
    // Ten points of three fields, all at the origin.
    std::string points = "Points [";
    for (int k = 0; k < 10; ++k) points += k ? ", (0, 0, 0)" : "(0, 0, 0)";
    EXPECT_EQ(run(program), (Log{"Texts [\"hi\", \"hi\", \"hi\", \"hi\", \"hi\", \"hi\"]", points + "]", "-> stop"}));
    Container* texts = program->deviceAt(0)->outputAt(1)->signal();
    // Offset 5 is the last of the six texts, so the fill is checked to its end.
    EXPECT_STREQ(texts->convertToStr(texts->scalarValueAtOffset(5)), "hi");
    EXPECT_EQ(program->deviceAt(1)->outputAt(1)->signal()->numExplicitFields(), 3);
}

// Test values 4, 5, 6 against the reference 5.
TEST_P(Gather, ComparatorFiresPassedOrFailedAndListsTheFailures) {
    struct Case {
        std::int32_t relation;
        const char* points;
        const char* failures;
    };
    // Each point is (index, test value) for a value where "value relation 5" does not hold. With
    // 12, which is <, 4 passes while 5 at index 1 and 6 at index 2 fail, giving (1, 5) and (2, 6).
    const Case cases[] = {
        {11, "Points [(0, 4), (2, 6)]", "Coord 2: (0, 4) (2, 6)"},  // ==
        {10, "Points [(1, 5)]", "Coord 1: (1, 5)"},         // !=
        {12, "Points [(1, 5), (2, 6)]", "Coord 2: (1, 5) (2, 6)"},  // <
        {13, "Points [(0, 4), (1, 5)]", "Coord 2: (0, 4) (1, 5)"},  // >
        {14, "Points [(2, 6)]", "Coord 1: (2, 6)"},         // <=
        {15, "Points [(0, 4)]", "Coord 1: (0, 4)"},         // >=
    };
    RootContext* program = load("comparator.qel");
    ASSERT_NE(program, nullptr);
    auto* comparator = static_cast<Comparator*>(program->deviceAt(2));
    for (const Case& c : cases) {
        comparator->relation(c.relation);
        EXPECT_EQ(run(program), (Log{"Fail 0", c.points, "-> stop"})) << c.relation;
        EXPECT_EQ(outputOf(program, 2, 3), c.failures) << c.relation;
    }
}

TEST_P(Gather, ComparatorWithNoFailureFiresPassed) {
    RootContext* program = load("comparator.qel");
    ASSERT_NE(program, nullptr);
    static_cast<Comparator*>(program->deviceAt(2))->relation(12);
    const double ten = 10;
    static_cast<FromThru*>(program->deviceAt(0))->startValue(&ten)->thruValue(&ten);
    EXPECT_EQ(run(program), (Log{"Pass 1", "Points []", "-> stop"}));
    // An empty array still has its type and one dimension, of size 0; no element follows the
    // colon.
    EXPECT_EQ(outputOf(program, 2, 3), "Coord 0:");
}

INSTANTIATE_TEST_SUITE_P(Modes, Gather, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace

// "Int32 3: 1 2 3", "Real 3x2: ...": the type, the sizes and the elements.
std::string valueText(Container* value) {
    // Keeps an output without a value ("nil") distinct from one holding an empty array ("Real
    // 0:").
    if (!value) return "nil";
    std::string text = value->typeStr();
    // Dimensions are numbered from 1. The first size follows a space and later ones an "x", as in
    // "Real 3x2"; with no dimensions, nothing is added.
    for (std::int16_t d = 1; d <= value->numDims(); ++d)
        text += (d == 1 ? " " : "x") + std::to_string(value->dimSizeAt(d));
    text += ":";
    if (value->isCoord()) {
        const auto* x = static_cast<const double*>(value->rawBits());
        const std::int16_t fields = value->numExplicitFields();
        for (std::int32_t k = 0; k < value->curNumElements(); ++k) {
            char one[64];
            // The fields of a point lie side by side, so with two fields point 1 is x[2] and x[3].
            // Only the first and last field are printed: complete for two fields, but a third
            // would be left out.
            std::snprintf(one, sizeof one, " (%g, %g)", x[k * fields], x[k * fields + fields - 1]);
            text += one;
        }
        return text;
    }
    Container* reals = value->as(Real::classRecord());
    // Elements are read as doubles, so the value is first viewed as Real. Where there is no such
    // view x is null, the loop is skipped and the text ends after the sizes.
    const auto* x = reals ? static_cast<const double*>(reals->rawBits()) : nullptr;
    for (std::int32_t k = 0; x && k < value->curNumElements(); ++k) {
        char one[32];
        // At most 23 characters, as in " -1.23456789012345e-308", so 32 bytes are enough. Whole
        // numbers print without a decimal point, which leaves the type name to tell Int32 from
        // Real.
        std::snprintf(one, sizeof one, " %.15g", x[k]);
        text += one;
    }
    return text;
}

}  // namespace qel
