/*
 * Checks how array mappings are set, read back and refused, first by running a program in each
 * compatibility mode, then by changing the number of dimensions on devices without a run. The run
 * tests alter devices of mappings.qel by their fixed positions through unchecked casts, so
 * reordering that program's devices would break them. Bad settings are accepted when made and show
 * up as the error that ends the run, whereas a bad dimension count is refused by the setter
 * itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kinds/mappings.h"
#include "kinds/tests/kindrun.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/real.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Mappings : public KindRunTest {};

// A new Set Mappings maps five points linearly from 0 to 9; Get Mappings reads that back
// and puts the array out unmapped. An unmapped array reads as Linear from 0 to 4.
TEST_P(Mappings, MappingsSetAndReadBack) {
    RootContext* program = load("mappings.qel");
    ASSERT_NE(program, nullptr);
    // Sorting makes the comparison independent of the order in which the two results are logged;
    // "-> stop" comes first only because '-' sorts before letters.
    EXPECT_EQ(sortedRun(program),
              (Log{"-> stop", "Got [1, 2, 3, 4, 5] Linear 0 9", "Plain [1, 2, 3, 4, 5] Linear 0 4"}));
    auto* set = static_cast<ToFunc*>(program->deviceAt(1));
    set->xMappingsAt(0, 2);
    // From moves from 0 to 1 because a logarithmic range starting at 0 ends the run with error
    // 520, as the next test shows.
    set->mapFromsAt(0)->realValue(1);
    program->uncompile();
    EXPECT_EQ(sortedRun(program),
              (Log{"-> stop", "Got [1, 2, 3, 4, 5] Log 1 9", "Plain [1, 2, 3, 4, 5] Linear 0 4"}));
}

TEST_P(Mappings, BadSettingsRaiseTheirErrors) {
    struct Case {
        const char* why;
        std::function<void(RootContext*)> change;
        int error;
    };
    const auto set = [](RootContext* p) { return static_cast<ToFunc*>(p->deviceAt(1)); };
    const Case cases[] = {
        {"a logarithmic range from 0", [&](RootContext* p) { set(p)->xMappingsAt(0, 2); }, 520},
        {"From equal to To", [&](RootContext* p) { set(p)->mapTosAt(0)->realValue(0); }, 402},
        {"two dimensions set on one", [&](RootContext* p) { set(p)->numDims(2); }, 415},
        {"two dimensions read from one", [](RootContext* p) { static_cast<FromFunc*>(p->deviceAt(4))->numDims(2); }, 415},
        {"a dimension's output renamed",
         [](RootContext* p) {
             OutputTerm* from = p->deviceAt(4)->outputAt(3);
             from->lockName(false);
             from->name("Dim 1 Start");
         },
         308},
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly loaded program, so one bad setting can't carry over and
        // hide the error of the next.
        dropPrograms();
        RootContext* program = load("mappings.qel");
        ASSERT_NE(program, nullptr);
        c.change(program);
        // Only the last entry is compared, so anything logged before the error doesn't matter.
        EXPECT_EQ(run(program).back(), "-> error " + std::to_string(c.error)) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Mappings, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

class MappingDims : public KindTest {};

// Fewer dimensions drop the pins of those that go; 0 and 11 are refused and the count kept.
TEST_F(MappingDims, PinsFollowTheNumberOfDimensions) {
    RootContext* program = load("mappings.qel");
    ASSERT_NE(program, nullptr);
    auto* get = static_cast<FromFunc*>(program->deviceAt(2));
    get->numDims(3);
    EXPECT_NE(get->outputTagged("Dim 3 To"), nullptr);
    get->numDims(1);
    EXPECT_EQ(get->outputTagged("Dim 2 Map"), nullptr);
    EXPECT_EQ(get->numDataOutputs(), 4);
    auto* set = static_cast<ToFunc*>(program->deviceAt(1));
    set->numDims(2);
    set->addDataInputAt("Map To 2", 2);
    // Proves the pin exists while there are two dimensions; otherwise the check for its absence
    // after numDims(1) would pass without showing anything.
    ASSERT_NE(set->inputTagged("Map To 2"), nullptr);
    set->numDims(1);
    EXPECT_EQ(set->inputTagged("Map To 2"), nullptr);
    EXPECT_EQ(raised([&] { set->numDims(0); }).code, 401);
    EXPECT_EQ(raised([&] { get->numDims(11); }).code, 433);
    errorState.errorSource = nullptr;
    EXPECT_EQ(set->numDims(), 1);
    EXPECT_EQ(get->numDims(), 1);
}

}  // namespace
}  // namespace qel
