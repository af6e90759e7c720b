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
#include "values/inferredtype.h"
#include "values/cstring.h"
#include "values/real.h"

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

class ConstantRun : public KindRunTest {};

// Every value type a constant holds reaches the formula it feeds whole, run after run.
TEST_P(ConstantRun, ConstantsFeedFormulasTheirValues) {
    RootContext* program = load("constants.qel");
    ASSERT_NE(program, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(run(program).back(), "-> stop");
        for (const Fed& f : fedValues) {
            NPortDevice* probe = deviceNamed(program, f.probe);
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
    auto* counts = static_cast<Constant*>(deviceNamed(program, "Counts"));
    Container* fed = deviceNamed(program, "Got Counts")->inputAt(1)->signal();
    ASSERT_NE(fed, nullptr);
    ASSERT_NE(fed, counts->dataContainer());
    fed->zeroDataBlock();
    EXPECT_EQ(dataText(counts->dataContainer()), "[ 1 -2 3 ]");
}

// Initial values come back before each run or each activation, over what an operator
// entered; a constant without them keeps the entry. With nothing to start from the run
// stops with 402.
TEST_P(ConstantRun, InitialisationResetsTheValue) {
    RootContext* program = load("initconst.qel");
    ASSERT_NE(program, nullptr);
    auto* filled = static_cast<Constant*>(deviceNamed(program, "Filled"));
    auto* greeting = static_cast<Constant*>(deviceNamed(program, "Greeting"));
    auto* kept = static_cast<Constant*>(deviceNamed(program, "Kept"));
    struct Fed {
        const char* probe;
        const char* data;
    };
    const Fed fed[] = {{"Got Filled", "[ 9 9 9 9 9 ]"}, {"Got Greeting", "\"hello\""}, {"Got Kept", "7"}};
    for (int pass = 0; pass < 2; ++pass) {
        filled->dataContainer()->zeroDataBlock();
        static_cast<CString*>(greeting->dataContainer())->strValue("typed");
        static_cast<Real*>(kept->dataContainer())->realValue(7);
        EXPECT_EQ(run(program).back(), "-> stop");
        for (const Fed& f : fed) EXPECT_EQ(dataText(deviceNamed(program, f.probe)->inputAt(1)->signal()), f.data) << f.probe;
    }
    kept->initialValue(nullptr);
    kept->initializeAtPrerun(true);
    EXPECT_EQ(run(program).back(), "-> error 402");
}

// A value on "Default Value" becomes the constant's, shape and all, converted to its
// type (7.75 rounds to 8); "Reset" zeroes it.
TEST_P(ConstantRun, ControlInputsSetAndResetTheValue) {
    RootContext* program = load("defaultvalue.qel");
    ASSERT_NE(program, nullptr);
    auto* target = static_cast<Constant*>(deviceNamed(program, "Target"));
    EXPECT_EQ(run(program), (Log{"Pass 7.75", "Got Target 8", "-> stop"}));
    EXPECT_EQ(target->numDims(), 0);
    EXPECT_STREQ(target->dataContainer()->typeStr(), "Int32");
    target->resetValue();
    EXPECT_EQ(dataText(target->dataContainer()), "0");
}

INSTANTIATE_TEST_SUITE_P(Modes, ConstantRun, ::testing::Values(COMPAT_4X, COMPAT_50, COMPAT_3X), modeName);

// The compiled modes: the interpretive engine looks for an entry on the display's
// heartbeat, which no window drives here.
class ConstantWait : public KindRunTest {};

// A constant that waits for an event holds the run until the operator enters a value,
// then puts that value out; with nobody to enter one the compiled engines fail the wait
// as they do with no display.
TEST_P(ConstantWait, WaitForEventHoldsTheRunForTheOperatorsEntry) {
    RootContext* program = load("waitevent.qel");
    ASSERT_NE(program, nullptr);
    auto* asked = static_cast<Constant*>(deviceNamed(program, "Asked"));
    int entries = 0;
    whileWaiting = [&] {
        if (entries++) return;
        static_cast<Real*>(asked->dataContainer())->realValue(4.5);
        asked->autoTrigger();
    };
    EXPECT_EQ(run(program), (Log{"Got Asked 4.5", "-> stop"}));
    EXPECT_GE(entries, 1);
    EXPECT_FALSE(asked->asleep());
    whileWaiting = nullptr;
    EXPECT_NE(run(program).back(), "-> stop") << "nobody answers";
}

INSTANTIATE_TEST_SUITE_P(Modes, ConstantWait, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

class Constants : public KindTest {};

// Programs write back as the user's files have them, block for block.
TEST_F(Constants, ValuesWriteBackUnchanged) {
    for (const char* file : {"constants.qel", "initconst.qel"}) {
        RootContext* program = load(file);
        ASSERT_NE(program, nullptr) << file;
        EXPECT_EQ(savedDeviceList(program), fileDeviceList(file)) << file;
    }
}

// Settings a user's file may give in either form read alike; an unknown value type is
// cautioned and loading goes on.
TEST_F(Constants, FilesGiveSettingsAndValuesTheirOwnWay) {
    errClear();
    RootContext* program = readDeviceList(
        " (deviceList\n"
        "  (device 1 CONSTANT (properties (name \"Odd\")) (interface (output 1 (name \"X\")))\n"
        "   (implementation (value Float32 (data 1)) (initValue Real (data 2))))\n"
        "  (device 2 CONSTANT (properties (name \"Sized\") (isSizeFixed 1))\n"
        "   (interface (output 1 (name \"X\")))\n"
        "   (implementation (value Real (data 2)) (detent -0.5) (waitForEvent 1)))\n"
        " )\n)\n");
    ASSERT_NE(program, nullptr);
    keep(program);
    EXPECT_NE(std::string(errorState.cautionBuffer).find("unknown datatype Float32"), std::string::npos)
        << errorState.cautionBuffer;
    auto* odd = static_cast<Constant*>(deviceNamed(program, "Odd"));
    EXPECT_EQ(odd->dataContainer(), nullptr);
    EXPECT_STREQ(odd->initialValue()->typeStr(), "Real");
    auto* sized = static_cast<Constant*>(deviceNamed(program, "Sized"));
    EXPECT_TRUE(sized->isSizeFixed());
    EXPECT_TRUE(sized->waitForEvent());
    EXPECT_TRUE(sized->showSpinField());
    const Constant* reading = sized;
    double detent = 0;
    reading->detentSize(&detent);
    EXPECT_EQ(detent, -0.5) << "a file's detent is kept as read";
    const double negative = -2;
    sized->detentSize(&negative);
    reading->detentSize(&detent);
    EXPECT_EQ(detent, 0);
    const std::string saved = savedDeviceList(program);
    for (const char* block : {"(sizeFixed 1)", "(isSizeFixed 1)", "(detent 0)", "(waitForEvent 1)"})
        EXPECT_NE(saved.find(block), std::string::npos) << block << "\n" << saved;
}

// What the constants put out is inferred from their values: type and shape; a plain
// Constant with a "Default Value" input may put out anything. The help topic of the
// general row follows the value's type.
TEST_F(Constants, TypesAndHelpFollowTheValues) {
    RootContext* program = load("constants.qel");
    ASSERT_NE(program, nullptr);
    program->inferContext();
    struct Case {
        const char* constant;
        std::int16_t type, shape;
        const char* help;
    };
    const Case cases[] = {
        {"Integer", EVAL_INT32, SHAPE_SCALAR, "Integer"}, {"Levels", EVAL_REAL, SHAPE_ARRAY_1D, "Real"},
        {"Text", EVAL_TEXT, SHAPE_SCALAR, "Text"},        {"Pcomplex", EVAL_PCOMPLEX, SHAPE_SCALAR, "Pcomplex"},
        {"Coord", EVAL_COORD, SHAPE_SCALAR, "Coord"},     {"Choice", EVAL_ENUM, SHAPE_SCALAR, "Enum"},
        {"Record", EVAL_RECORD, SHAPE_SCALAR, "RecConstant"},
    };
    for (const Case& c : cases) {
        NPortDevice* constant = deviceNamed(program, c.constant);
        InferredType* type = constant->outputInferredTypeAt(1);
        ASSERT_EQ(type->count(), 1) << c.constant;
        EXPECT_EQ(type->typeAt(0), c.type) << c.constant;
        EXPECT_EQ(type->shapeAt(0), c.shape) << c.constant;
        EXPECT_STREQ(constant->helpLinkName(), c.help) << c.constant;
    }
    RootContext* fed = load("defaultvalue.qel");
    ASSERT_NE(fed, nullptr);
    fed->inferContext();
    InferredType* any = deviceNamed(fed, "Target")->outputInferredTypeAt(1);
    EXPECT_EQ(any->count(), 1);
    EXPECT_EQ(any->typeAt(0), EVAL_ANY);
    EXPECT_EQ(any->shapeAt(0), SHAPE_ANY);
}

}  // namespace
}  // namespace qel
