/*
 * Checks how containers name and compare their types and shapes: numbers to names and back, the
 * errors for unknown ones, and the type questions asked of live values. Reading accepts more
 * spellings than writing produces, so only the written names survive a round trip unchanged.
 * Several tests raise errors on purpose, and the fixture clears the error record after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::HasSubstr;

class TypeNames : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(TypeNames, EveryTypeNameReadsBackAsItsNumber) {
    for (std::int16_t t : {0, 1, 2, 14, 15, 21, 31, 33, 40, 50, 51, 60, 200, 201})
        EXPECT_EQ(Container::typeForStr(Container::strForType(t)), t) << t;
    EXPECT_STREQ(Container::strForType(EVAL_QDC), "QEL data container (qdc)");
    EXPECT_STREQ(Container::strForType(EVAL_NIL), "NIL");
}

TEST_F(TypeNames, FurtherSpellingsOfTypes) {
    EXPECT_EQ(Container::typeForStr("text"), EVAL_TEXT);
    EXPECT_EQ(Container::typeForStr("CString"), EVAL_TEXT);
    // An alias is lost on the way back: LongInt reads as the type written Int32, and TimeStamp as
    // the one written Real.
    EXPECT_EQ(Container::typeForStr("LongInt"), EVAL_INT32);
    EXPECT_EQ(Container::typeForStr("TimeStamp"), EVAL_REAL);
    EXPECT_STREQ(Container::strForType(EVAL_REAL), "Real");
}

TEST_F(TypeNames, UnknownNamesAndNumbers) {
    // Names are matched by exact case: "Text" spelled as "text" is known, but "TEXT" is not.
    Raised r = raised([] { Container::typeForStr("TEXT"); });
    EXPECT_EQ(r.code, 641);
    EXPECT_THAT(r.message, HasSubstr("data type: TEXT"));
    EXPECT_EQ(raised([] { Container::typeForStr(nullptr); }).code, 641);
    r = raised([] { Container::strForType(5); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("unknown data type: 5"));
    EXPECT_EQ(raised([] { Container::strForShape(6); }).code, 999);
    EXPECT_THAT(raised([] { Container::shapeForStr("Vector"); }).message, HasSubstr("shape Vector"));
    EXPECT_THAT(raised([] { Container::evaltypeGroupFor(EVAL_ANY); }).message, HasSubstr("Don't know eval type 0"));
}

TEST_F(TypeNames, Shapes) {
    EXPECT_EQ(Container::shapeForStr("List"), SHAPE_ARRAY_1D);
    EXPECT_STREQ(Container::strForShape(SHAPE_ARRAY_1D), "Array 1D");
    EXPECT_EQ(Container::shapeForStr("Any"), SHAPE_ANY);
    EXPECT_STREQ(Container::shapeStrClass(7), "Array");
    EXPECT_STREQ(Container::shapeStrClass(0), "Scalar");
    // A general array has no fixed number of dimensions, which -1 stands for.
    EXPECT_EQ(Container::numDimsForShape(SHAPE_ARRAY), -1);
    EXPECT_EQ(Container::numDimsForShape(SHAPE_ARRAY_3D), 3);
    Value v(realArray({1, 2, 3, 4}));
    EXPECT_EQ(v->shape(), SHAPE_ARRAY_1D);
    // The same value changes shape with its dimension count; at four it is reported as the general
    // array.
    v->numDims(4);
    EXPECT_EQ(v->shape(), SHAPE_ARRAY);
    EXPECT_STREQ(v->shapeStr(), "Array");
}

TEST_F(TypeNames, TypeTestsAndGroups) {
    Value real(realScalar(1));
    Value integer(longScalar(1));
    Value shortInt(Int::new_());
    EXPECT_TRUE(real->isType(EVAL_REAL));
    EXPECT_TRUE(real->isType(EVAL_ANY));
    EXPECT_FALSE(real->isType(EVAL_INT32));
    // An unknown type number raises an error instead of answering false, unlike the null value
    // below.
    EXPECT_EQ(raised([&] { real->isType(3); }).code, 999);
    EXPECT_TRUE(real->isSuperiorTo(shortInt.get()));
    // Neither integer width is superior to the other, so a false answer does not mean that the
    // reverse holds.
    EXPECT_FALSE(shortInt->isSuperiorTo(integer.get()));
    EXPECT_FALSE(integer->isSuperiorTo(shortInt.get()));
    EXPECT_TRUE(real->is(real.get()));
    EXPECT_FALSE(real->is(integer.get()));
    EXPECT_FALSE(real->is(nullptr));
    EXPECT_STREQ(integer->typeStr(), "Int32");
    EXPECT_STREQ(Container::typeStrClass(Int::classRecord()), "Int16");
}

TEST_F(TypeNames, AsTypeAnyIsTheValueItself) {
    Value real(realScalar(1));
    // Comparing pointers shows that no converted copy is made when the value already fits the type
    // asked for.
    EXPECT_EQ(real->asType(EVAL_ANY), real.get());
    EXPECT_EQ(real->asType(EVAL_REAL), real.get());
    EXPECT_EQ(raised([&] { real->asType(EVAL_NIL); }).code, 999);
    EXPECT_TRUE(real->canBe(Real::classRecord()));
}

}  // namespace
}  // namespace qel
