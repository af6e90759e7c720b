/*
 * Runs one loaded program with several window sizes, trigger counts and loop counts and compares
 * the whole log of each run, then provokes the setters' refusals directly. The tests reach the
 * loop and the collector by their positions in the program, 0 and 2, through unchecked casts, so
 * the order of objects in slidingcoll.qel must stay as it is.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/forcount.h"
#include "kinds/slidingcoll.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class SlidingCollector : public KindRunTest {};

// Values 1, 2, 3 ... arrive one per pass; the window is put out, oldest first, after
// every "Trigger Every" values, with zeros in the places not filled yet.
TEST_P(SlidingCollector, OutputsTheLatestValuesEveryFewValues) {
    struct Case {
        std::int32_t size, trigger, count;
        Log log;
    };
    // With size 4 and trigger 2, six values give three windows, after 2, 4 and 6. In the last row
    // the trigger of 5 exceeds the 3 values, so no window comes out. The rows share one program,
    // so the second row's leading [1, 0, 0] also shows that a run keeps nothing from the run
    // before.
    const Case cases[] = {
        {4, 2, 6, {"Window [1, 2, 0, 0]", "Window [1, 2, 3, 4]", "Window [3, 4, 5, 6]", "-> stop"}},
        {3, 1, 4, {"Window [1, 0, 0]", "Window [1, 2, 0]", "Window [1, 2, 3]", "Window [2, 3, 4]", "-> stop"}},
        {4, 5, 3, {"-> stop"}},
    };
    RootContext* program = load("slidingcoll.qel");
    ASSERT_NE(program, nullptr);
    auto* sliding = static_cast<RVecColl*>(program->deviceAt(2));
    for (const Case& c : cases) {
        sliding->vecSizeVal(c.size)->triggerSizeVal(c.trigger);
        static_cast<ForCount*>(program->deviceAt(0))->countValue(c.count);
        EXPECT_EQ(run(program), c.log) << c.size << " " << c.trigger;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SlidingCollector, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

class SlidingSizes : public KindTest {};

// A size of 0 is set back to 10 and refused, by name.
TEST_F(SlidingSizes, SizesBelowOneAreRefused) {
    RootContext* program = load("slidingcoll.qel");
    ASSERT_NE(program, nullptr);
    auto* sliding = static_cast<RVecColl*>(program->deviceAt(2));
    // The first pass gives the window size 0, the second gives the trigger -1; the message must
    // name the setting that was refused.
    for (const bool window : {true, false}) {
        const Raised r = raised([&] { window ? sliding->vecSizeVal(0) : sliding->triggerSizeVal(-1); });
        EXPECT_EQ(r.code, 402);
        EXPECT_NE(r.message.find(window ? "Array Size" : "Trigger Every"), std::string::npos) << r.message;
        errorState.errorSource = nullptr;
    }
    EXPECT_EQ(sliding->vecSizeVal(), RVecColl::defaultSize);
    EXPECT_EQ(sliding->triggerSizeVal(), RVecColl::defaultSize);
}

}  // namespace
}  // namespace qel
