/*
 * Checks coordinate values on their own: defaults, text output and input, evaluation at a point,
 * and sorting. A value stores its tuples one after another as doubles, and the number of explicit
 * fields says how many belong to one element. Most tests build tuples with coords, call one method
 * per table row and compare plain doubles or text. Refusals are caught as error codes, and the
 * error state is cleared before it can affect a later check.
 */
#include "values/coord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/raised.h"
#include "values/tests/coordvalues.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class CoordTest : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

// The field count must be above 1 and below 11: both of those raise 401, while 3 is accepted after
// the refusals.
TEST_F(CoordTest, NewCoordIsTheOriginOfTwoFields) {
    Value v(Container::ofType(EVAL_COORD));
    ASSERT_TRUE(v->isCoord());
    auto* c = static_cast<Coord*>(v.get());
    EXPECT_EQ(c->numExplicitFields(), 2);
    EXPECT_EQ(c->realValue(), 0.0);
    EXPECT_STREQ(c->convertToStrUsing(c->coordValue(), "%g", 100), "(0, 0)");
    EXPECT_EQ(raisedCode([&] { c->numExplicitFields(11); }), 401);
    EXPECT_EQ(raisedCode([&] { c->numExplicitFields(1); }), 401);
    c->numExplicitFields(3);
    EXPECT_EQ(c->numExplicitFields(), 3);
}

TEST_F(CoordTest, Formatting) {
    Owned<Coord> c(coords(3, {1.5, -2, 1e20}));
    const double* tuple = static_cast<const double*>(c->scalarValueAtOffset(0));
    struct Case {
        const char* format;
        int length;
        const char* text;
    };
    // The length caps the characters written. With 6 the text breaks off after the first comma and
    // space, without a closing parenthesis.
    const Case cases[] = {
        {"%g", 100, "(1.5, -2, 1e+20)"},
        {"%.2f", 100, "(1.50, -2.00, 100000000000000000000.00)"},
        {"%n", 100, "(1.5, -2, 1E+20)"},  // a refused format gives way to the class's own
        {"%g", 6, "(1.5, "},
    };
    for (const Case& k : cases) EXPECT_STREQ(c->convertToStrUsing(tuple, k.format, k.length), k.text) << k.format;
    // A missing tuple prints as empty parentheses instead of raising.
    EXPECT_STREQ(c->convertToStrUsing(nullptr, "%g", 100), "()");
}

TEST_F(CoordTest, ParsingWithScaleLetters) {
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    // Parentheses and commas are optional. Case matters for the scale letters where it changes the
    // meaning, as M is 1e6 and m is 1e-3, but k and K both stand for 1e3.
    const Case cases[] = {
        {"(1, 2)", {1, 2}},
        {"1k, 2M", {1e3, 2e6}},
        {"(3m 4u)", {3e-3, 4e-6}},
        {"(-1.5G, .5n)", {-1.5e9, 0.5e-9}},
        {"(2K, 7p)", {2e3, 7e-12}},
        {"(1T, 1f)", {1e12, 1e-15}},
    };
    Owned<Coord> c(static_cast<Coord*>(Container::ofType(EVAL_COORD)));
    for (const Case& k : cases) {
        const auto* got = static_cast<const double*>(c->revertFromStr(k.text));
        EXPECT_DOUBLE_EQ(got[0], k.values[0]) << k.text;
        EXPECT_DOUBLE_EQ(got[1], k.values[1]) << k.text;
    }
    struct Bad {
        const char* text;
        const char* message;
    };
    // The container expects two fields, so one number is too few.
    const Bad bad[] = {{"(1)", "coord(s)"}, {"(1, q)", "number"}, {"(x, 1)", "number"}};
    for (const Bad& k : bad) {
        const Raised r = raised([&] { c->revertFromStr(k.text); });
        EXPECT_EQ(r.code, 640) << k.text;
        EXPECT_THAT(r.message, HasSubstr(k.message)) << k.text;
        errClear();
    }
    // Reading stops once the fields are read: what follows is not looked at.
    EXPECT_EQ(raisedCode([&] { c->revertFromStr("(1, 2q"); }), 0);
    std::int16_t count = 0;
    // The static reader finds the number of fields itself and reports it through count, so the
    // third number is read here and the text after the parenthesis is ignored.
    const double* all = Coord::deformatCoord("(1, 2k, 3) trailing", &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(all[1], 2000.0);
}

// With two fields, y is interpolated linearly between neighbouring points: x = 2 lies halfway
// between (1, 10) and (3, 30) and gives 20. The second field passed in plays no part. Beyond the
// last x nothing is extrapolated.
TEST_F(CoordTest, Interpolation) {
    Owned<Coord> line(coords(2, {0, 0, 1, 10, 3, 30}));
    struct Case {
        double x;
        double y;
    };
    for (const Case& k : {Case{0, 0}, Case{0.5, 5}, Case{1, 10}, Case{2, 20}, Case{3, 30}}) {
        const double at[2] = {k.x, 0};
        EXPECT_DOUBLE_EQ(line->evalRealAt(at), k.y) << k.x;
    }
    const double outside[2] = {3.5, 0};
    EXPECT_EQ(raisedCode([&] { line->evalRealAt(outside); }), 403);

    // With three fields there is no interpolation. All fields but the last must equal those of an
    // element, whose last field is the answer.
    Owned<Coord> surface(coords(3, {0, 1, 5, 1, 1, 7}));
    const double match[3] = {1, 1, 0};
    EXPECT_EQ(surface->evalRealAt(match), 7.0);
    struct Mismatch {
        const char* what;
        double tuple[3];
    };
    const Mismatch mismatches[] = {{"other y", {1, 2, 0}}, {"between elements", {0.5, 1, 0}}};
    for (const Mismatch& m : mismatches) {
        const Raised r = raised([&] { surface->evalRealAt(m.tuple); });
        EXPECT_EQ(r.code, 451) << m.what;
        errClear();
    }
}

// Direction 0 sorts upwards and the other values tried, 1 and 5, sort downwards. Fields count from
// 0, and whole tuples move together, so sorting by y keeps each x with its y.
TEST_F(CoordTest, SortByField) {
    struct Case {
        int direction;
        std::int16_t field;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {0, 0, {1, 30, 2, 10, 3, 20}},
        {1, 0, {3, 20, 2, 10, 1, 30}},
        {0, 1, {2, 10, 3, 20, 1, 30}},
        {5, 1, {1, 30, 3, 20, 2, 10}},
    };
    for (const Case& k : cases) {
        Owned<Coord> c(coords(2, {2, 10, 1, 30, 3, 20}));
        c->sortField(k.direction, k.field);
        const auto* data = static_cast<const double*>(c->rawBits());
        EXPECT_EQ(std::vector<double>(data, data + 6), k.expected) << k.direction << " by " << k.field;
    }
    Owned<Coord> c(coords(2, {2, 10}));
    EXPECT_EQ(raisedCode([&] { c->sortField(0, 2); }), 401);
}

}  // namespace
}  // namespace qel
