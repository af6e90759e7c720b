#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kinds/ifelse.h"
#include "kinds/tests/kindrun.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "values/real.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Branching : public KindRunTest {};

// Each pass takes one branch, with the condition's value; the branches meet again.
TEST_P(Branching, OnlyTheBranchOfTheFirstTrueConditionRuns) {
    RootContext* program = load("ifthenelse.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Low 1", "Body 1", "Low 1", "Body 1", "High 0", "Body 0", "High 0", "Body 0",
                                 "-> stop"}));
}

// What each pass does with a condition's value: non-zero takes Then, zero Else, and
// a value that is neither stops the run.
TEST_P(Branching, ConditionValues) {
    struct Case {
        const char* condition;
        Log log;
    };
    const Case cases[] = {
        {"A == 5", {"High 0", "Body 0", "High 0", "Body 0", "High 0", "Body 0", "High 0", "Body 0", "-> stop"}},
        {"A - 1", {"Low -1", "Body -1", "High 0", "Body 0", "Low 1", "Body 1", "Low 2", "Body 2", "-> stop"}},
        {"[1, 0, 1]", {"-> error 631"}},
        {"[0, 0]", {"High [0, 0]", "Body 0", "High [0, 0]", "Body 0", "High [0, 0]", "Body 0",
                    "High [0, 0]", "Body 0", "-> stop"}},
        {"A <", {"-> error 601"}},  // a syntax error shows when the program compiles
    };
    RootContext* program = load("ifthenelse.qel");
    ASSERT_NE(program, nullptr);
    auto* test = static_cast<IfElse*>(program->deviceAt(1));
    for (const Case& c : cases) {
        test->function(c.condition);
        program->uncompile();
        EXPECT_EQ(run(program), c.log) << c.condition;
    }
}

// An empty array is all non-zero as well as all zero: it takes the first branch that
// tests it, with itself as the value.
TEST_F(KindTest, AnEmptyArrayConditionIsTrue) {
    RootContext* program = load("ifthenelse.qel");
    ASSERT_NE(program, nullptr);
    setCompatMode(COMPAT_3X);
    auto* test = static_cast<IfElse*>(program->deviceAt(1));
    test->function("A");
    Owned<Real> empty(static_cast<Real*>(Real::new_()));
    empty->numDims(1);
    test->pingWith(1, empty.get());
    test->execute();
    std::uint8_t fired[2] = {};
    test->queryOutputPinsState(fired);
    EXPECT_EQ(fired[0], 1);
    EXPECT_EQ(fired[1], 0);
    EXPECT_EQ(textOf(test->outputAt(1)->signal()), "[]");
    EXPECT_EQ(test->outputAt(2)->signal(), nullptr);
    test->unping(1);
}

INSTANTIATE_TEST_SUITE_P(Modes, Branching, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
