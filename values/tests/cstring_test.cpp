/*
 * Checks text containers: ownership of the stored texts, the difference between nil and empty,
 * conversions, operators, searching, sorting and quoting. Operators run through Hal::executeWith,
 * functions through Hal::applyTo or applyToCount, and the rest are direct calls on CString.
 * Answers are mostly read with textsOf, which shows a nil entry as "<nil>" and so keeps it apart
 * from an empty text. Joining, repeating and concatenating may answer the left operand itself, so
 * each case must take care to own a container only once.
 */
#include "values/cstring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"
#include "values/functable.h"
#include "values/hal.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The cast is unchecked, so the value must already be a text container.
CString* textOf(Container* value) { return static_cast<CString*>(value); }

class CStringTest : public ::testing::Test {
protected:
    // Many cases raise on purpose, and a pending error must not reach the next one.
    void TearDown() override { errClear(); }
    // Runs the operator and frees the operands that are not the answer.
    static Value run(ExprOp op, Container* left, Container* right) {
        // The answer may be an operand changed in place, which then must not be freed with the
        // others.
        Container* result = Hal::executeWith(op, left, right);
        if (left && left != result) left->free();
        if (right && right != result) right->free();
        return Value(result);
    }
    // The code raised by the operator; the operands are freed either way.
    static Raised failing(ExprOp op, Container* left, Container* right) {
        // Each operand gets an owner before the operator runs, so both are freed whether or not it
        // raises. An answer would be dropped, so this is for combinations expected to fail.
        Value l(left), r(right);
        return raised([&] { Hal::executeWith(op, l.get(), r.get()); });
    }
};

TEST_F(CStringTest, ANewTextIsANilScalarThatReadsAsEmpty) {
    Value t(CString::new_());
    // free answers null.
    EXPECT_EQ(Container::ofType(EVAL_TEXT)->free(), nullptr);
    EXPECT_TRUE(t->isScalar());
    // The element is a null pointer, yet str() turns it into an empty text, so callers need no
    // null check.
    EXPECT_THAT(textsOf(t.get()), ElementsAre("<nil>"));
    EXPECT_STREQ(t->str(), "");
    EXPECT_EQ(t->maxStrWidth(), 0);
    EXPECT_STREQ(t->typeStr(), "Text");
    Value wrapped(textArray({"a"}));
    EXPECT_EQ(wrapped->class_(), CString::classRecord());
}

TEST_F(CStringTest, StrNeedsExactlyOneElement) {
    // An empty array and one of two elements fail alike, because str() has no single text to give.
    Value empty(textArray({}));
    Value two(textArray({"a", "b"}));
    EXPECT_EQ(raisedCode([&] { empty->str(); }), 410);
    EXPECT_EQ(raisedCode([&] { two->str(); }), 410);
    Value one(textScalar("kept"));
    // The pointer is the held text itself, not a copy, so it is good only as long as the container
    // keeps that text.
    EXPECT_EQ(one->str(), textOf(one.get())->heldTextAt(0));
}

TEST_F(CStringTest, StoresCopyTheText) {
    Value t(textArray({"a", "b"}));
    char word[] = "word";
    // Indices count from 0, so this names the second element. The dimensions not listed are zero.
    const std::int32_t second[QDC_MAX_DIMS] = {1};
    textOf(t.get())->strValueAt(word, second);
    // Changing the buffer after the store shows that the container kept its own copy: element 1
    // stays "word", while the next append picks up "Xord".
    word[0] = 'X';
    textOf(t.get())->appendStr(word);
    // Appending null adds no element, so the list grows only by the texts before and after it.
    textOf(t.get())->appendStr(nullptr);
    textOf(t.get())->insertStrAt("first", 0);
    EXPECT_THAT(textsOf(t.get()), ElementsAre("first", "a", "word", "Xord"));
    // Index 1 now holds "a", because "first" was inserted in front. Once it is removed, the
    // longest text is "first+" with 6 characters.
    textOf(t.get())->removeStrAt(1);
    textOf(t.get())->appendAt("+", 0);
    EXPECT_THAT(textsOf(t.get()), ElementsAre("first+", "word", "Xord"));
    EXPECT_EQ(textOf(t.get())->maxWidth(), 6);
}

