#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/constant.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/inputterm.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"

namespace qel {

namespace {

using Log = std::vector<std::string>;

// What each constant of constants.qel hands the formula it feeds, as the value's type
// and its data in saved text.
struct Fed {
    const char* probe;
    const char* type;
    const char* data;
};
const Fed fedValues[] = {
    {"Got Integer", "Int32", "42"},
    {"Got Real", "Real", "-0.0025"},
    {"Got Text", "Text", "\"tab\\there \\\"quoted\\\" back\\\\slash\""},
    {"Got Counts", "Int32", "[ 1 -2 3 ]"},
    {"Got Levels", "Real", "[ 0.5 1E+20 ]"},
    {"Got Complex", "Complex", "(1.5, -2)"},
    {"Got Pcomplex", "PComplex", "(2, @0.5)"},
    {"Got Coord", "Coord", "(3, 4)"},
    {"Got Choice", "Enum", "\"High\""},
    {"Got Record", "Record", "(record (\"Id\" 7) (\"Inner\" (record (\"Name\" \"probe\") (\"Samples\" [ 1.5 2.5 3.5 ]))))"},
};

NPortDevice* named(RootContext* program, const std::string& name) {
    for (int i = 0; i < program->numDevices(); ++i)
        if (name == program->deviceAt(i)->name()) return program->deviceAt(i);
    return nullptr;
}

class ConstantRun : public KindRunTest {};

// Every value type a constant holds reaches the formula it feeds whole, run after run.
TEST_P(ConstantRun, ConstantsFeedFormulasTheirValues) {
    RootContext* program = load("constants.qel");
    ASSERT_NE(program, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(run(program).back(), "-> stop");
        for (const Fed& f : fedValues) {
            NPortDevice* probe = named(program, f.probe);
            ASSERT_NE(probe, nullptr) << f.probe;
            Container* got = probe->inputAt(1)->signal();
            ASSERT_NE(got, nullptr) << f.probe;
            EXPECT_STREQ(got->typeStr(), f.type) << f.probe;
            EXPECT_EQ(dataText(got), f.data) << f.probe;
        }
    }
}

// The constant hands out a copy: what a formula does to its input never reaches the
// constant's own value.
TEST_P(ConstantRun, TheOutputIsACopy) {
    RootContext* program = load("constants.qel");
    ASSERT_NE(program, nullptr);
    run(program);
    auto* counts = static_cast<Constant*>(named(program, "Counts"));
    Container* fed = named(program, "Got Counts")->inputAt(1)->signal();
    ASSERT_NE(fed, nullptr);
    ASSERT_NE(fed, counts->dataContainer());
    fed->zeroDataBlock();
    EXPECT_EQ(dataText(counts->dataContainer()), "[ 1 -2 3 ]");
}

INSTANTIATE_TEST_SUITE_P(Modes, ConstantRun, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

class Constants : public KindTest {};

// The program writes back as the user's file has it, block for block.
TEST_F(Constants, ValuesWriteBackUnchanged) {
    RootContext* program = load("constants.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(savedDeviceList(program), fileDeviceList("constants.qel"));
}

}  // namespace
}  // namespace qel
