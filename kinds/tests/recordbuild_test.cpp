#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kinds/recordbuild.h"
#include "kinds/tests/kindrun.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// Records built from pins, taken apart, cut down and merged. The branches run in an
// order each engine chooses: the logs are compared sorted.
class RecordBuild : public KindRunTest {};

// Fields a = [1, 2, 3] and b = 5; Sub Record keeps b then a ("" skipped); Merge Record
// appends another record's c.
TEST_P(RecordBuild, FieldsKeepTheirOrderAndTypes) {
    RootContext* program = load("buildrecords.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Fields [\"a\", \"b\"] [\"Int32\", \"Int32\"] 5",
                                       "Merged {a: [1, 2, 3], b: 5, c: 5}", "Sub {b: 5, a: [1, 2, 3]}"}));
}

TEST_P(RecordBuild, ExcludedFieldsGoAndNoneLeftGivesNoValue) {
    RootContext* program = load("buildrecords.qel");
    ASSERT_NE(program, nullptr);
    static_cast<SubRecord*>(program->deviceAt(6))->excludeFields(true);
    const Log log = sortedRun(program);
    // Both fields are named, so none is left.
    EXPECT_NE(std::find(log.begin(), log.end(), "Sub nil"), log.end());
}

// In array mode the array input gives one record per element and the scalar is copied
// into each; a record array merges only with one of its own shape.
TEST_P(RecordBuild, ArrayModeMakesOneRecordPerElement) {
    RootContext* program = load("buildrecords.qel");
    ASSERT_NE(program, nullptr);
    static_cast<ToRecord*>(program->deviceAt(3))->outputShape(ToRecord::arrayShape);
    program->deviceAt(9)->disconnectInput(2);
    program->deviceAt(9)->deleteInput(2);
    EXPECT_EQ(sortedRun(program),
              (Log{"-> stop", "Fields [\"a\", \"b\"] [\"Int32\", \"Int32\"] [5, 5, 5]",
                   "Merged [{1, 5}, {2, 5}, {3, 5}]", "Sub [{5, 1}, {5, 2}, {5, 3}]"}));
}

TEST_P(RecordBuild, BadInputsRaiseTheirErrors) {
    struct Case {
        const char* why;
        std::function<void(RootContext*)> change;
        int error;
    };
    const Case cases[] = {
        {"two pins named alike but for case", [](RootContext* p) { p->deviceAt(3)->inputAt(2)->name("A"); }, 626},
        {"a field the record lacks", [](RootContext* p) { setFormulaText(p, 2, "\"zz\""); }, 628},
        {"records of different shapes",
         [](RootContext* p) { static_cast<ToRecord*>(p->deviceAt(3))->outputShape(ToRecord::arrayShape); }, 418},
        {"a field name merged twice", [](RootContext* p) { p->deviceAt(8)->inputAt(1)->name("b"); }, 418},
        {"an output named after no field", [](RootContext* p) { p->deviceAt(4)->outputAt(3)->name("zz"); }, 405},
    };
    for (const Case& c : cases) {
        dropPrograms();
        RootContext* program = load("buildrecords.qel");
        ASSERT_NE(program, nullptr);
        c.change(program);
        EXPECT_EQ(run(program).back(), "-> error " + std::to_string(c.error)) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordBuild, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