TEST_F(CStringTest, NilAndEmptyAreEqualAndFalse) {
    Value t(textArray({nullptr, "", "x"}));
    CString* s = textOf(t.get());
    // A nil and an empty text compare as equal, although they are stored differently.
    EXPECT_EQ(s->compareNumExplicitFields(s->scalarValueAtOffset(0), s->scalarValueAtOffset(1), 1), 0);
    EXPECT_FALSE(s->isTrueAt(0));
    EXPECT_FALSE(s->isTrueAt(1));
    EXPECT_TRUE(s->isTrueAt(2));
    // One true element among false ones makes both whole-array questions answer no.
    EXPECT_FALSE(s->isZero());
    EXPECT_FALSE(s->isNonZero());
    // reset leaves real but empty texts, while nullPointers leaves no texts at all.
    s->reset();
    EXPECT_THAT(textsOf(t.get()), ElementsAre("", "", ""));
    s->nullPointers();
    EXPECT_THAT(textsOf(t.get()), ElementsAre("<nil>", "<nil>", "<nil>"));
    EXPECT_TRUE(s->isZero());
    // With no elements there is none to contradict either question, so both answers are true.
    Value empty(textArray({}));
    EXPECT_TRUE(empty->isZero());
    EXPECT_TRUE(textOf(empty.get())->isNonZero());
}

TEST_F(CStringTest, RemovingNilAndEmptyEntriesKeepsTheOrder) {
    Value t(textArray({nullptr, "a", "", nullptr, "b", ""}));
    // Only the nil entries go in this step; the empty texts survive until the next call.
    textOf(t.get())->removeNullEntries();
    EXPECT_THAT(textsOf(t.get()), ElementsAre("a", "", "b", ""));
    textOf(t.get())->removeEmptyEntries();
    EXPECT_THAT(textsOf(t.get()), ElementsAre("a", "b"));
}

TEST_F(CStringTest, RoomForOutputTexts) {
    Value room(CString::newOfLength(5));
    EXPECT_STREQ(room->str(), "");
    // Room for 5 characters means 6 bytes with the terminator, all cleared, so code that fills in
    // part of it still leaves an ended text.
    EXPECT_TRUE(std::vector<char>(room->str(), room->str() + 6) == std::vector<char>(6, '\0'));
    Value t(textScalar("abc"));
    // Making room keeps the present text.
    textOf(t.get())->minStrLength(16);
    EXPECT_STREQ(t->str(), "abc");
    // One element is not enough here: an array is refused even when it holds a single text.
    Value array(textArray({"a"}));
    Raised r = raised([&] { textOf(array.get())->minStrLength(4); });
    EXPECT_EQ(r.code, 410);
}

TEST_F(CStringTest, AlternatesAreLocked) {
    Value n(realArray({1.5, 2}));
    Container* texts = n->as(CString::classRecord());
    ASSERT_NE(texts, nullptr);
    EXPECT_THAT(textsOf(texts), ElementsAre("1.5", "2"));
    // The plus sign turns each lambda into a plain function pointer, which gives the list one
    // element type. Every change must be refused, since the text form belongs to the numbers it
    // was made from.
    for (auto change : {+[](CString* s) { s->appendAt("x", 0); }, +[](CString* s) { s->reset(); },
                        +[](CString* s) { s->nullPointers(); }}) {
        Raised r = raised([&] { change(textOf(texts)); });
        EXPECT_EQ(r.code, 999);
        EXPECT_THAT(r.message, HasSubstr("container is locked"));
    }
}

TEST_F(CStringTest, ConversionsToAndFromNumbers) {
    // Texts are read with number prefixes and suffixes: "#H10" is hexadecimal, 16, and "2.5k" is
    // 2500.
    Value t(textArray({"#H10", "2.5k", "-3"}));
    EXPECT_THAT(reals(t->as(Real::classRecord())), ElementsAre(16, 2500, -3));
    EXPECT_THAT(longs(t->as(LongInt::classRecord())), ElementsAre(16, 2500, -3));
    EXPECT_EQ(t->as(Int::classRecord())->curNumElements(), 3);
    // canBe goes by class and says yes, but as has to read the content and answers null for "abc".
    // Callers must therefore check the result of as even after canBe.
    Value bad(textScalar("abc"));
    EXPECT_EQ(bad->as(Real::classRecord()), nullptr);
    EXPECT_TRUE(bad->canBe(Real::classRecord()));
    Value from(longArray({7, -8}));
    EXPECT_THAT(textsOf(from->as(CString::classRecord())), ElementsAre("7", "-8"));
    Value init(textArray({"x", "y"}));
    // Sources of equal length are copied element by element and converted to text; the scalar
    // below fills every element instead.
    init->initWith(from.get());
    EXPECT_THAT(textsOf(init.get()), ElementsAre("7", "-8"));
    textOf(init.get())->initWith(Value(textScalar("z")).get());
    EXPECT_THAT(textsOf(init.get()), ElementsAre("z", "z"));
}

