#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Merging : public KindRunTest {};

// Two branches of a test meet at a Junction: what follows runs once per pass, whichever
// branch the pass took.
TEST_P(Merging, JunctionRunsWhatFollowsOncePerArrival) {
    RootContext* program = load("junction.qel");
    ASSERT_NE(program, nullptr);
    script.chooses["Test"] = [](double v) { return static_cast<int>(v) % 2 == 0 ? 1 : 2; };
    EXPECT_EQ(run(program), (Log{"Test 0", "Body 0", "Test 1", "Body 1", "Test 2", "Body 2", "Test 3", "Body 3",
                                 "-> stop"}));
}

// A Break after the Junction reaches the loop that holds the Junction.
TEST_P(Merging, BreakAfterAJunctionEndsTheLoop) {
    RootContext* program = load("junctionbreak.qel");
    ASSERT_NE(program, nullptr);
    script.chooses["Test"] = [](double v) { return static_cast<int>(v) % 2 == 0 ? 1 : 2; };
    script.chooses["Body"] = [](double v) { return v == 1 ? 1 : 0; };
    EXPECT_EQ(run(program), (Log{"Test 0", "Body 0", "Test 1", "Body 1", "After", "-> stop"}));
}

// The Gate's sequence input fires when the loop has ended: it hands on the value it
// holds then, the last pass's.
TEST_P(Merging, GateHandsOnItsValueWhenItsSequenceInputFires) {
    RootContext* program = load("gate.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Body 2", "-> stop"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Merging, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
