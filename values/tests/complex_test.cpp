/*
 * Checks complex numbers in rectangular form (Complex) and polar form (PComplex), both held as
 * pairs of doubles. The tests follow such pairs from text to value and back, between the two
 * forms, and through sorting and random filling. A phase is stored in radians, while its text is
 * in the angle unit of the run session. That unit is shared by the tests, so the fixture puts it
 * back after each one.
 */
#include "values/complex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/trigmode.h"
#include "values/tests/complexvalues.h"

namespace qel {
namespace {

using std::numbers::pi;

class ComplexValues : public ::testing::Test {
protected:
    void TearDown() override {
        // A test that sets another unit would otherwise change how the next one reads and shows
        // phases.
        runSession().angleUnit = 1;
        f->free();
        errClear();
    }
    Formatter* f = Formatter::new_();
};

TEST_F(ComplexValues, TypeTableGivesTheClasses) {
    EXPECT_EQ(Container::classForType(EVAL_COMPLEX), Complex::classRecord());
    EXPECT_EQ(Container::classForType(EVAL_PCOMPLEX), PComplex::classRecord());
    Value c(complexScalar(1, 2));
    Value p(polarScalar(1, 2));
    EXPECT_EQ(c->class_(), Complex::classRecord());
    EXPECT_EQ(p->class_(), PComplex::classRecord());
    EXPECT_EQ(raisedCode([&] { c->numExplicitFields(3); }), 434);
    Value array(complexArray({{1, 2}, {3, 4}}));
    // An array of two has no single complex value to answer.
    EXPECT_EQ(raisedCode([&] { array->complexValue(); }), 410);
}

struct ComplexParseCase {
    const char* text;
    bool polar;
    double first, second;
};

TEST_F(ComplexValues, ParsesEveryWrittenForm) {
    // The separator may be a comma, a blank or a slash, so 5/6 is the pair 5 and 6 and not a
    // quotient. A missing second number counts as 0, a closing parenthesis may be left out, and k
    // and m scale by 1000 and 0.001.
    const ComplexParseCase cases[] = {
        {"(1, 2)", false, 1, 2},      {"  (3.5,-4)", false, 3.5, -4}, {"1 2", false, 1, 2},
        {"5/6", false, 5, 6},         {"7", false, 7, 0},             {"", false, 0, 0},
        {"(1, @2)", true, 1, 2},      {"2 0.5", true, 2, 0.5},        {"(4,@-1)", true, 4, -1},
        {"\t(9", true, 9, 0},         {"1k 2m", false, 1000, 0.002},
    };
    for (const ComplexParseCase& c : cases) {
        // Starts at -1, so a field the parser leaves unwritten shows up even where 0 is expected.
        double pair[2] = {-1, -1};
        if (c.polar)
            PComplex::deformatPComplex(c.text, pair);
        else
            Complex::deformatComplex(c.text, pair);
        EXPECT_DOUBLE_EQ(pair[0], c.first) << c.text;
        EXPECT_DOUBLE_EQ(pair[1], c.second) << c.text;
    }
}

struct UnitCase {
    int unit;
    const char* typed;   // phase as typed in that unit
    double radians;      // what the value stores
    const char* shown;   // the stored phase shown again
};

TEST_F(ComplexValues, PolarTextCarriesThePhaseInTheAngleUnit) {
    // The cases show the units: 1 is radians, 2 has 90 to a quarter turn and 3 has 100. In the
    // last, 270 degrees less a full turn is -90, stored as -pi / 2.
    const UnitCase cases[] = {
        {1, "(1, @1.5)", 1.5, "(1.0, @1.5)"},
        {2, "(1, @90)", pi / 2, "(1.0, @90.0)"},
        {3, "(1, @100)", pi / 2, "(1.0, @100.0)"},
        // typed beyond a half turn: normalised on the way in
        {2, "(2, @270)", -pi / 2, "(2.0, @-90.0)"},
    };
    f->realNotation(1)->realRadixSpec(1);
    Value p(PComplex::new_());
    for (const UnitCase& c : cases) {
        // Set before the text is read, since reading and showing both convert by it.
        runSession().angleUnit = static_cast<std::int16_t>(c.unit);
        const double* pair = static_cast<const double*>(p->revertFromStr(c.typed));
        EXPECT_NEAR(pair[1], c.radians, 1e-12) << c.typed;
        // Copied out, so that the formatting works on values of its own.
        const double stored[2] = {pair[0], pair[1]};
        EXPECT_EQ(PComplex::formatPComplexUsingWidth(stored, f, 40), c.shown) << c.typed;
    }
    // No unit has the number 9, and showing a phase raises instead of picking one.
    runSession().angleUnit = 9;
    const double pair[2] = {1, 1};
    EXPECT_EQ(raisedCode([&] { PComplex::formatPComplexUsingWidth(pair, f, 40); }), 999);
}

TEST_F(ComplexValues, NarrowWidthIsSharedThenStarred) {
    f->realNotation(1)->realRadixSpec(4);
    const double pair[2] = {123.4567, -9876.5432};
    // The full text is 22 characters long: it fits in 40, has to be shortened for 20, and at 8
    // gives way to three stars.
    EXPECT_EQ(Complex::formatComplexUsingWidth(pair, f, 40), "(123.4567, -9876.5432)");
    const std::string shared = Complex::formatComplexUsingWidth(pair, f, 20);
    EXPECT_LE(shared.size(), 20u);
    EXPECT_EQ(shared.front(), '(');
    EXPECT_EQ(Complex::formatComplexUsingWidth(pair, f, 8), "***");
}

TEST_F(ComplexValues, SavedFormReadsBack) {
    Value c(complexScalar(0.1, -1e-300));
    const std::string text = c->convertToStr(c->rawBits());
    EXPECT_EQ(text, "(0.1, -1E-300)");
    const auto* back = static_cast<const double*>(c->revertFromStr(text.c_str()));
    // Compared exactly: the saved text must carry enough digits to give back the same double.
    EXPECT_EQ(back[0], 0.1);
    EXPECT_EQ(back[1], -1e-300);
    Value p(polarScalar(2, pi / 2));
    runSession().angleUnit = 2;
    // With the last argument false the parentheses are left out, and pi / 2 is written as 90 in
    // unit 2.
    EXPECT_EQ(std::string(static_cast<PComplex*>(p.get())->convertToStrUsingParenthesised(p->rawBits(), "%g", 100,
                                                                                           false)),
              "2,90");
}

TEST_F(ComplexValues, ConversionsBetweenForms) {
    Value c(complexArray({{-1, 0}, {0, 2}, {3, 4}}));
    Container* polar = c->as(PComplex::classRecord());
    ASSERT_NE(polar, nullptr);
    const auto p = pairs(polar);
    // -1 lies half a turn round, so its magnitude is 1 and its phase pi.
    EXPECT_EQ(p[0], Pair(1, pi));
    EXPECT_EQ(p[1], Pair(2, pi / 2));
    EXPECT_DOUBLE_EQ(p[2].real(), 5);
    const auto back = pairs(polar->as(Complex::classRecord()));
    EXPECT_EQ(back[0], Pair(-1, 0));
    EXPECT_EQ(back[1], Pair(0, 2));
    // The way through magnitude 5 and a rounded phase may cost the last digits of the 4.
    EXPECT_NEAR(back[2].imag(), 4, 1e-14);
    // A negative real taken as polar keeps its sign in the magnitude.
    Value r(realArray({-2, 3}));
    EXPECT_THAT(pairs(r->as(PComplex::classRecord())), ::testing::ElementsAre(Pair(-2, 0), Pair(3, 0)));
    // There is no conversion to this type, and asking for it answers nil without raising.
    EXPECT_EQ(c->as(Container::classForType(EVAL_COORD)), nullptr);
}

TEST_F(ComplexValues, SortByEitherFieldMovesWholeElements) {
    // The second fields run opposite to the first, so sorting by the wrong one gives the reverse
    // order.
    Value c(complexArray({{3, 1}, {1, 3}, {2, 2}}));
    auto* complex = static_cast<Complex*>(c.get());
    complex->sortField(0, 0);
    EXPECT_THAT(pairs(c.get()), ::testing::ElementsAre(Pair(1, 3), Pair(2, 2), Pair(3, 1)));
    complex->sortField(1, 0);
    EXPECT_THAT(pairs(c.get()), ::testing::ElementsAre(Pair(3, 1), Pair(2, 2), Pair(1, 3)));
    // The second argument 1 sorts downwards: 3, 2, 1 by the first field. Other values, such as the
    // 2 below, are refused with 401.
    complex->sortField(0, 1);
    EXPECT_THAT(pairs(c.get()), ::testing::ElementsAre(Pair(3, 1), Pair(2, 2), Pair(1, 3)));
    EXPECT_EQ(raisedCode([&] { complex->sortField(0, 2); }), 401);
}

TEST_F(ComplexValues, RandomFillStaysInRange) {
    Value p(polarArray({{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    // The bounds are for the magnitude, with the upper one left out; the phase falls anywhere in
    // one full turn from 0.
    static_cast<PComplex*>(p.get())->randomizeHighValue(2, 3);
    for (const Pair& e : pairs(p.get())) {
        EXPECT_GE(e.real(), 2);
        EXPECT_LT(e.real(), 3);
        EXPECT_GE(e.imag(), 0);
        EXPECT_LT(e.imag(), 2 * pi);
    }
}

}  // namespace
}  // namespace qel
