// Coordinates in formulas: formatting under the display notations, conversions from
// arrays and texts, operators and comparisons on the last field, built-in functions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/qdc.h"
#include "runtime/qdcconform.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/coord.h"
#include "values/cstring.h"
#include "values/formatter.h"
#include "values/hal.h"
#include "values/real.h"
#include "values/record.h"
#include "values/tests/coordvalues.h"
#include "values/tests/savedvalues.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The caller owns the new coordinate and has to put it into an owner such as Value or Owned.
Coord* point(double x, double y) { return static_cast<Coord*>(wrap(qdcCreate2DCoordScalar(x, y))); }

// Copies the tuples into one flat list, so the result stays valid when the container changes
// later. Two elements of two fields give x0, y0, x1, y1. The element count is widened to 64 bits
// before multiplying, so the product cannot overflow 32 bits. The storage must hold doubles.
std::vector<double> tuples(const Container* c) {
    const auto* data = static_cast<const double*>(c->rawBits());
    return std::vector<double>(data, data + std::int64_t{c->curNumElements()} * c->numExplicitFields());
}

class CoordMath : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(CoordMath, FormattingUnderTheNotations) {
    struct Case {
        std::int16_t notation;
        std::int16_t digits;
        std::vector<double> tuple;
        int width;
        const char* text;
    };
    // Standard notation uses scale letters, so 12000 becomes 12k. Engineering keeps the exponent a
    // multiple of three. Reference uses the fixed exponent set below, so 2 becomes 0.002E3 and
    // shows as 0.0E3 with one digit. The last row needs 13 characters but has 12, and the whole
    // text is replaced by asterisks instead of being cut.
    const Case cases[] = {
        {Formatter::standard, 4, {1, 2}, 100, "(1, 2)"},
        {Formatter::standard, 4, {12000, 3}, 100, "(12k, 3)"},
        {Formatter::standard, 4, {0.0005, -2}, 100, "(500u, -2)"},
        {Formatter::fixed, 2, {1.5, -2}, 100, "(1.50, -2.00)"},
        {Formatter::scientific, 2, {1500, 0.5}, 100, "(1.50E+03, 5.00E-01)"},
        {Formatter::engineering, 1, {1500, 0.02}, 100, "(1.5E3, 20.0E-3)"},
        {Formatter::reference, 1, {1500, 2}, 100, "(1.5E3, 0.0E3)"},
        {Formatter::fixed, 2, {1.5, -2, 3}, 100, "(1.50, -2.00, 3.00)"},
        {Formatter::fixed, 2, {1.5, -2}, 12, "***"},
    };
    for (const Case& c : cases) {
        Owned<Formatter> f(Formatter::new_());
        f->realNotation(c.notation)->realRadixSpec(c.digits)->realSigDigits(c.digits)->realRefExpon(3);
        EXPECT_STREQ(Coord::formatCoordNumDimsUsingWidth(c.tuple.data(), static_cast<std::int16_t>(c.tuple.size()),
                                                         f.get(), c.width),
                     c.text)
            << c.notation;
    }
    // Notation 9 is none of those in the table and raises an error instead of falling back on a
    // default form.
    Owned<Formatter> unknown(Formatter::new_());
    unknown->realNotation(9);
    const double pair[2] = {1, 2};
    EXPECT_EQ(raisedCode([&] { Coord::formatCoordNumDimsUsingWidth(pair, 2, unknown.get(), 100); }), 999);
    errClear();
    EXPECT_EQ(raisedCode([&] { Coord::formatCoordNumDimsUsingWidth(pair, 1, unknown.get(), 100); }), 999);
}

