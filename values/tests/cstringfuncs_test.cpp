/*
 * Checks the functions on text values by sending each call through Hal::applyToCount, which takes
 * a function code, an argument array and a count. The fixture's apply takes over fresh containers,
 * keeps them owned during the call and returns the answer as a Value, while failing catches the
 * error a call raises. Many tests are tables whose rows hold lambdas, so containers are built only
 * when their row runs. The compatibility mode, the panel host and the error state are shared
 * between tests, and TearDown puts them back after each one. The panel tests put a recording host
 * in place of a real one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/cstring.h"
#include "values/functable.h"
#include "values/hal.h"
#include "values/longint.h"
#include "values/panelhost.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

class TextFunctions : public ::testing::Test {
protected:
    void TearDown() override {
        setCompatMode(COMPAT_50);
        panelHost = nullptr;
        errClear();
    }
    // The function over the receiver and arguments; the answer is held (the receiver
    // itself for the functions that work in place).
    Value apply(FuncCode code, Container* receiver, std::vector<Container*> more = {}) {
        // The owner is a fixture member and not a local, so a receiver whose call raises an error
        // is still freed, by the next reset or with the fixture.
        receiverHeld.reset(receiver);
        // Further arguments stay owned by the fixture until the test ends; args below holds
        // borrowed pointers only.
        for (Container* c : more) held.emplace_back(c);
        std::vector<Container*> args{receiver};
        args.insert(args.end(), more.begin(), more.end());
        Container* answer = Hal::applyToCount(code, args.data(), static_cast<int>(args.size()));
        // An in-place function answers the receiver's own pointer. Without the release,
        // receiverHeld and the returned Value would both free it.
        if (answer == receiver) receiverHeld.release();
        return Value(answer);
    }
    // If the call raises nothing, its answer is dropped here and the caller can tell only from the
    // code in the result.
    Raised failing(FuncCode code, Container* receiver, std::vector<Container*> more = {}) {
        Raised r = raised([&] { apply(code, receiver, more); });
        return r;
    }
    Value receiverHeld;
    std::vector<Value> held;
};

// Digits are read in base two after leading white space and an optional plus, so "101" gives 4 + 1
// = 5. Thirty-two ones fill the Int32 and read as -1, and one digit more raises 403. A minus, a
// digit above 1 or a space between digits raises 500.
TEST_F(TextFunctions, BitsTable) {
    const std::string ones32(32, '1');
    const std::string ones33(33, '1');
    const struct {
        std::string text;
        std::int32_t answer;
        int error;
    } cases[] = {{"  101", 5, 0},   {"", 0, 0},        {"\t+11", 3, 0},   {ones32, -1, 0},
                 {ones33, 0, 403},  {"-1", 0, 500},    {"  -1", 0, 500},  {"12", 0, 500},
                 {"1 0", 0, 500},   {"abc", 0, 500}};
    for (const auto& c : cases) {
        if (c.error) {
            Raised r = failing(FuncCode::BITS, textScalar(c.text.c_str()));
            EXPECT_EQ(r.code, c.error) << c.text;
            if (c.error == 500) {
                EXPECT_THAT(r.message, HasSubstr("bits"));
            }
            continue;
        }
        Value v = apply(FuncCode::BITS, textScalar(c.text.c_str()));
        EXPECT_THAT(longs(v.get()), ElementsAre(c.answer)) << c.text;
    }
}

// Positions count bytes from 0, and -1 means not found: in "aé;" the é takes bytes 1 and 2, so the
// semicolon is at 3. One search text serves all elements, while an array of searches is paired
// off, "lo" with "hello" and "é" with "aé;".
TEST_F(TextFunctions, PositionsTable) {
    const struct {
        FuncCode code;
        Container* (*search)();
        // STRPOSCHAR answers the first place that holds any one character of the search text, so
        // ";o" gives 4 in "hello". An é in that set matches nothing: the last row gives 3 for
        // "aé;", not 1.
        std::vector<std::int32_t> answer;
    } cases[] = {
        {FuncCode::STRPOSSTR, [] { return textScalar("l"); }, {2, -1, -1, -1}},
        {FuncCode::STRPOSSTR, [] { return textScalar(""); }, {-1, -1, -1, -1}},
        {FuncCode::STRPOSSTR, [] { return textArray({"lo", "é", "x", "b"}); }, {3, 1, -1, -1}},
        {FuncCode::STRPOSCHAR, [] { return textScalar(";o"); }, {4, 3, -1, -1}},
        {FuncCode::STRPOSCHAR, [] { return textScalar("é;"); }, {-1, 3, -1, -1}},
    };
    for (const auto& c : cases) {
        Value v = apply(c.code, textArray({"hello", "aé;", "", nullptr}), {c.search()});
        EXPECT_EQ(v->class_(), LongInt::classRecord());
        EXPECT_THAT(longs(v.get()), ElementsAreArray(c.answer));
    }
}

// Case changes touch ASCII letters only, and STRREV reverses whole characters, not bytes. A trim
// set given as an argument replaces the white space default: "hé " removes the h and the spaces
// but leaves the é and the tab.
TEST_F(TextFunctions, InPlaceEditsKeepUtf8Whole) {
    const struct {
        FuncCode code;
        // Offsets count bytes but are moved to whole characters. STRFROMLEN from 2 for 3 bytes
        // would start inside é, which fills bytes 1 and 2, so it starts at 1 and takes "él".
        // STRFROMTHRU includes both ends, and a start of -4 acts as 0, so -4 through 0 gives "h".
        std::vector<Container*> (*args)();
        // A null element stays null in each row and is shown as <nil>. A range that ends before it
        // starts and a negative length both leave empty texts.
        std::vector<std::string> answer;
    } cases[] = {
        {FuncCode::STRUP, [] { return std::vector<Container*>{}; }, {"HéLLO é", "  X\t", "<nil>"}},
        {FuncCode::STRDOWN, [] { return std::vector<Container*>{}; }, {"héllo é", "  x\t", "<nil>"}},
        {FuncCode::STRREV, [] { return std::vector<Container*>{}; }, {"é oLléh", "\tx  ", "<nil>"}},
        {FuncCode::STRTRIM, [] { return std::vector<Container*>{}; }, {"hélLo é", "x", "<nil>"}},
        {FuncCode::STRTRIM, [] { return std::vector<Container*>{textScalar("hé ")}; }, {"élLo é", "x\t", "<nil>"}},
        {FuncCode::STRFROMTHRU, [] { return std::vector<Container*>{longScalar(1), longScalar(2)}; },
         {"é", " x", "<nil>"}},
        {FuncCode::STRFROMTHRU, [] { return std::vector<Container*>{longScalar(-4), longScalar(0)}; },
         {"h", " ", "<nil>"}},
        {FuncCode::STRFROMTHRU, [] { return std::vector<Container*>{longScalar(5), longScalar(1)}; },
         {"", "", "<nil>"}},
        {FuncCode::STRFROMLEN, [] { return std::vector<Container*>{longArray({2, 1, 0}), longScalar(3)}; },
         {"él", " x\t", "<nil>"}},
        {FuncCode::STRFROMLEN, [] { return std::vector<Container*>{longScalar(0), longScalar(-1)}; },
         {"", "", "<nil>"}},
    };
    for (const auto& c : cases) {
        // Each row needs a new receiver, because the function writes into it and apply takes it
        // over.
        Container* texts = textArray({"hélLo é", "  x\t", nullptr});
        Value v = apply(c.code, texts, c.args());
        EXPECT_EQ(v.get(), texts) << funcNameForCode(c.code);
        EXPECT_THAT(textsOf(v.get()), ElementsAreArray(c.answer)) << funcNameForCode(c.code);
    }
}

// Lengths are in bytes, so é counts as 2, and a null element counts as 0.
TEST_F(TextFunctions, LengthsAndTheFunctionsOfOtherTypes) {
    Value n = apply(FuncCode::STRLEN, textArray({"é", nullptr, "abc"}));
    EXPECT_THAT(longs(n.get()), ElementsAre(2, 0, 3));
    // A number is turned into its text first.
    Value fromNumber = apply(FuncCode::STRLEN, realScalar(12.5));
    EXPECT_THAT(longs(fromNumber.get()), ElementsAre(4));
    // The conversion does not work the other way: a text given as an offset raises 464, and the
    // message names the type wanted.
    Raised r = failing(FuncCode::STRFROMTHRU, textScalar("abc"), {textScalar("x"), longScalar(1)});
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(r.message, HasSubstr("Int32"));
    // Two arrays must pair off element by element, so 2 texts against 3 searches raise 416.
    EXPECT_EQ(failing(FuncCode::STRPOSSTR, textArray({"a", "b"}), {textArray({"a", "b", "c"})}).code, 416);
}

// Texts are ordered by character code, which puts "A" (65) before "a" (97) and "b" (98). No
// direction, or 1, sorts upwards and 0 sorts downwards.
TEST_F(TextFunctions, SortDirection) {
    const struct {
        std::vector<Container*> (*direction)();
        std::vector<std::string> answer;
    } cases[] = {
        {[] { return std::vector<Container*>{}; }, {"A", "a", "b"}},
        {[] { return std::vector<Container*>{longScalar(1)}; }, {"A", "a", "b"}},
        {[] { return std::vector<Container*>{longScalar(0)}; }, {"b", "a", "A"}},
        {[] { return std::vector<Container*>{textScalar("")}; }, {"b", "a", "A"}},
    };
    for (const auto& c : cases) {
        Value v = apply(FuncCode::SORT, textArray({"b", "A", "a"}), c.direction());
        EXPECT_THAT(textsOf(v.get()), ElementsAreArray(c.answer));
    }
}

// On a tie the index functions answer the first place: "a" stands at 1 and 2, and MININDEX gives
// 1. With no elements MININDEX answers 0, whereas MIN has no value to give and raises 400.
TEST_F(TextFunctions, ExtremesOfVectors) {
    const struct {
        FuncCode code;
        std::vector<std::string> texts;  // one element per entry
        std::string answer;
    } cases[] = {
        {FuncCode::MIN, {"b", "a", "a", "c"}, "a"},      {FuncCode::MAX, {"b", "c", "a", "c"}, "c"},
        {FuncCode::MININDEX, {"b", "a", "a", "c"}, "1"}, {FuncCode::MAXINDEX, {"b", "c", "a", "c"}, "1"},
        {FuncCode::MININDEX, {}, "0"},                   {FuncCode::MAXX, {"a", "b", "c", "d"}, "3"},
    };
    for (const auto& c : cases) {
        // These pointers borrow from c.texts, which must stay unchanged until the array has been
        // created.
        std::vector<const char*> pointers;
        for (const std::string& t : c.texts) pointers.push_back(t.c_str());
        Value v = apply(c.code, wrap(qdcCreateString1DArray(static_cast<std::int32_t>(pointers.size()),
                                                            pointers.data())));
        EXPECT_TRUE(v->isScalar());
        // Comparing through str() lets one column of expected texts cover both the text answers
        // and the numeric positions.
        EXPECT_EQ(v->str(), c.answer) << funcNameForCode(c.code);
    }
    Container* mapped = textArray({"a", "b", "c", "d"});
    // With a range on the dimension MAXX answers a coordinate instead of an index. The span 10 to
    // 20 over 4 elements is 2.5 each, so "d" at index 3 lies at 10 + 3 * 2.5 = 17.5.
    mapped->atDimPutRange(1, 10, 20);
    Value x = apply(FuncCode::MAXX, mapped);
    EXPECT_THAT(reals(x.get()), ElementsAre(17.5));
    EXPECT_EQ(failing(FuncCode::MIN, textArray({})).code, 400);
    // A scalar is not accepted as an array of one element.
    Raised r = failing(FuncCode::MIN, textScalar("a"));
    EXPECT_EQ(r.code, 502);
    EXPECT_THAT(r.message, HasSubstr("Array 1D"));
}

// SUM joins the texts in order, and a null element adds nothing. The clip functions replace an
// element beyond the limit by the limit itself, and take one limit for all elements or one for
// each.
TEST_F(TextFunctions, SumAndClipping) {
    Value s = apply(FuncCode::SUM, textArray({"a", nullptr, "bc"}));
    EXPECT_STREQ(s->str(), "abc");
    Value none = apply(FuncCode::SUM, textArray({}));
    EXPECT_STREQ(none->str(), "");
    Value upper = apply(FuncCode::CLIPUPPER, textArray({"a", "m", "z"}), {textScalar("m")});
    EXPECT_THAT(textsOf(upper.get()), ElementsAre("a", "m", "m"));
    Value lower = apply(FuncCode::CLIPLOWER, textArray({"a", "m", "z"}), {textArray({"b", "b", "b"})});
    EXPECT_THAT(textsOf(lower.get()), ElementsAre("b", "m", "z"));
}

TEST_F(TextFunctions, RandomizeBoundsAreFirstCharacters) {
    // The numbers 65 and 90 do not act as character codes. They become the texts "65" and "90",
    // whose first characters set the range '6' to '9'. Each text keeps its length and only its
    // characters are replaced.
    Value v = apply(FuncCode::RANDOMIZE, textArray({"abcdefghij", ""}), {longScalar(65), longScalar(90)});
    const std::vector<std::string> texts = textsOf(v.get());
    EXPECT_EQ(texts[0].size(), 10u);
    EXPECT_EQ(texts[0].find_first_not_of("6789"), std::string::npos);
    EXPECT_EQ(texts[1], "");
    // A bound must be one text, whatever its length against the receiver's.
    EXPECT_EQ(failing(FuncCode::RANDOMIZE, textScalar("ab"), {textArray({"a", "b"}), textScalar("z")}).code, 410);
    EXPECT_EQ(failing(FuncCode::RANDOMIZE, textArray({"ab", "c"}), {textScalar("a"), textArray({"y", "z"})}).code, 410);
    // Without bounds the characters come from printable ASCII, 32 to 126.
    Value plain = apply(FuncCode::RANDOMIZE, textScalar("xyz"));
    for (char c : std::string(plain->str())) EXPECT_TRUE(c >= 32 && c <= 126);
}

TEST_F(TextFunctions, EnvironmentLookup) {
    setenv("QEL_TEXT_TEST", "value", 1);
    // Removing the name first keeps a value inherited from the environment from spoiling the null
    // answer expected below.
    unsetenv("QEL_TEXT_UNSET");
    Value one = apply(FuncCode::GETENV, textScalar("QEL_TEXT_TEST"));
    EXPECT_TRUE(one->isScalar());
    EXPECT_STREQ(one->str(), "value");
    // The answer follows the shape of the names, scalar or array, with null where a variable is
    // not set.
    Value two = apply(FuncCode::GETENV, textArray({"QEL_TEXT_UNSET", "QEL_TEXT_TEST"}));
    EXPECT_THAT(textsOf(two.get()), ElementsAre("<nil>", "value"));
}

// Notes each show, hide, lock, unlock and save call as one line of text in order of arrival, so a
// test can compare the whole sequence. It knows one user function, Fn, and has no execution
// window.
class RecordingPanels : public PanelHost {
public:
    std::vector<std::string> calls;
    // This pointer only has to be non-null and recognisable. No Object lies behind it, so it must
    // not be dereferenced.
    Object* window = reinterpret_cast<Object*>(this);
    void showPanelNamed(const char* name, Object*) override { calls.push_back(std::string("show ") + name); }
    void showPanelNamedOriginExtent(const char* name, std::int32_t origin, std::int32_t extent, Object*) override {
        calls.push_back(std::string("show ") + name + " " + std::to_string(origin) + " " + std::to_string(extent));
    }
    void hidePanelNamed(const char* name) override { calls.push_back(std::string("hide ") + name); }
    void lockPanelNamed(const char* name) override { calls.push_back(std::string("lock ") + name); }
    void unlockPanelNamed(const char* name) override { calls.push_back(std::string("unlock ") + name); }
    // Read as two 16-bit halves, the low one is 3 and the high one, 0xFFFE, is -2 when signed.
    std::int32_t originOfPopupPanel(const char*) override { return static_cast<std::int32_t>(0xFFFE0003u); }
    std::int32_t extentOfPopupPanel(const char*) override { return 0x00200040; }
    Object* executionWindow() override { return nullptr; }
    Object* windowOfUserFunction(const char* name) override { return std::string(name) == "Fn" ? window : nullptr; }
    void savePanelImage(Object*, const char* path, int colours) override {
        calls.push_back(std::string("save ") + path + " " + std::to_string(colours));
    }
};

// The test depends on panelHost being null, the state TearDown restores. The same unknown name
// gives 517 for SHOWPANEL and 602 for SAVEPANELIMAGE, and the execution window has its own code,
// 643.
TEST_F(TextFunctions, PanelsWithoutARunningProgramAreUnknown) {
    Raised r = failing(FuncCode::SHOWPANEL, textScalar("Fn"));
    EXPECT_EQ(r.code, 517);
    EXPECT_THAT(r.message, HasSubstr("'Fn'"));
    EXPECT_EQ(failing(FuncCode::SAVEPANELIMAGE, textScalar("execution window")).code, 643);
    EXPECT_EQ(failing(FuncCode::SAVEPANELIMAGE, textScalar("Fn")).code, 602);
}

TEST_F(TextFunctions, PanelsReachTheHost) {
    RecordingPanels panels;
    // The host is a local, so the pointer outlives it until TearDown clears it. No panel function
    // may be called in between.
    panelHost = &panels;
    apply(FuncCode::SHOWPANEL, textScalar("Fn"));
    // A pair travels as one number with the first value in the low 16 bits: -1 and 2 make 2 *
    // 65536 + 65535 = 196607. An extent that is not given arrives as 0, and 3 with 4 makes 4 *
    // 65536 + 3 = 262147.
    apply(FuncCode::SHOWPANEL, textScalar("Fn"), {longScalar(-1), longScalar(2)});
    apply(FuncCode::SHOWPANEL, textScalar("Fn"), {longScalar(1), longScalar(2), longScalar(3), longScalar(4)});
    apply(FuncCode::HIDEPANEL, textScalar("Fn"));
    // The recorder notes the path and writes no image. The colour counts 300 and 1 both reach the
    // host as 256.
    apply(FuncCode::SAVEPANELIMAGE, textScalar("Fn"), {textScalar("/tmp/p.bmp"), longScalar(300)});
    apply(FuncCode::SAVEPANELIMAGE, textScalar("Fn"), {textScalar("/tmp/q.bmp"), longScalar(1)});
    EXPECT_THAT(panels.calls, ElementsAre("show Fn", "show Fn 196607 0", "show Fn 131073 262147", "hide Fn",
                                          "save /tmp/p.bmp 256", "save /tmp/q.bmp 256"));
}

TEST_F(TextFunctions, ActiveXObjectsNeedTheStandardMode) {
    setCompatMode(COMPAT_4X);
    Raised r = failing(FuncCode::CREATEOBJECT, textScalar("Excel.Application"));
    EXPECT_EQ(r.code, 313);
    EXPECT_THAT(r.message, HasSubstr("except in Standard Compatibility Mode"));
    // With the mode back at COMPAT_50 the call gets as far as its argument, where two names
    // instead of one raise 410.
    setCompatMode(COMPAT_50);
    EXPECT_EQ(failing(FuncCode::GETOBJECT, textArray({"a", "b"})).code, 410);
}

}  // namespace
}  // namespace qel