// The right operand is a function, so each container is made only when its case runs. An error of
// 0 means that the answer is checked.
struct JoinCase {
    std::vector<const char*> left;  // one element: a scalar
    Container* (*right)();
    std::vector<std::string> answer;
    int error;
};

// A single entry becomes a scalar and not an array of one, which decides whether the operand is
// expanded against the other side.
Container* makeText(const std::vector<const char*>& v) {
    if (v.size() == 1) return textScalar(v[0]);
    return wrap(qdcCreateString1DArray(static_cast<std::int32_t>(v.size()), v.data()));
}

TEST_F(CStringTest, JoinTable) {
    // A nil joins as an empty text, so nil with 2.5 gives "2.5". A scalar on either side is paired
    // with each element of the other, but arrays of 2 and 3 elements do not match.
    const JoinCase cases[] = {
        {{"a", nullptr, "c"}, [] { return realScalar(2.5); }, {"a2.5", "2.5", "c2.5"}, 0},
        {{"a", "b"}, [] { return textArray({"x", nullptr}); }, {"ax", "b"}, 0},
        {{"ab"}, [] { return textArray({"x", "y"}); }, {"abx", "aby"}, 0},
        {{"n="}, [] { return longArray({1, 2}); }, {"n=1", "n=2"}, 0},
        {{"a", "b"}, [] { return textArray({"x", "y", "z"}); }, {}, 416},
    };
    for (const JoinCase& c : cases) {
        if (c.error) {
            EXPECT_EQ(failing(ExprOp::ADD, makeText(c.left), c.right()).code, c.error);
            continue;
        }
        Value sum = run(ExprOp::ADD, makeText(c.left), c.right());
        EXPECT_EQ(sum->class_(), CString::classRecord());
        EXPECT_THAT(textsOf(sum.get()), ElementsAreArray(c.answer));
    }
}

// The message is needed whenever error is not 0, because it is then used to build a matcher; null
// is allowed only in cases that succeed.
struct RepeatCase {
    std::vector<const char*> text;
    Container* (*times)();
    bool textOnTheRight;
    std::vector<std::string> answer;
    int error;
    const char* message;
};

TEST_F(CStringTest, RepeatTable) {
    // Zero repeats give nil, not an empty text. The count must be a number, so the text "3" is
    // refused although it could be converted. The last case asks for 3 * 2147483647 = 6442450941
    // characters, more than a 32-bit length can hold, and must fail before any memory is filled.
    const RepeatCase cases[] = {
        {{"abc"}, [] { return longScalar(3); }, false, {"abcabcabc"}, 0, nullptr},
        {{"abc"}, [] { return longScalar(0); }, false, {"<nil>"}, 0, nullptr},
        {{"ab", "c"}, [] { return realScalar(2); }, true, {"abab", "cc"}, 0, nullptr},
        {{"ab", "c"}, [] { return longArray({1, 3}); }, false, {"ab", "ccc"}, 0, nullptr},
        {{"ab"}, [] { return textScalar("3"); }, false, {}, 440, "Text"},
        {{"abc"}, [] { return longScalar(-1); }, false, {}, 402, "Multiplier value must be >= 0"},
        {{"ab", "c"}, [] { return longArray({1, -1}); }, false, {}, 402, "Multiplier"},
        {{"ab", "c"}, [] { return longArray({1, 2, 3}); }, false, {}, 416, ""},
        {{"abc"}, [] { return longScalar(2147483647); }, false, {}, 403, "Repeated text length"},
    };
    for (const RepeatCase& c : cases) {
        Container* text = makeText(c.text);
        Container* times = c.times();
        // Repetition works with the text on either side, so the table's flag decides which operand
        // goes first.
        Container* left = c.textOnTheRight ? times : text;
        Container* right = c.textOnTheRight ? text : times;
        if (c.error) {
            Raised r = failing(ExprOp::MULTIPLY, left, right);
            EXPECT_EQ(r.code, c.error) << r.message;
            EXPECT_THAT(r.message, HasSubstr(c.message));
            continue;
        }
        Value product = run(ExprOp::MULTIPLY, left, right);
        EXPECT_THAT(textsOf(product.get()), ElementsAreArray(c.answer));
    }
}

