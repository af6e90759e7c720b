#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/formula.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Formulas : public KindRunTest {};

// Statements run in order over the inputs; each output takes its own name's value, an
// input's private copy when assigned, and the input itself keeps what arrived.
TEST_P(Formulas, OutputsTakeTheValuesTheirNamesHold) {
    RootContext* program = load("formula.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Show [6, 12, 18] 6 36 3", "-> stop"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Formulas, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
