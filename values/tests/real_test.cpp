/*
 * Exercises the container for double values: storing and reading elements, sorting, angle units,
 * interpolation over a mapped domain, texts, and conversion to and from the integer containers.
 * Values are built with helpers such as realArray and realScalar, changed through their methods
 * and read back with reals. Expected failures are caught by raised or raisedCode, and the loops
 * that provoke errors clear the error state between cases. Alternates, the converted twins a
 * container hands out, are held here as plain pointers and not released by the tests.
 */
#include "values/real.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/num.h"
#include "runtime/qdccreate.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/formatter.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// An unchecked downcast: static_cast verifies nothing, so the argument really has to be a Real.
Real* real(Container* value) { return static_cast<Real*>(value); }

class RealTest : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(RealTest, ANewRealIsTheScalarZero) {
    Value r(Real::new_());
    EXPECT_TRUE(r->isScalar());
    EXPECT_EQ(r->vsp()->kind, QEL_DOUBLE);
    EXPECT_EQ(r->realValue(), 0.0);
    EXPECT_EQ(r->evaltype(), EVAL_REAL);
    EXPECT_EQ(Real::evaltypeClass(), EVAL_REAL);
    EXPECT_TRUE(r->isReal() && r->isNumeric());
    EXPECT_EQ(r->maxStrWidth(), 24);
    EXPECT_STREQ(r->defaultFormatStr(), "%.16G");
    EXPECT_EQ(*static_cast<const double*>(real(r.get())->zeroScalarValue()), 0.0);
    // On success checkQD answers its receiver, which the failing case in the next test never gets
    // to do.
    EXPECT_EQ(r->checkQD(), r.get());
}

