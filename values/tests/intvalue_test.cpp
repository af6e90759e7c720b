/*
 * Exercises the Int16 and Int32 value classes, Int and LongInt, through setters, getters, text,
 * streams, conversions to other value classes and built-in functions. Values are built by
 * intValue, shortVector and longVector, acted on through the Container interface or a cast to the
 * concrete class, and mostly read back as Int32 with intsOf. Calls expected to fail go through
 * expectRaise, or through raised where a result is wanted too, and the error state is cleared
 * before the next check. Conversions obtained from as stay tied to their source value, so the
 * source is kept alive while they are used.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "values/formatter.h"
#include "values/functable.h"
#include "values/real.h"
#include "values/tests/intvalues.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using Ints = std::vector<std::int32_t>;

class IntValues : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }

    // The cast is unchecked: v must really be an Int, or an Int alternate of another value.
    static Int* shortOf(Container* v) { return static_cast<Int*>(v); }
    static LongInt* longOf(Container* v) { return static_cast<LongInt*>(v); }

    // What the body raised: its code and message; 0 and "" for none.
    static void expectRaise(const std::function<void()>& body, int code, const char* message, const std::string& what) {
        const Raised r = raised(body);
        EXPECT_EQ(r.code, code) << what;
        EXPECT_EQ(r.message, message) << what;
        errClear();
    }
};

constexpr const char* int16Range = "Int16 value is out of range ";
constexpr const char* int32Range = "Int32 value is out of range ";
constexpr const char* locked = "Internal Error:  invalid operation -- container is locked";

TEST_F(IntValues, Setters) {
    // The Int16 setter takes an argument already cut to 16 bits, so 40000 arrives as 40000 - 65536
    // = -25536 and raises nothing, whereas longValue sees the full 40000 and refuses it.
    struct Case {
        const char* what;
        // Receives both values although a case uses just one, so that one table covers Int and
        // LongInt; onShorts tells which of them to read back.
        std::function<Container*(Container* shorts, Container* longs)> set;
        bool onShorts;
        // The element after the call. A refused setter leaves the old one, so a failing row
        // expects 11 for Int or 22 for LongInt, the starting values given in the loop.
        std::int32_t stored;
        int code = 0;
        const char* message = "";
    } cases[] = {
        {"Int realValue: 32767.4", [](Container* s, Container*) { return shortOf(s)->realValue(32767.4); }, true, 32767},
        {"Int realValue: 32767.5", [](Container* s, Container*) { return shortOf(s)->realValue(32767.5); }, true, 11,
         403, int16Range},
        {"Int realValue: -2.5", [](Container* s, Container*) { return shortOf(s)->realValue(-2.5); }, true, -3},
        {"Int longValue: 40000", [](Container* s, Container*) { return shortOf(s)->longValue(40000); }, true, 11, 403,
         int16Range},
        {"Int longValue: -32768", [](Container* s, Container*) { return shortOf(s)->longValue(-32768); }, true,
         -32768},
        {"Int shortValue: low 16 bits of 40000",
         [](Container* s, Container*) { return shortOf(s)->shortValue(static_cast<std::int16_t>(40000)); }, true,
         -25536},
        {"LongInt shortValue: sign-extended", [](Container*, Container* l) { return longOf(l)->shortValue(-5); },
         false, -5},
        {"LongInt realValue: -2147483648.4",
         [](Container*, Container* l) { return longOf(l)->realValue(-2147483648.4); }, false, -2147483647 - 1},
        {"LongInt realValue: 2147483647.5",
         [](Container*, Container* l) { return longOf(l)->realValue(2147483647.5); }, false, 22, 403, int32Range},
        {"LongInt longValue:", [](Container*, Container* l) { return longOf(l)->longValue(-7); }, false, -7},
    };
    for (const Case& c : cases) {
        Value shorts(intValue<Int>({11}));
        Value longs(intValue<LongInt>({22}));
        expectRaise([&] { c.set(shorts.get(), longs.get()); }, c.code, c.message, c.what);
        EXPECT_EQ(intsOf(c.onShorts ? shorts.get() : longs.get()), Ints{c.stored}) << c.what;
    }
}

TEST_F(IntValues, SettersRefuseArraysAndAlternates) {
    Value shorts(shortVector({1, 2}));
    Value longs(longVector({1, 2}));
    expectRaise([&] { shortOf(shorts.get())->shortValue(1); }, 410, "Value must be a scalar ", "Int array");
    expectRaise([&] { longOf(longs.get())->realValue(1); }, 410, "Value must be a scalar ", "LongInt array");

    Value real(realScalar(3));
    // The alternate is a converted form tied to real, and the setters refuse it as locked; a
    // change has to be made on the source value, as ConversionsThroughAlternates does.
    Container* alternate = real->as(LongInt::classRecord());
    ASSERT_NE(alternate, nullptr);
    expectRaise([&] { longOf(alternate)->longValue(1); }, 999, locked, "LongInt alternate");
    Container* shortAlternate = real->as(Int::classRecord());
    ASSERT_NE(shortAlternate, nullptr);
    expectRaise([&] { shortOf(shortAlternate)->shortValue(1); }, 999, locked, "Int alternate");
}

TEST_F(IntValues, Getters) {
    Value big(intValue<LongInt>({40000}));
    EXPECT_EQ(big->longValue(), 40000);
    EXPECT_EQ(big->realValue(), 40000.0);
    expectRaise([&] { big->shortValue(); }, 403, int16Range, "LongInt shortValue 40000");
    Value small(intValue<Int>({-7}));
    EXPECT_EQ(small->shortValue(), -7);
    EXPECT_EQ(small->longValue(), -7);
    EXPECT_EQ(small->realValue(), -7.0);
    // The third value has one dimension of size 0, so it is an array with no elements, and it is
    // refused like the others.
    for (Container* array : {shortVector({1, 2}), longVector({1, 2}), intValue<LongInt>({}, {0})}) {
        Value v(array);
        expectRaise([&] { v->longValue(); }, 410, "Value must be a scalar ", v->conciseString());
    }
    Value matrix(intValue<LongInt>({1, 2, 3, 4, 5, 6}, {2, 3}));
    // Indices count from 0 with the last dimension running fastest: {1, 2} in a 2 by 3 matrix is
    // element 1 * 3 + 2 = 5, which holds 6. Dimensions not listed are 0 by the language's rules
    // for initializers.
    const std::int32_t at[QDC_MAX_DIMS] = {1, 2};
    EXPECT_EQ(longOf(matrix.get())->longValueAt(at), 6);
    longOf(matrix.get())->longValueAt(-6, at);
    EXPECT_EQ(longOf(matrix.get())->longValueAt(at), -6);
    Value shorts(intValue<Int>({1, 2, 3, 4}, {2, 2}));
    const std::int32_t last[QDC_MAX_DIMS] = {1, 1};
    EXPECT_EQ(shortOf(shorts.get())->shortValueAt(last), 4);
}

TEST_F(IntValues, ReadingInt32Texts) {
    // Fractions and suffixes are allowed for an integer: 2.5 rounds to 3, +12.5k is 12.5 * 1000 =
    // 12500, and 2147483647.4 rounds into range. The #h and #B prefixes select a base.
    struct Case {
        const char* text;
        std::int32_t value;
        int code = 0;
        const char* message = "";  // nullptr: not compared
    } cases[] = {
        {"2.5", 3},
        {"-2.5", -3},
        {"1k", 1000},
        {"#hFF", 255},
        {"  +12.5k", 12500},
        {"#B101", 5},
        {"2147483647.4", 2147483647},
        {"3e9", 0, 403, int32Range},
        {"", 0, 640, nullptr},
    };
    for (const Case& c : cases) {
        std::int32_t value = 0;
        const Raised r = raised([&] { value = LongInt::deformatLongInt(c.text); });
        EXPECT_EQ(r.code, c.code) << c.text;
        if (c.message) {
            EXPECT_EQ(r.message, c.message) << c.text;
        }
        EXPECT_EQ(value, c.value) << c.text;
        errClear();
    }
    Value shorts(intValue<Int>({0}));
    // revertFromStr returns an untyped pointer to an element of the receiver's own width, so an
    // Int result must be read as std::int16_t; reading 32 bits would take in bytes beyond it.
    EXPECT_EQ(*static_cast<std::int16_t*>(shorts->revertFromStr("-32768")), -32768);
    expectRaise([&] { shorts->revertFromStr("40000"); }, 403, int16Range, "Int revertFromStr");
    shorts->str("12");
    EXPECT_EQ(shorts->shortValue(), 12);
    Value longs(intValue<LongInt>({0}));
    longs->str("-1M");
    EXPECT_EQ(longs->longValue(), -1000000);
}

TEST_F(IntValues, NextValueFromAStream) {
    char text[] = "(v 12 -5)";
    MemStream* in = MemStream::new_()->readFromSharedMemory(text);
    Value shorts(intValue<Int>({0}));
    // The key has to be taken first: it stands ahead of the numbers, and each later nextValueFrom
    // call uses up one of them, 12 and then -5.
    EXPECT_STREQ(in->nextKey(), "v");
    shorts->scalarValue(shortOf(shorts.get())->nextValueFrom(in));
    EXPECT_EQ(shorts->shortValue(), 12);
    EXPECT_EQ(*static_cast<std::int16_t*>(shortOf(shorts.get())->nextValueFrom(in)), -5);
    in->free();
}

TEST_F(IntValues, FormattingUnderAFormatter) {
    Formatter* format = Formatter::new_();
    struct Case {
        Container* value;
        // Base codes are 0 for decimal, 1 for binary, 2 for octal and 3 for hexadecimal. An Int is
        // widened to 32 bits before formatting, so -1 shows eight f digits and needs width 10.
        std::int16_t base;
        int width;
        const char* text;
    } cases[] = {
        {intValue<Int>({-1}), 3, 10, "#Hffffffff"},
        {intValue<Int>({5}), 1, 18, "#B0101"},
        {intValue<LongInt>({255}), 2, 13, "#Q377"},
        {intValue<LongInt>({123456}), 0, 5, "***"},
        {intValue<LongInt>({-42}), 0, 10, "-42"},
    };
    for (const Case& c : cases) {
        Value v(c.value);
        format->intBase(c.base);
        const std::int32_t at[QDC_MAX_DIMS] = {0};
        EXPECT_STREQ(v->formatValueAtUsingWidth(at, format, c.width), c.text);
    }
    // Setting the unknown base is not expected to raise; the error comes when a value is formatted
    // with it.
    format->intBase(7);
    Value v(intValue<LongInt>({1}));
    const std::int32_t at[QDC_MAX_DIMS] = {0};
    expectRaise([&] { v->formatValueAtUsingWidth(at, format, 10); }, 999, "Internal Error:  Unknown notation", "");
    format->free();
}

TEST_F(IntValues, FormattedWidthsByBase) {
    Formatter* format = Formatter::new_();
    Value shorts(intValue<Int>({0}));
    Value longs(intValue<LongInt>({0}));
    // Indexed by base code. The prefixed bases need two characters plus the digits of the full
    // width: for Int16 that is 2 + 16 = 18 in binary, 2 + 6 = 8 in octal and 2 + 4 = 6 in
    // hexadecimal.
    const int shortWidths[] = {5, 18, 8, 6};
    const int longWidths[] = {10, 34, 13, 10};
    for (std::int16_t base = 0; base < 4; ++base) {
        format->intBase(base);
        EXPECT_EQ(shorts->formattedWidthUsing(format), shortWidths[base]);
        EXPECT_EQ(longs->formattedWidthUsing(format), longWidths[base]);
        EXPECT_EQ(LongInt::formattedWidthUsingClass(format), longWidths[base]);
    }
    format->free();
    EXPECT_EQ(shorts->maxStrWidth(), 6);
    EXPECT_EQ(longs->maxStrWidth(), 13);
}

TEST_F(IntValues, ElementTextsWithCConversions) {
    // A format with one fitting integer conversion is applied, including the text around it and a
    // modest field width. A conversion of another kind such as %s or %5.1f, two conversions, or a
    // width of 1000 against a length of 13 gives the plain decimal text instead.
    struct Case {
        Container* value;
        const char* format;
        // The most characters the result may have: 123456 with length 3 is cut to 123, where
        // formatting under a Formatter gives stars.
        int length;
        const char* text;
    } cases[] = {
        {intValue<Int>({-5}), "%hd", 6, "-5"},
        {intValue<LongInt>({-2147483647 - 1}), "%ld", 13, "-2147483648"},
        {intValue<LongInt>({-1}), "%lx", 13, "ffffffff"},
        {intValue<LongInt>({-1}), "%lo", 13, "37777777777"},
        {intValue<Int>({-1}), "%hx", 6, "ffff"},
        {intValue<LongInt>({42}), "%5ld", 13, "   42"},
        {intValue<LongInt>({42}), "[%d]", 13, "[42]"},
        {intValue<LongInt>({123456}), "%ld", 3, "123"},
        {intValue<LongInt>({7}), "%s", 13, "7"},
        {intValue<LongInt>({7}), "%d %d", 13, "7"},
        {intValue<Int>({9}), "%5.1f", 6, "9"},
        {intValue<Int>({3}), "100%% %hd", 10, "100% 3"},
        {intValue<LongInt>({42}), "%1000ld", 13, "42"},
        {intValue<LongInt>({42}), "%lld", 13, "42"},
    };
    for (const Case& c : cases) {
        Value v(c.value);
        EXPECT_STREQ(v->convertToStrUsing(v->rawBits(), c.format, c.length), c.text) << c.format;
    }
    Value v(intValue<LongInt>({-12}));
    EXPECT_STREQ(v->str(), "-12");
    EXPECT_STREQ(v->conciseString(), "-12");
}

TEST_F(IntValues, ConversionsThroughAlternates) {
    Value shorts(shortVector({1, -2}));
    Container* longs = shorts->as(LongInt::classRecord());
    ASSERT_NE(longs, nullptr);
    EXPECT_TRUE(longs->isAlternate());
    EXPECT_THAT(intsOf(longs), ElementsAre(1, -2));
    EXPECT_EQ(shorts->as(Int::classRecord()), shorts.get());
    Container* reals = shorts->as(Real::classRecord());
    ASSERT_NE(reals, nullptr);
    EXPECT_THAT(elementsOf<double>(reals), ElementsAre(1.0, -2.0));

    // The same alternate, refreshed.
    static_cast<std::int16_t*>(shorts->writableBits())[0] = 9;
    // After a write through writableBits the next as call converts again, but into the same
    // container, so a pointer such as longs stays usable and shows the new elements.
    EXPECT_EQ(shorts->as(LongInt::classRecord()), longs);
    EXPECT_THAT(intsOf(longs), ElementsAre(9, -2));

    Value wide(longVector({5, 40000}));
    // One element out of range fails the whole conversion. The failure shows only as a null
    // pointer, with the error code at 0, so callers of as must test the pointer.
    EXPECT_EQ(wide->as(Int::classRecord()), nullptr);
    EXPECT_EQ(escGetCode(), 0);
    static_cast<std::int32_t*>(wide->writableBits())[1] = 6;
    // A failed conversion is not remembered: with 40000 replaced by 6 the same request succeeds.
    Container* narrow = wide->as(Int::classRecord());
    ASSERT_NE(narrow, nullptr);
    EXPECT_THAT(intsOf(narrow), ElementsAre(5, 6));

    Value real(realArray({1.5, -1.5, 2.4}));
    EXPECT_THAT(intsOf(real->as(LongInt::classRecord())), ElementsAre(2, -2, 2));
    EXPECT_THAT(intsOf(real->as(Int::classRecord())), ElementsAre(2, -2, 2));

    for (ClassRecord* cls : {Int::classRecord(), LongInt::classRecord(), Real::classRecord()}) {
        EXPECT_TRUE(shorts->canBe(cls));
        EXPECT_TRUE(wide->canBe(cls));
    }
    EXPECT_FALSE(wide->canBe(Formatter::classRecord()));
}

TEST_F(IntValues, RefillsStopAtTheFirstValueOutOfRange) {
    Value shorts(shortVector({0, 0, 0}));
    // The refill stores elements in order as it converts them: 1.4 is stored as 1, 40000 raises,
    // and 3 is never reached, so the receiver is left partly changed.
    Value reals(realArray({1.4, 40000, 3}));
    expectRaise([&] { shortOf(shorts.get())->updateFromReal(reals.get()); }, 403, int16Range, "from reals");
    EXPECT_THAT(intsOf(shorts.get()), ElementsAre(1, 0, 0));

    Value longs(longVector({7, -40000}));
    expectRaise([&] { shortOf(shorts.get())->updateFromLongInt(longs.get()); }, 403, int16Range, "from longs");
    EXPECT_THAT(intsOf(shorts.get()), ElementsAre(7, 0, 0));

    // No text class yet: any value object can hold the text array that the refill reads.
    const char* words[] = {"#H10", "40k"};
    Value texts(Real::newNoInit());
    texts->qdp(qdcCreateString1DArray(2, words));
    longOf(longs.get())->updateFromCString(texts.get());
    EXPECT_THAT(intsOf(longs.get()), ElementsAre(16, 40000));
    expectRaise([&] { shortOf(shorts.get())->updateFromCString(texts.get()); }, 403, int16Range, "from texts");
    EXPECT_THAT(intsOf(shorts.get()), ElementsAre(16, 0, 0));
}

TEST_F(IntValues, RandomFillsStayWithinTheRoundedLimits) {
    Value longs(intValue<LongInt>({}, {200}));
    // The limits are rounded first, to -10 and 11, and the upper one is exclusive, so results run
    // from -10 to 10.
    longOf(longs.get())->randomizeHighValue(-10.4, 10.6);
    for (std::int32_t x : intsOf(longs.get())) {
        EXPECT_GE(x, -10);
        EXPECT_LT(x, 11);
    }
    Value shorts(intValue<Int>({}, {3}));
    // Rounding takes 32767.5 to 32768, which is refused as a limit even though an exclusive upper
    // limit is itself never drawn.
    expectRaise([&] { shortOf(shorts.get())->randomizeHighValue(0, 32767.5); }, 403, int16Range, "Int16 limit");
    expectRaise([&] { longOf(longs.get())->randomizeHighValue(-3e9, 0); }, 403, int32Range, "Int32 limit");
}

TEST_F(IntValues, CheckQDWantsTheKindOfTheClass) {
    Value good(intValue<LongInt>({1}, {3}));
    EXPECT_EQ(good->checkQD(), good.get());
    Value shorts(intValue<Int>({1}));
    EXPECT_EQ(shorts->checkQD(), shorts.get());
    Value bad(LongInt::newNoInit());
    bad->qdp(qdcCreateDoubleScalar(1));
    expectRaise([&] { bad->checkQD(); }, 999, "Internal Error:  bad type/qdp combo", "a Real handle");
    Value badShort(Int::newNoInit());
    // The number 1 would fit an Int16; the handle is refused for its element type alone.
    badShort->qdp(qdcCreateLongScalar(1));
    expectRaise([&] { badShort->checkQD(); }, 999, "Internal Error:  bad type/qdp combo", "an Int32 handle");
}

TEST_F(IntValues, BuiltInFunctionsTheLayersAnswer) {
    // For SORT a direction of 0 gives descending order, while 5 or no direction gives ascending
    // order; a real 0.0 is taken like an integer 0.
    struct Case {
        const char* what;
        Container* value;
        FuncCode code;
        std::vector<Container*> args;
        // Both -1 and 0 appear for calls without arguments; otherwise it is the number of entries
        // in args.
        int count;
        Ints expected;  // of the answer
        int error = 0;
    } cases[] = {
        {"sort without a direction", longVector({3, 1, 2}), FuncCode::SORT, {}, -1, {1, 2, 3}},
        {"sort with direction 0", longVector({3, 1, 2}), FuncCode::SORT, {intValue<LongInt>({0})}, 1, {3, 2, 1}},
        {"sort with direction 5", shortVector({3, 1, 2}), FuncCode::SORT, {intValue<LongInt>({5})}, 1, {1, 2, 3}},
        {"sort with direction 0.0", shortVector({3, 1, 2}), FuncCode::SORT, {realScalar(0)}, 1, {3, 2, 1}},
        {"sum", longVector({3, 1, 2}), FuncCode::SUM, {}, -1, {6}},
        {"product", shortVector({3, -1, 2}), FuncCode::PRODUCT, {}, -1, {-6}},
        {"negation", longVector({3, -1}), FuncCode::NEGATE, {}, 0, {-3, 1}},
        {"negation of the most negative Int32", longVector({3, -2147483647 - 1}), FuncCode::NEGATE, {}, 0, {-3, 0},
         514},
        {"negation of the most negative Int16", shortVector({-32768}), FuncCode::NEGATE, {}, 0, {}, 514},
        {"a code for the superclass", longVector({3, 1, 2}), FuncCode::TOTSIZE, {}, -1, {3}},
        {"a code nobody answers", shortVector({1}), FuncCode::CONJ, {}, -1, {}, 440},
    };
    for (Case& c : cases) {
        Value v(c.value);
        Container* answer = nullptr;
        const Raised r = raised([&] { answer = v->applyArgsCount(c.code, c.args.data(), c.count); });
        // The answer may be the receiver itself, which v already holds, so a second holder is made
        // just for a separate answer.
        Value kept(answer != v.get() ? answer : nullptr);
        for (Container* arg : c.args) arg->free();
        EXPECT_EQ(r.code, c.error) << c.what;
        // A call that raises before returning leaves answer null, and then there are no elements
        // to compare.
        if (answer) {
            EXPECT_EQ(intsOf(answer), c.expected) << c.what;
        }
        if (c.error == 514) {
            // Has to be read before errClear below, which wipes the error state.
            EXPECT_EQ(errorInfoLines(), std::vector<std::string>{"Cannot negate most negative integer"});
        }
        errClear();
    }
}

// What the real layer makes of a function, the integer layers make of it too, and the
// integer receiver stays as it was.
TEST_F(IntValues, RealFunctionsRunOnTheValueAsReal) {
    // An answer that is neither the receiver nor one of its alternates is the caller's.
    auto release = [](Container* answer, Container* receiver) {
        if (answer && answer != receiver && !answer->isAlternate()) answer->free();
    };
    for (FuncCode code : {FuncCode::MEAN, FuncCode::RMS, FuncCode::FFT, FuncCode::HANNING, FuncCode::SQRT}) {
        Value real(realArray({1, 2, 4}));
        Container* realAnswer = nullptr;
        // The Real value sets the standard, both for the answer and for the error code, so the
        // test needs no table of expected results.
        const int realCode = raisedCode([&] { realAnswer = real->applyArgsCount(code, nullptr, -1); });
        errClear();
        for (Container* integers : {longVector({1, 2, 4}), shortVector({1, 2, 4})}) {
            Value v(integers);
            Container* answer = nullptr;
            EXPECT_EQ(raisedCode([&] { answer = v->applyArgsCount(code, nullptr, -1); }), realCode)
                << static_cast<int>(code);
            errClear();
            EXPECT_THAT(intsOf(v.get()), ElementsAre(1, 2, 4)) << static_cast<int>(code);
            // A function that raises may give no answer to compare; the codes have been checked
            // against each other already.
            if (realAnswer && answer) {
                EXPECT_EQ(elementsOf<double>(answer), elementsOf<double>(realAnswer)) << static_cast<int>(code);
            }
            release(answer, v.get());
        }
        release(realAnswer, real.get());
    }
}

TEST_F(IntValues, RandomizeByFunction) {
    Value longs(intValue<LongInt>({}, {50}));
    // Without limits the fill runs from 0 up to, but not including, 1000 for LongInt and 100 for
    // Int.
    longs->applyArgsCount(FuncCode::RANDOMIZE, nullptr, -1);
    for (std::int32_t x : intsOf(longs.get())) EXPECT_TRUE(x >= 0 && x < 1000) << x;
    Value shorts(intValue<Int>({}, {50}));
    shorts->applyArgsCount(FuncCode::RANDOMIZE, nullptr, -1);
    for (std::int32_t x : intsOf(shorts.get())) EXPECT_TRUE(x >= 0 && x < 100) << x;

    Value low(intValue<LongInt>({5}));
    Value high(intValue<LongInt>({7}));
    Container* limits[] = {low.get(), high.get()};
    // Low limit first, then high; the high one is exclusive, so 5 and 7 can give only 5 or 6.
    longs->applyArgsCount(FuncCode::RANDOMIZE, limits, 2);
    for (std::int32_t x : intsOf(longs.get())) EXPECT_TRUE(x == 5 || x == 6) << x;

    Value pair(longVector({1, 2}));
    Container* notScalar[] = {low.get(), pair.get()};
    expectRaise([&] { longs->applyArgsCount(FuncCode::RANDOMIZE, notScalar, 2); }, 410, "Value must be a scalar ",
                "array limit");
}

}  // namespace
}  // namespace qel