TEST_F(CoordMath, ArraysSeenAsCoordinates) {
    struct Case {
        const char* what;
        std::function<Container*()> make;
        std::vector<double> expected;
    };
    // Each element becomes an x and y pair, with x taken from the axis. Without a mapping x is the
    // index from 0. A linear range of 0 to 1 over four elements has the step 1/4 and ends at 0.75,
    // so the upper limit is not reached. A logarithmic range of 1 to 1000 over three elements
    // multiplies by the cube root of 1000, giving 1, 10 and 100. Texts bring their own fields.
    const Case cases[] = {
        {"unmapped reals", [] { return realArray({5, 6, 7}); }, {0, 5, 1, 6, 2, 7}},
        {"linear mapping",
         [] {
             Container* r = realArray({1, 2, 3, 4});
             r->atDimPutMapping(1, QDC_LINEAR)->atDimPutRange(1, 0, 1);
             return r;
         },
         {0, 1, 0.25, 2, 0.5, 3, 0.75, 4}},
        {"log mapping",
         [] {
             Container* r = realArray({1, 2, 3});
             r->atDimPutMapping(1, QDC_LOG)->atDimPutRange(1, 1, 1000);
             return r;
         },
         {1, 1, 10, 2, 100, 3}},
        {"integers", [] { return longArray({-1, 8}); }, {0, -1, 1, 8}},
        {"texts", [] { return textArray({"(1, 2k)", "3 4"}); }, {1, 2000, 3, 4}},
    };
    for (const Case& c : cases) {
        Value v(c.make());
        Container* coord = v->as(Coord::classRecord());
        ASSERT_NE(coord, nullptr) << c.what;
        EXPECT_TRUE(coord->isCoord());
        std::vector<double> got = tuples(coord);
        // The sizes must agree before the loop below, which indexes the expected values by the
        // length of the result.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.what << " at " << i;
    }
    // One text has two fields and the other three, so no common field count exists. The conversion
    // answers null, while the direct update raises an error.
    Value mixed(textArray({"(1, 2)", "(1, 2, 3)"}));
    EXPECT_EQ(mixed->as(Coord::classRecord()), nullptr);
    Owned<Coord> c(static_cast<Coord*>(Container::ofType(EVAL_COORD)));
    EXPECT_EQ(raisedCode([&] { c->updateFromCString(mixed.get()); }), 434);

    Owned<Coord> back(coords(2, {1, 2, 3, 4.5}));
    Container* text = back->as(CString::classRecord());
    ASSERT_NE(text, nullptr);
    EXPECT_THAT(textsOf(text), ElementsAre("(1, 2)", "(3, 4.5)"));
}

TEST_F(CoordMath, ArithmeticOnTheLastFieldWithMatchingAbscissae) {
    struct Case {
        const char* what;
        std::function<Container*()> left;
        std::function<Container*()> right;
        ExprOp op;
        std::vector<double> expected;  // empty: the code raised
        int code;
    };
    // An operator changes the last field and keeps the others, which must agree in both operands:
    // (0, 1) + (0, 5) is (0, 6). A plain number has no x and applies to every element, also from
    // the left, as in 10 - 1 = 9. Different x values and different field counts raise the same
    // code.
    const Case cases[] = {
        {"matching x", [] { return coords(2, {0, 1, 1, 1}); }, [] { return coords(2, {0, 5, 1, 6}); }, ExprOp::ADD,
         {0, 6, 1, 7}, 0},
        {"other x", [] { return coords(2, {0, 1, 2, 1}); }, [] { return coords(2, {0, 5, 1, 6}); }, ExprOp::ADD, {}, 416},
        {"a number", [] { return coords(2, {0, 1, 1, 2}); }, [] { return realScalar(3); }, ExprOp::MULTIPLY,
         {0, 3, 1, 6}, 0},
        {"a number on the left", [] { return longScalar(10); }, [] { return coords(2, {0, 1, 1, 2}); },
         ExprOp::SUBTRACT, {0, 9, 1, 8}, 0},
        {"other field counts", [] { return coords(2, {0, 1}); }, [] { return coords(3, {0, 1, 2}); }, ExprOp::ADD, {},
         416},
    };
    for (const Case& c : cases) {
        Value left(c.left());
        Value right(c.right());
        Container* answer = nullptr;
        const Raised r = raised([&] { answer = Hal::executeWith(c.op, left.get(), right.get()); });
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.message;
        errClear();
        if (c.code != 0) continue;
        // The answer can be one of the operands, reused for the result. It gets an owner of its
        // own only if it is a new object; otherwise it would be released twice.
        Value made(answer != left.get() && answer != right.get() ? answer : nullptr);
        EXPECT_EQ(tuples(answer), c.expected) << c.what;
    }
    Value a(coords(2, {0, 1, 1, 0}));
    Value b(coords(2, {0, 1, 1, 1}));
    // The last fields are taken as truth values, 1 with 1 and 0 with 1. The result is a plain
    // integer array without x, and the operand a keeps its contents.
    Value both(Hal::executeWith(ExprOp::AND, a.get(), b.get()));
    EXPECT_TRUE(both->isLongInt());
    EXPECT_THAT(longs(both.get()), ElementsAre(1, 0));
    EXPECT_THAT(tuples(a.get()), ElementsAre(0, 1, 1, 0));
}

