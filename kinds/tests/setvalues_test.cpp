#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "kinds/toarray.h"
#include "model/inputterm.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class SetValues : public KindRunTest {};

// A loop stores 0, 10, 20 along row 1 of a 2 by 3 array of 0.5; its end fires XEQ. The
// input array stays as it was.
TEST_P(SetValues, DataGoIntoACopyThatXeqHandsOn) {
    RootContext* program = load("setvalues.qel");
    ASSERT_NE(program, nullptr);
    const Log expected{"-> stop", "Base [0.5, 0.5, 0.5, 0.5, 0.5, 0.5]", "Set [0.5, 0.5, 0.5, 0, 10, 20]"};
    EXPECT_EQ(sortedRun(program), expected);
    // The next run starts again from the input.
    EXPECT_EQ(sortedRun(program), expected);
}

TEST_P(SetValues, BadInputsRaiseTheirErrors) {
    struct Case {
        int position;
        const char* text;
        const char* why;
        int error;
    };
    const Case cases[] = {
        {3, "2", "a row past the last", 401},
        {3, "0-1", "a negative row", 401},
        {2, "[0.5, 0.5]", "an array of one dimension for two", 415},
        {1, "\"text\"", "a datum the array's type cannot take", 464},
    };
    for (const Case& c : cases) {
        dropPrograms();
        RootContext* program = load("setvalues.qel");
        ASSERT_NE(program, nullptr);
        setFormulaText(program, c.position, c.text);
        EXPECT_EQ(run(program).back(), "-> error " + std::to_string(c.error)) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SetValues, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

class SetValuesDims : public KindTest {};

// The index inputs follow the count; a count outside 1 to 10 is refused and kept.
TEST_F(SetValuesDims, IndexInputsFollowTheCount) {
    RootContext* program = load("setvalues.qel");
    ASSERT_NE(program, nullptr);
    auto* set = static_cast<ToArray*>(program->deviceAt(4));
    set->numDims(3);
    ASSERT_NE(set->inputTagged("Index 3"), nullptr);
    EXPECT_EQ(set->inputTagged("Index 3")->requiredType(), EVAL_INT32);
    set->numDims(1);
    EXPECT_EQ(set->inputTagged("Index 2"), nullptr);
    EXPECT_EQ(set->inputTagged("Index 3"), nullptr);
    EXPECT_EQ(raised([&] { set->numDims(0); }).code, 401);
    EXPECT_EQ(raised([&] { set->numDims(11); }).code, 433);
    errorState.errorSource = nullptr;
    EXPECT_EQ(set->numDims(), 1);
}

}  // namespace
}  // namespace qel
