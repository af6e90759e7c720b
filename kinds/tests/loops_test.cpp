#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Loops : public KindRunTest {};

TEST_P(Loops, ForCountRunsItsBodyCountTimesThenWhatFollowsIt) {
    RootContext* program = load("forcount.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Body 0", "Body 1", "Body 2", "Body 3", "After", "-> stop"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Loops, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