TEST_F(RealTest, CheckRefusesOtherKinds) {
    // Created without data, so that a 32-bit integer scalar can be attached and the class no
    // longer agrees with what it holds.
    Value wrong(Real::newNoInit());
    wrong->qdp(qdcCreateLongScalar(1));
    const Raised r = raised([&] { wrong->checkQD(); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("bad type/qdp combo"));
    Value array(realArray({1, 2}));
    EXPECT_EQ(array->checkQD(), array.get());
}

TEST_F(RealTest, SingleValuesRoundToIntegers) {
    // Rounding goes to the nearest integer with halves away from zero, and the range is tested on
    // the rounded result. So 32767.4 becomes 32767 and fits an Int16, while 32767.5 becomes 32768
    // and raises 403; on the negative side -32768.4 still fits and -32768.5 does not.
    struct Case {
        double x;
        int shortCode, longCode;
        std::int16_t shortValue;
        std::int32_t longValue;
    } cases[] = {
        {32767.4, 0, 0, 32767, 32767},      {32767.5, 403, 0, 0, 32768},
        {-2.5, 0, 0, -3, -3},               {2.5, 0, 0, 3, 3},
        {-32768.5, 403, 0, 0, -32769},      {-32768.4, 0, 0, -32768, -32768},
        {2147483647.4, 403, 0, 0, 2147483647}, {2147483647.5, 403, 403, 0, 0},
        {-2147483648.5, 403, 403, 0, 0},
    };
    for (const Case& c : cases) {
        Value v(realScalar(c.x));
        // These zeros remain when the conversion raises, because the assignment inside the lambda
        // is then not reached. The table lists 0 for those cases.
        std::int16_t s = 0;
        std::int32_t l = 0;
        const Raised shortRaise = raised([&] { s = v->shortValue(); });
        const Raised longRaise = raised([&] { l = v->longValue(); });
        EXPECT_EQ(shortRaise.code, c.shortCode) << c.x;
        EXPECT_EQ(longRaise.code, c.longCode) << c.x;
        EXPECT_THAT(shortRaise.message, HasSubstr(c.shortCode ? "Int16 value is out of range" : ""));
        EXPECT_THAT(longRaise.message, HasSubstr(c.longCode ? "Int32 value is out of range" : ""));
        EXPECT_EQ(s, c.shortValue) << c.x;
        EXPECT_EQ(l, c.longValue) << c.x;
        // Without this the error of one case would still be there for the next.
        errClear();
    }
    // The accessors for a single value refuse a container with two elements rather than answering
    // the first.
    Value pair(realArray({1, 2}));
    EXPECT_EQ(raisedCode([&] { pair->realValue(); }), 410);
    EXPECT_EQ(raisedCode([&] { pair->shortValue(); }), 410);
    EXPECT_EQ(raisedCode([&] { pair->longValue(); }), 410);
}

TEST_F(RealTest, StoringASingleValue) {
    Value v(Real::new_());
    // The setters answer their receiver, so the stored value can be read in the same expression.
    // The integer setters convert to double.
    EXPECT_EQ(real(v.get())->realValue(2.5)->realValue(), 2.5);
    EXPECT_EQ(real(v.get())->longValue(7)->realValue(), 7.0);
    EXPECT_EQ(real(v.get())->shortValue(-3)->realValue(), -3.0);

    Value array(realArray({1, 2}));
    EXPECT_EQ(raisedCode([&] { real(array.get())->realValue(1.0); }), 410);

    // Asking for an alternate of the container's own class gives a separate object that can be
    // read but is locked against storing.
    Container* alternate = v->alternateFor(Real::classRecord());
    ASSERT_NE(alternate, nullptr);
    EXPECT_EQ(alternate->realValue(), -3.0);
    const Raised r = raised([&] { real(alternate)->realValue(1.0); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("invalid operation -- container is locked"));
    // The refused store must have left the old value, which is the -3 stored last above.
    EXPECT_EQ(alternate->realValue(), -3.0);
}

TEST_F(RealTest, ElementsByIndex) {
    Value m(realArray({1, 2, 3, 4, 5, 6}));
    const std::int32_t sizes[] = {2, 3};
    m->numDims(2);
    m->dimSizes(sizes);
    Real* r = real(m.get());
    // Indices start at 0 and the last one varies fastest: (1, 2) is offset 1 * 3 + 2 = 5, which
    // holds 6.
    EXPECT_EQ(r->realValueAt(1, 2), 6);
    EXPECT_EQ(r->realValueAt(0, 1), 2);
    // When storing, the value comes first and the indices follow; (1, 0) is offset 3, where the 4
    // was.
    r->realValueAt(9.5, 1, 0);
    EXPECT_THAT(reals(m.get()), ElementsAre(1, 2, 3, 9.5, 5, 6));

    Value v(realArray({1, 2}));
    real(v.get())->realValueAt(-1.0, 1);
    EXPECT_EQ(real(v.get())->realValueAt(1), -1);
    // Appending enlarges the vector from two elements to three.
    real(v.get())->appendRealValue(8);
    EXPECT_THAT(reals(v.get()), ElementsAre(1, -1, 8));
}

TEST_F(RealTest, RandomizeDrawsPerElementInOrder) {
    Value v(realArray({0, 0, 0}));
    // Seeding with the same number before filling and again before checking replays the same
    // random sequence. The comparison only holds if one number is drawn per element, in element
    // order.
    numSeedRandom(7);
    real(v.get())->randomizeHighValue(10, 20);
    numSeedRandom(7);
    for (double x : reals(v.get())) {
        EXPECT_EQ(x, 10 + numRandomUnit() * 10);
        // The low limit may occur, the high limit may not.
        EXPECT_TRUE(x >= 10 && x < 20);
    }
}

TEST_F(RealTest, SortsBothWays) {
    Value v(realArray({3, -1, 2.5, 0}));
    // An argument of 0 sorts upwards and 1 sorts downwards.
    v->sort(0);
    EXPECT_THAT(reals(v.get()), ElementsAre(-1, 0, 2.5, 3));
    v->sort(1);
    EXPECT_THAT(reals(v.get()), ElementsAre(3, 2.5, 0, -1));
    Value one(realScalar(4));
    // Sorting a scalar is allowed and changes nothing.
    one->sort(1);
    EXPECT_EQ(one->realValue(), 4);
}

TEST_F(RealTest, AngleUnits) {
    // Factors for a value of 1 in both directions. Unit 2 uses 180 / pi = 57.29..., unit 3 uses
    // 200 / pi = 63.66..., and unit 1 leaves the number alone. A factor of 0 marks a unit that
    // convertToUnits must refuse.
    struct Case {
        int unit;
        double to, from;
    } cases[] = {{1, 1, 1}, {2, 57.29577951308232, 0.017453292519943295}, {3, 63.66197723675814, 0.015707963267948967},
                 {4, 0, 1}};
    for (const Case& c : cases) {
        Value v(realArray({1, -2}));
        const Raised r = raised([&] { real(v.get())->convertToUnits(c.unit); });
        if (c.to == 0) {
            EXPECT_EQ(r.code, 999);
            EXPECT_THAT(r.message, HasSubstr("illegal unit"));
            EXPECT_THAT(reals(v.get()), ElementsAre(1, -2));
        } else {
            EXPECT_THAT(reals(v.get()), ElementsAre(c.to, -2 * c.to)) << c.unit;
        }
        // The way back is more lenient: unit 4 raises an error in convertToUnits, but
        // revertFromUnits leaves the values as they are, hence the factor 1.
        Value w(realArray({1, -2}));
        real(w.get())->revertFromUnits(c.unit);
        EXPECT_THAT(reals(w.get()), ElementsAre(c.from, -2 * c.from)) << c.unit;
        errClear();
    }
    Value degrees(realScalar(180));
    EXPECT_DOUBLE_EQ(real(degrees.get())->revertFromUnits(2)->realValue(), M_PI);
}

TEST_F(RealTest, ValueOfAMappedVectorAtAnAbscissa) {
    Value y(realArray({0, 10, 20, 30, 40}));
    y->atDimPutRange(1, 0, 10);  // abscissae 0, 2, 4, 6, 8
    // Between samples the value is interpolated: 3 lies halfway between 2 and 4, giving 10 + 0.5 *
    // 10 = 15. Very close to a sample the sample itself is expected: 7.99999999999 must give 40,
    // although plain interpolation would give 39.99999999995, which is outside the tolerance of
    // EXPECT_DOUBLE_EQ.
    struct Case {
        double x, value;
    } cases[] = {{0, 0}, {8, 40}, {3, 15}, {4, 20}, {7.5, 37.5}, {7.99999999999, 40}, {1e-12, 5e-12}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(real(y.get())->evalRealAt(&c.x), c.value) << c.x;
    // The limit is the last sample, not the end of the range: 9 lies within 0 to 10 but beyond the
    // last abscissa 8, so it is refused.
    for (double outside : {-1.0, 9.0}) {
        const Raised r = raised([&] { real(y.get())->evalRealAt(&outside); });
        EXPECT_EQ(r.code, 403);
        EXPECT_THAT(r.message, HasSubstr("domain arg value is out of range for function"));
    }

    Value logarithmic(realArray({0, 10, 20, 30, 40}));
    logarithmic->atDimPutRange(1, 1, 1e5);
    logarithmic->atDimPutMapping(1, 2);  // abscissae 1, 10, 100, 1000, 10000
    // On the logarithmic scale 10 to the power 2.5 is halfway between 100 and 1000, so the answer
    // is halfway between 20 and 30.
    const double hundred = 100, between = std::pow(10, 2.5);
    EXPECT_DOUBLE_EQ(real(logarithmic.get())->evalRealAt(&hundred), 20);
    EXPECT_DOUBLE_EQ(real(logarithmic.get())->evalRealAt(&between), 25);

    // With a single element there is nothing to interpolate, so it is the answer even for an
    // argument far outside the range.
    Value one(realArray({7}));
    one->atDimPutRange(1, 0, 1);
    const double far = 1e6;
    EXPECT_EQ(real(one.get())->evalRealAt(&far), 7);

    // Two refusals with different codes: a vector without a mapping, and a matrix even though both
    // of its dimensions are mapped.
    Value plain(realArray({1, 2}));
    EXPECT_EQ(raisedCode([&] { real(plain.get())->evalRealAt(&hundred); }), 450);
    Value matrix(realArray({1, 2, 3, 4}));
    const std::int32_t sizes[] = {2, 2};
    matrix->numDims(2);
    matrix->dimSizes(sizes);
    matrix->atDimPutRange(1, 0, 1);
    matrix->atDimPutRange(2, 0, 1);
    EXPECT_EQ(raisedCode([&] { real(matrix.get())->evalRealAt(&hundred); }), 523);
}

TEST_F(RealTest, TextsOfElements) {
    Value v(realArray({1.5, 1e20, -0.000125}));
    Formatter* f = Formatter::new_();
    // Element indices start at 0, so a leading 1 selects the second element, 1e20.
    const std::int32_t second[10] = {1};
    // Before the notation is changed the exponent here comes out as a multiple of three: 1e20 is
    // written as 100 times 10 to the 18th.
    EXPECT_STREQ(v->formatValueAtUsingWidth(second, f, 10), "100E18");
    f->realNotation(Formatter::scientific)->realRadixSpec(2);
    EXPECT_STREQ(v->formatValueAtUsingWidth(second, f, 10), "1.00E+020");
    // Ten characters is the length of "-1.25E-004", a number in this notation including its sign.
    EXPECT_EQ(v->formattedWidthUsing(f), 10);
    EXPECT_EQ(Real::formattedWidthUsingClass(f), 10);
    EXPECT_STREQ(Real::formatRealUsingWidth(-0.000125, f, 12), "-1.25E-004");
    f->free();

    const double x = 1e20, y = 12346, z = -0.000125;
    // Exponents are written with three digits, where printf would give "1E+20". The next value has
    // the exponent -4, which is still within the range that %G writes without an exponent.
    EXPECT_STREQ(v->convertToStr(&x), "1E+020");
    EXPECT_STREQ(v->convertToStr(&z), "-0.000125");
    EXPECT_STREQ(v->convertToStrUsing(&y, "%.3e", 10), "1.235e+004");
    // The buffer holds 512 characters until a longer text is asked for.
    EXPECT_EQ(std::string(v->convertToStrUsing(&y, "%.600f", 10)).size(), 512u);
    // The full text has 6 + 600 = 606 characters, more than the 512 above but within the 700 asked
    // for here.
    EXPECT_STREQ(v->convertToStrUsing(&y, "%.600f", 700), (std::string("12346.") + std::string(600, '0')).c_str());

    Value s(Real::new_());
    // A trailing letter scales the number and its case matters: k is a thousand, m a thousandth
    // and M a million.
    s->str("2.5k");
    EXPECT_EQ(s->realValue(), 2500);
    // The answer is a pointer to the converted double, not a container.
    EXPECT_EQ(*static_cast<double*>(s->revertFromStr("-3m")), -0.003);
    EXPECT_EQ(raisedCode([&] { s->revertFromStr("none"); }), 640);
    int count = 0;
    EXPECT_EQ(Real::deformatNumberWith("  +12.5k", &count), 12500);
    // The count covers the whole text consumed: two blanks, the sign, four characters of number
    // and the scale letter make 8.
    EXPECT_EQ(count, 8);
    EXPECT_EQ(Real::deformatReal("4M"), 4e6);
}

TEST_F(RealTest, AFormatThatIsNotOneRealConversionGivesWayToTheDefault) {
    Value v(realArray({1.5}));
    const double x = 12346.5;
    // Given one double, printf has no defined result for %s, %d, %n or %Lf, and %.*f and "%f and
    // %f" want further arguments. These, as well as the positional form, the width of 1000 and the
    // texts without a complete conversion, must all yield the default text.
    for (const char* format : {"%s", "%d", "%n", "%.*f", "%1$f", "%Lf", "%f and %f", "%1000f", "no conversion", "%"})
        EXPECT_STREQ(v->convertToStrUsing(&x, format, 30), "12346.5") << format;
}

TEST_F(RealTest, TheObsoleteScalingKeywordIsSkipped) {
    Value v(Real::new_());
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup("(value (scaling 3) (other 1))"));
    in->nextKey();
    errClear();
    v->getFrom(in);
    in->free();
    // An unknown keyword leaves a caution rather than raising an error, so getFrom returns
    // normally.
    EXPECT_THAT(std::string(errorState.cautionBuffer), HasSubstr("ignoring unknown keyword 'other'"));
}

TEST_F(RealTest, ConversionsItOffers) {
    Value v(realArray({1.4, -2.6}));
    // Converting to the class it already has answers the container itself and not a copy.
    EXPECT_EQ(v->as(Real::classRecord()), v.get());
    EXPECT_TRUE(v->canBe(Real::classRecord()));
    EXPECT_TRUE(v->canBe(LongInt::classRecord()));
    EXPECT_TRUE(v->canBe(Int::classRecord()));
    EXPECT_FALSE(v->canBe(nullptr));
    EXPECT_EQ(v->as(nullptr), nullptr);

    Container* int32 = v->as(LongInt::classRecord());
    ASSERT_NE(int32, nullptr);
    EXPECT_TRUE(int32->isAlternate());
    // Conversion rounds to nearest instead of cutting off: -2.6 becomes -3.
    EXPECT_THAT(longs(int32), ElementsAre(1, -3));
    Container* int16 = v->as(Int::classRecord());
    ASSERT_NE(int16, nullptr);
    EXPECT_THAT(elementsOf<std::int16_t>(int16), ElementsAre(1, -3));

    Value big(realScalar(3e9));
    // 3e9 is beyond the Int32 maximum of 2147483647; as then answers null, so its callers must be
    // ready for that.
    EXPECT_EQ(big->as(LongInt::classRecord()), nullptr);
}

TEST_F(RealTest, RefilledFromOtherValues) {
    Value r(realArray({0, 0, 0}));
    Value longs3(longArray({1, -2, 3}));
    real(r.get())->updateFromLongInt(longs3.get());
    EXPECT_THAT(reals(r.get()), ElementsAre(1, -2, 3));

    Value shorts(Int::new_());
    *static_cast<std::int16_t*>(shorts->writableBits()) = -7;
    // The source has a single element, so only the first element is replaced and the other two
    // keep their values.
    real(r.get())->updateFromShortInt(shorts.get());
    EXPECT_THAT(reals(r.get()), ElementsAre(-7, -2, 3));

    Value source(realArray({0.5, 0.25, 0.125, 9}));
    // A longer source is cut to the receiver's three elements; the 9 is not taken over.
    real(r.get())->updateFromReal(source.get());
    EXPECT_THAT(reals(r.get()), ElementsAre(0.5, 0.25, 0.125));
}

TEST_F(RealTest, AnAlternateFollowsItsOwner) {
    Value owner(realArray({1, 2}));
    owner->atDimPutRange(1, 0, 4);
    Container* twin = owner->alternateFor(Real::classRecord());
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->isAlternate());
    EXPECT_THAT(reals(twin), ElementsAre(1, 2));
    EXPECT_TRUE(twin->isMapped());
    static_cast<double*>(owner->writableBits())[1] = 5;
    // Asking again answers the same object, now brought up to date with the 5 written into the
    // owner, so pointers obtained earlier remain usable.
    EXPECT_EQ(owner->alternateFor(Real::classRecord()), twin);
    EXPECT_THAT(reals(twin), ElementsAre(1, 5));
}

}  // namespace
}  // namespace qel
