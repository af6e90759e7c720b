#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/internals.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/screendumper.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Internals : public KindRunTest {};

// The heap figure goes out (the heap routines answer 0 here); Print Screen has no
// display to print and does nothing; the Big Red Box then stops the run with 999.
TEST_P(Internals, HeapFigurePrintAndATestError) {
    RootContext* program = load("internals.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Heap 0", "-> error 999"}));
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("Testing errors, cause a Big Red Box"), std::string::npos)
        << errorState.errorMessageBuffer;
    EXPECT_FALSE(static_cast<PrScreen*>(program->deviceAt(2))->lastPrinted());
}

// Without its output the Heap Size object runs and produces nothing.
TEST_P(Internals, HeapSizeWithoutOutputRuns) {
    RootContext* program = load("internals.qel");
    ASSERT_NE(program, nullptr);
    program->deviceAt(1)->disconnectInput(1);
    program->deviceAt(1)->deleteInput(1);
    program->deviceAt(0)->deleteOutput(1);
    EXPECT_EQ(run(program), (Log{"Heap", "-> error 999"}));
}

// With a display driver each run prints once.
TEST_P(Internals, PrintScreenPrintsThroughTheDriverEachRun) {
    static int prints = 0;
    prints = 0;
    screenDumper([] { return ++prints > 0; });
    RootContext* program = load("internals.qel");
    ASSERT_NE(program, nullptr);
    run(program);
    run(program);
    screenDumper(nullptr);
    EXPECT_EQ(prints, 2);
    EXPECT_TRUE(static_cast<PrScreen*>(program->deviceAt(2))->lastPrinted());
}

INSTANTIATE_TEST_SUITE_P(Modes, Internals, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