TEST_F(CoordMath, Comparisons) {
    // The last fields are 2 and 3, so a scalar with 1 is below both and one with 5 is above both.
    // The second element has x = 5 while the scalars have x = 0, which shows that x need not match
    // when a scalar is compared.
    Owned<Coord> array(coords(2, {0, 2, 5, 3}));
    Owned<Coord> low(point(0, 1));
    Owned<Coord> high(point(0, 5));
    // A scalar is compared with every element, itself on the left.
    EXPECT_TRUE(low->isLessThan(array.get()));
    EXPECT_FALSE(high->isLessThan(array.get()));
    EXPECT_TRUE(high->isGreaterThan(array.get()));
    EXPECT_TRUE(array->isLessThan(high.get()));

    Owned<Coord> same(coords(2, {0, 2, 5, 3}));
    // Between two arrays the x values have to match. A difference raises an error and does not
    // simply answer false.
    Owned<Coord> shifted(coords(2, {1, 2, 5, 3}));
    EXPECT_TRUE(array->isEqualTo(same.get()));
    const Raised r = raised([&] { array->isEqualTo(shifted.get()); });
    EXPECT_EQ(r.code, 416);
    errClear();
    // A different number of fields has its own code here, whereas the addition above reports 416
    // for it.
    Owned<Coord> three(coords(3, {0, 0, 2, 5, 0, 3}));
    EXPECT_EQ(raisedCode([&] { array->isEqualTo(three.get()); }), 435);
    errClear();

    // Against a record, the coordinate is compared with every field.
    Value a(point(0, 1));
    Value b(point(0, 9));
    Container* values[] = {a.get(), b.get()};
    const char* names[] = {"a", "b"};
    Owned<Record> record(Record::buildRecordScalar(2, values, names));
    // The relation must hold for both fields: 5 is below 9 but not below 1, so the answer is
    // false.
    Owned<Coord> mid(point(0, 5));
    EXPECT_FALSE(mid->isLessThan(record.get()));
    EXPECT_TRUE(low->isLessThanOrEqual(record.get()));
    Value half(point(0, 0.5));
    // Both names refer to the same container, which half continues to own; the record is built
    // from the plain pointers.
    Container* small[] = {half.get(), half.get()};
    Owned<Record> halves(Record::buildRecordScalar(2, small, names));
    EXPECT_TRUE(mid->isGreaterThan(halves.get()));
}