TEST_F(CStringTest, RepeatingMakesNothingItDoesNotHandOn) {
    // Operands are made inside the lambda and owned by Value, so leaving early still frees them.
    // The answer is only compared, not wrapped, or text would be freed twice.
    expectEachAllocationFailureRaises([] {
        Value text(textArray({"ab", "c"}));
        Value times(longScalar(3));
        // The product is the left operand, repeated in place.
        EXPECT_EQ(Hal::executeWith(ExprOp::MULTIPLY, text.get(), times.get()), text.get());
    });
}

TEST_F(CStringTest, JoiningAndConcatenatingLeakNothingWhenMemoryRunsOut) {
    // The nil element is included because joining to it has to create a text where there was none.
    expectEachAllocationFailureRaises([] {
        Value text(textArray({"ab", nullptr}));
        Value tail(textScalar("+"));
        EXPECT_EQ(Hal::executeWith(ExprOp::ADD, text.get(), tail.get()), text.get());
    });
    expectEachAllocationFailureRaises([] {
        Value text(textArray({"ab", "c"}));
        Value more(textArray({"d", "e"}));
        Container* args[] = {text.get(), more.get()};
        // Concatenation grows and answers its first argument, which text already owns. SUM on the
        // next line gives a container of its own and therefore needs an owner.
        EXPECT_EQ(Hal::applyToCount(FuncCode::CONCAT, args, 2), text.get());
        Value sum(Hal::applyTo(FuncCode::SUM, text.get()));
    });
}

TEST_F(CStringTest, OperatorsWithoutATextMeaningAreRefused) {
    Raised r = failing(ExprOp::SUBTRACT, textScalar("a"), textScalar("b"));
    EXPECT_EQ(r.code, 440);
    EXPECT_THAT(r.message, HasSubstr("Text"));
    // Joining an empty array is an error even though the operator itself is allowed.
    EXPECT_EQ(failing(ExprOp::ADD, textArray({}), textScalar("b")).code, 400);
}

TEST_F(CStringTest, ComparisonsAreByteOrder) {
    // Array comparisons give one answer for the whole. GE holds because both "b" and "c" are at
    // least "b"; GT fails because "b" is not greater than itself; NE needs just one differing
    // element. Capitals sort before small letters, 66 for B against 97 for a, and almost-equal
    // does not ignore case. A number is compared as its text, so "10" equals 10.
    const struct {
        ExprOp op;
        Container* (*left)();
        Container* (*right)();
        std::int32_t answer;
    } cases[] = {
        {ExprOp::LT, [] { return textScalar("abc"); }, [] { return textScalar("abd"); }, 1},
        {ExprOp::LT, [] { return textScalar("B"); }, [] { return textScalar("a"); }, 1},
        {ExprOp::EQ, [] { return textScalar(nullptr); }, [] { return textScalar(""); }, 1},
        {ExprOp::EQ, [] { return textScalar("10"); }, [] { return longScalar(10); }, 1},
        {ExprOp::GE, [] { return textArray({"b", "c"}); }, [] { return textScalar("b"); }, 1},
        {ExprOp::GT, [] { return textArray({"b", "c"}); }, [] { return textScalar("b"); }, 0},
        {ExprOp::AEQ, [] { return textScalar("a"); }, [] { return textScalar("A"); }, 0},
        {ExprOp::NE, [] { return textArray({"a", "b"}); }, [] { return textArray({"a", "c"}); }, 1},
    };
    for (const auto& c : cases) {
        Value r = run(c.op, c.left(), c.right());
        EXPECT_THAT(longs(r.get()), ElementsAre(c.answer)) << exprOpText(c.op);
    }
}

