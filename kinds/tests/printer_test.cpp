#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "textio/tests/recordingprintjob.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;
using Jobs = std::vector<RecordingPrinter::Lines>;

class Printing : public KindRunTest {};

// Both objects write into one job, printed once when the run ends.
TEST_P(Printing, ObjectsShareOneJobPrintedAtTheRunsEnd) {
    RecordingPrinter printer;
    RootContext* program = load("toprinter.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> stop"}));
    EXPECT_EQ(RecordingPrinter::printed, Jobs{});
    program->postRun(false);
    EXPECT_EQ(RecordingPrinter::printed, (Jobs{{"line 0", "line 1", "line 2", "after"}}));
}

// No print path (a run without the editor's printing): the first WRITE stops the run.
TEST_P(Printing, WithoutAPrinterTheFirstWriteFails) {
    RootContext* program = load("toprinter.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> error 801"}));
    errClear();
}

INSTANTIATE_TEST_SUITE_P(Modes, Printing, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