TEST_F(CoordMath, BuiltInFunctions) {
    // Three tuples of four fields, whose first fields 3, 1 and 2 differ and so identify each tuple
    // after sorting.
    Owned<Coord> c(coords(4, {3, 1, 0, 7, 1, 2, 9, 2, 2, 0, 5, 1}));
    Value y(textScalar("Y"));
    Value w(textScalar("w"));
    Value q(textScalar("q"));
    Value up(longScalar(1));
    struct Sort {
        Container* field;
        std::vector<double> firstFields;
        int code;
    };
    // Here the direction 1 sorts upwards, the reverse of sortField, where 0 does. By y the values
    // 0, 1, 2 belong to the tuples starting with 2, 3 and 1. Fields are chosen by letter
    // regardless of case, and q names none. Each sort works in place, so the second starts from
    // the order left by the first.
    for (const Sort& s : {Sort{y.get(), {2, 3, 1}, 0}, Sort{w.get(), {2, 1, 3}, 0}, Sort{q.get(), {}, 405}}) {
        Container* args[] = {up.get(), s.field};
        const Raised r = raised([&] { c->applyArgsCount(FuncCode::SORT, args, 2); });
        EXPECT_EQ(r.code, s.code);
        errClear();
        if (s.code) continue;
        const std::vector<double> t = tuples(c.get());
        EXPECT_EQ((std::vector<double>{t[0], t[4], t[8]}), s.firstFields);
    }

    // The extremes are searched in the last field. The minimum comes back as a whole tuple, but
    // maxX gives only the x at which the largest y stands, here 1 for y = 4.
    Owned<Coord> wave(coords(2, {0, -1, 1, 4, 2, -3}));
    Value lowest(wave->minimum());
    EXPECT_THAT(tuples(lowest.get()), ElementsAre(2, -3));
    Value xOfMax(wave->maxX());
    EXPECT_EQ(xOfMax->realValue(), 1);
    // A count of -1 with a null list means a call without arguments. The sum covers the last
    // fields only: -1 + 4 - 3 = 0.
    Value total(wave->applyArgsCount(FuncCode::SUM, nullptr, -1));
    EXPECT_TRUE(total->isReal());
    EXPECT_EQ(total->realValue(), 0);
    // The absolute value is written into the coordinate itself and the same object is returned, so
    // it comes after the checks that need the negative values.
    EXPECT_EQ(wave->applyArgsCount(FuncCode::ABS, nullptr, -1), wave.get());
    EXPECT_THAT(tuples(wave.get()), ElementsAre(0, 1, 1, 4, 2, 3));

    // The x steps are 1 and 2, and a derivative needs equal steps. Three fields are refused as
    // well, with a different code.
    Owned<Coord> uneven(coords(2, {0, 0, 1, 1, 3, 2}));
    const Raised steps = raised([&] { uneven->applyArgsCount(FuncCode::DERIV, nullptr, -1); });
    EXPECT_EQ(steps.code, 463);
    errClear();
    Owned<Coord> surface(coords(3, {0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(raisedCode([&] { surface->applyArgsCount(FuncCode::DERIV, nullptr, -1); }), 502);
    errClear();
    EXPECT_EQ(raisedCode([&] { surface->applyArgsCount(FuncCode::CONJ, nullptr, -1); }), 440);
    errClear();

    // The derivative is taken over the x step, 0.5 here, and written back into y.
    Owned<Coord> ramp(coords(2, {0, 0, 0.5, 1, 1, 2, 1.5, 3, 2, 4, 2.5, 5}));
    Container* first[] = {up.get()};
    EXPECT_EQ(ramp->applyArgsCount(FuncCode::DERIV, first, 1), ramp.get());
    const std::vector<double> slope = tuples(ramp.get());
    // y rises by 1 for each x step of 0.5, so the slope is 2 at all six points, including both
    // ends. The x values must come through unchanged.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(slope[2 * i], 0.5 * static_cast<double>(i));
        EXPECT_NEAR(slope[2 * i + 1], 2, 1e-9) << i;
    }

    Value low(realScalar(5));
    Value high(realScalar(6));
    Container* range[] = {low.get(), high.get()};
    // New values replace the last fields in place. The lower limit may occur, the upper one may
    // not, and the loop looks at the odd positions, where y is stored.
    ramp->applyArgsCount(FuncCode::RANDOMIZE, range, 2);
    for (std::int32_t i = 0; i < 3; ++i) {
        const double v = tuples(ramp.get())[static_cast<std::size_t>(2 * i + 1)];
        EXPECT_GE(v, 5);
        EXPECT_LT(v, 6);
    }
}

TEST_F(CoordMath, MonotonyAndConcatenation) {
    struct Case {
        std::vector<double> values;
        bool monotonic;
        bool strict;
    };
    // Monotonic looks at x and needs it to rise, so a repeated 0 fails. Strict also asks for equal
    // steps: 0, 1, 3 rises but steps by 1 and then 2. A single point meets both conditions.
    const Case cases[] = {
        {{0, 5, 1, 6, 2, 7}, true, true},
        {{0, 5, 1, 6, 3, 7}, true, false},
        {{0, 5, 0, 6}, false, false},
        {{1, 5}, true, true},
    };
    for (const Case& c : cases) {
        Owned<Coord> v(coords(2, c.values));
        EXPECT_EQ(v->isMonotonic(), c.monotonic) << c.values.size();
        EXPECT_EQ(v->isStrictMonotonic(), c.strict) << c.values.size();
    }

    Value first(coords(2, {0, 1}));
    Value second(coords(2, {1, 2, 2, 3}));
    Container* args[] = {first.get(), second.get()};
    // Concatenation extends the first argument and returns it, so joined must not get an owner of
    // its own.
    Container* joined = Hal::applyToCount(FuncCode::CONCAT, args, 2);
    EXPECT_EQ(joined, first.get());
    EXPECT_THAT(tuples(joined), ElementsAre(0, 1, 1, 2, 2, 3));
    Value wide(coords(3, {0, 0, 0}));
    Container* mismatched[] = {first.get(), wide.get()};
    EXPECT_EQ(raisedCode([&] { Hal::applyToCount(FuncCode::CONCAT, mismatched, 2); }), 435);
}

TEST_F(CoordMath, BuildingAndInitialising) {
    Value x(realArray({0, 1, 2}));
    Value y(realScalar(4));
    Container* values[] = {x.get(), y.get()};
    // One argument supplies each field. The single number 4 is repeated for the three x values,
    // and the result is an array because one argument is.
    Owned<Coord> built(Coord::buildCoordCount(values, 2));
    EXPECT_TRUE(built->isArray());
    EXPECT_THAT(tuples(built.get()), ElementsAre(0, 4, 1, 4, 2, 4));
    // The texts match the other argument in length, so it is their type that is refused.
    Value word(textArray({"a", "b", "c"}));
    Value z(realArray({0, 1, 2}));
    Container* bad[] = {z.get(), word.get()};
    EXPECT_EQ(raisedCode([&] { Owned<Coord> none(Coord::buildCoordCount(bad, 2)); }), 405);
    errClear();

    Owned<Coord> c(coords(2, {0, 1, 1, 2}));
    Value three(realScalar(3));
    // Initialising writes the last field and leaves x alone. One number goes to every element,
    // while an array must have exactly one value per element.
    c->initWith(three.get());
    EXPECT_THAT(tuples(c.get()), ElementsAre(0, 3, 1, 3));
    Value two(realArray({7, 8}));
    c->initWith(two.get());
    EXPECT_THAT(tuples(c.get()), ElementsAre(0, 7, 1, 8));
    Value wrongCount(realArray({7, 8, 9}));
    EXPECT_EQ(raisedCode([&] { c->initWith(wrongCount.get()); }), 416);
    errClear();
    Owned<Coord> wide(static_cast<Coord*>(wrap(qdcCreate3DCoordScalar(1, 2, 3))));
    EXPECT_EQ(raisedCode([&] { c->initWith(wide.get()); }), 435);
    // The two refused calls before this, with a wrong length and a wrong field count, must not
    // have altered any value.
    EXPECT_THAT(tuples(c.get()), ElementsAre(0, 7, 1, 8));
}

// Wraps the blocks in a value entry, as the reader expects them inside one. The key has to be read
// before getFrom, which continues from there. The stream receives its own copy of the text, and
// the caller becomes the owner of the returned container.
Container* readCoord(const std::string& blocks) {
    Owned<Container> value(Container::ofTypeStr("Coord"));
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(value\n" + blocks + ")").c_str())));
    in->nextKey();
    value->getFrom(in.get());
    return value.release();
}

TEST_F(CoordMath, SavedTextReadsBack) {
    // The cases cover a scalar, an array with values such as 0.1 and 1e300, and an array without
    // elements, whose field count and dimensions must survive although no tuple is saved.
    const std::function<Container*()> makers[] = {
        [] { return point(1.5, -2); },
        [] { return coords(3, {0, 1, 2, 0.1, 1e300, -7}); },
        [] { return coords(2, {}); },
    };
    for (const auto& make : makers) {
        Value v(make());
        const std::string text = saved(v.get());
        Value back(readCoord(text));
        EXPECT_EQ(back->numExplicitFields(), v->numExplicitFields()) << text;
        EXPECT_EQ(back->numDims(), v->numDims()) << text;
        // The doubles are compared exactly, so the saved text has to carry enough digits to
        // restore 0.1. Saving the restored value again must give the same text.
        EXPECT_EQ(tuples(back.get()), tuples(v.get())) << text;
        EXPECT_EQ(saved(back.get()), text);
    }
    EXPECT_THAT(saved(Value(point(1.5, -2)).get()), HasSubstr("(numCoordDims 2)"));
    // A field count read from saved text obeys the same limit as one set directly, so 11 is
    // refused.
    EXPECT_EQ(raisedCode([&] { Value bad(readCoord("(numCoordDims 11)")); }), 401);
}

}  // namespace
}  // namespace qel