TEST_F(CStringTest, LogicUsesTheTruthOfTexts) {
    // The left side is false, false, true. XOR with true, false, true therefore gives 1, 0, 0.
    // LNOT looks only at the left operand, and the text passed on the right has no effect.
    const struct {
        ExprOp op;
        Container* (*right)();
        std::vector<std::int32_t> answer;
    } cases[] = {
        {ExprOp::AND, [] { return textScalar("x"); }, {0, 0, 1}},
        {ExprOp::OR, [] { return textScalar(""); }, {0, 0, 1}},
        {ExprOp::XOR, [] { return textArray({"x", nullptr, "x"}); }, {1, 0, 0}},
        {ExprOp::LNOT, [] { return textScalar(""); }, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        Value r = run(c.op, textArray({nullptr, "", "t"}), c.right());
        // Logic on texts answers integers, so the left operand cannot be reused for the result.
        EXPECT_EQ(r->class_(), LongInt::classRecord());
        EXPECT_THAT(longs(r.get()), ElementsAreArray(c.answer)) << exprOpText(c.op);
    }
}

TEST_F(CStringTest, ConcatenationCopiesBothSides) {
    Value a(textArray({"a", nullptr}));
    Value b(textScalar("b"));
    Container* args[] = {a.get(), b.get()};
    Value joined(Hal::applyToCount(FuncCode::CONCAT, args, 2));
    EXPECT_EQ(joined.get(), a.get());
    // Both joined and a hold the same container at this point. Giving up one owner prevents a
    // second free.
    joined.release();
    EXPECT_THAT(textsOf(a.get()), ElementsAre("a", "<nil>", "b"));
    // With the same container on both sides the source grows while it is being read. The three
    // elements must be copied once, giving six.
    Container* self[] = {a.get(), a.get()};
    Hal::applyToCount(FuncCode::CONCAT, self, 2);
    EXPECT_THAT(textsOf(a.get()), ElementsAre("a", "<nil>", "b", "a", "<nil>", "b"));
}

TEST_F(CStringTest, TypeAheadSearchWrapsAround) {
    Value t(textArray({"Apple", "banana", "apricot", "Cherry"}));
    // The search includes the start element, runs to the end and goes on from the front: "ap" from
    // 3 passes "Cherry" and finds "Apple" at 0. Starts outside the array, such as 9 or -5, still
    // search it all. The last number is how many characters count, case is ignored, and -1 means
    // no match.
    const struct {
        const char* prefix;
        std::int32_t start;
        int n;
        std::int32_t answer;
    } cases[] = {{"ap", 0, 2, 0}, {"ap", 1, 2, 2}, {"ap", 3, 2, 0}, {"ch", 9, 2, 3},
                 {"APR", -5, 3, 2}, {"x", 0, 1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(textOf(t.get())->indexOfStrStartingWith(c.prefix, c.start, c.n), c.answer) << c.prefix << c.start;
}

TEST_F(CStringTest, SortAndRandomize) {
    Value t(textArray({"b", nullptr, "C", "a"}));
    // Here 0 sorts ascending, the opposite of the direction argument in the complex SORT function.
    // Nil comes before every text, then byte order puts "C" before "a".
    t->sort(0);
    EXPECT_THAT(textsOf(t.get()), ElementsAre("<nil>", "C", "a", "b"));
    t->sort(1);
    EXPECT_THAT(textsOf(t.get()), ElementsAre("b", "a", "C", "<nil>"));
    Value r(textArray({"hello", "", nullptr}));
    // The codes 65 and 66 are A and B. Only characters are replaced: lengths stay the same, an
    // empty text stays empty and nil stays nil.
    textOf(r.get())->randomizeHighValue(65, 66);
    const std::vector<std::string> after = textsOf(r.get());
    EXPECT_EQ(after[0].size(), 5u);
    EXPECT_EQ(after[0].find_first_not_of("AB"), std::string::npos);
    EXPECT_EQ(after[1], "");
    EXPECT_EQ(after[2], "<nil>");
}

TEST_F(CStringTest, CallerFormatsPrintOneText) {
    Value t(textScalar("abc"));
    // A caller's format is used only if it takes exactly one text. Formats with another
    // conversion, two conversions or %n would read or write arguments that are not there, so the
    // plain text is given instead.
    const struct {
        const char* format;
        const char* answer;
    } cases[] = {{"%5s|", "  abc|"}, {"<%-4s>", "<abc >"}, {"%d", "abc"}, {"%s%s", "abc"}, {"%n", "abc"}};
    for (const auto& c : cases) EXPECT_STREQ(t->convertToStrUsing(t->rawBits(), c.format, 10), c.answer) << c.format;
}

TEST_F(CStringTest, QuotedTexts) {
    // Quoting adds the outer quotes and writes inner quotes and the newline as backslash escapes.
    EXPECT_STREQ(CString::convertToQStr("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
    // The reverse also reads octal codes: \101 is 65, the letter A.
    EXPECT_STREQ(CString::revertFromQStr("\"a\\tb\\101\""), "a\tbA");
    // An unknown escape raises an error and is not passed through as it stands.
    Raised r = raised([] { CString::revertFromQStr("\"bad \\q\""); });
    EXPECT_EQ(r.code, 625);
}

}  // namespace
}  // namespace qel
