/*
 * Sets a series of expressions on one FromArray object and checks the selected part together with
 * the type, dimension count, sizes and element total shown beside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/fromarray.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class GetValues : public KindRunTest {};

// Whatever part the expression selects, the facts describe the whole 2 x 3 array.
TEST_P(GetValues, PartAndFactsOfTheWholeArray) {
    struct Case {
        const char* text;
        Log log;
    };
    // Indexes start at 0 and ranges include both ends: the rows are [1.5, 3, 4.5] and [6, 7.5, 9],
    // so [1, 1:2] gives 7.5 and 9, and row 2 is out of range.
    const Case cases[] = {
        {"Ary", {"Show [1.5, 3, 4.5, 6, 7.5, 9] \"Real\" 2 [2, 3] 6", "-> stop"}},
        {"Ary[1, 1:2]", {"Show [7.5, 9] \"Real\" 2 [2, 3] 6", "-> stop"}},
        {"Ary[0, 0]", {"Show 1.5 \"Real\" 2 [2, 3] 6", "-> stop"}},
        {"Ary[2, 0]", {"-> error 431"}},
        // No assignments here: a single "=" does not parse.
        {"Ary = 1.5", {"-> error 601"}},
    };
    RootContext* program = load("getvalues.qel");
    ASSERT_NE(program, nullptr);
    auto* get = static_cast<FromArray*>(program->deviceAt(1));
    for (const Case& c : cases) {
        get->function(c.text);
        // The program is reused, so it is uncompiled after the text changes and the next run
        // compiles the new expression.
        program->uncompile();
        EXPECT_EQ(run(program), c.log) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GetValues, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
