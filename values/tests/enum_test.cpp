/*
 * Drives an enum value that holds an ordered list of text and ordinal pairs plus one current
 * choice. The tests start from the three-pair list of colours() or from an empty enum, edit the
 * pairs or the choice, and read the result back as text, ordinal or position. In colours()
 * position and ordinal coincide, so tests that must tell them apart first delete, sort or replace
 * pairs. Expected failures run inside raised() or raisedCode(), and the fixture clears the error
 * state after each test.
 */
#include "values/enum.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/cstring.h"
#include "values/functable.h"
#include "values/hal.h"
#include "values/longint.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Red 0, Green 1, Blue 2, choosing the pair at index.
Enum* colours(std::int16_t index = 0) {
    // Owned keeps the enum while it is being filled; release() then passes ownership to the
    // caller, who must wrap or free it.
    Owned<Enum> e(Enum::new_());
    e->name("Colour");
    for (const char* text : {"Red", "Green", "Blue"}) e->addEnumStr(text);
    e->scalarValue(&index);
    return e.release();
}

// Copies each text into a std::string, so the result stays usable after the enum's pairs change.
std::vector<std::pair<std::string, std::int32_t>> pairsOf(const Enum* e) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (std::int16_t i = 0; i < e->numEnumPairs(); ++i) out.emplace_back(e->enumStrAt(i), e->enumOrdinalAt(i));
    return out;
}

class EnumTest : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(EnumTest, WithoutPairs) {
    Owned<Enum> e(Enum::new_());
    EXPECT_EQ(Container::ofType(EVAL_ENUM)->free(), nullptr);
    // An enum with no pairs reads as ordinal 0 and empty text, and even strAt(0) gives "" where a
    // position past the end of a filled list raises 401.
    EXPECT_EQ(e->enumValue(), 0);
    EXPECT_STREQ(e->str(), "");
    EXPECT_STREQ(e->strAt(0), "");
    EXPECT_EQ(e->maxWidth(), 0);
    EXPECT_STREQ(e->typeStr(), "Enum");
}

TEST_F(EnumTest, CurrentChoiceByOrdinalAndText) {
    Owned<Enum> e(colours());
    e->enumValue(2);
    EXPECT_STREQ(e->str(), "Blue");
    e->str("Green");
    EXPECT_EQ(e->offsetOfEnum(), 1);
    EXPECT_EQ(e->longValue(), 1);
    // The width is that of the longest text, "Green" with 5 characters, not of the current choice.
    EXPECT_EQ(e->maxWidth(), 5);
    Raised r = raised([&] { e->enumValue(7); });
    EXPECT_EQ(r.code, 405);
    EXPECT_THAT(r.message, HasSubstr("'7'"));
    EXPECT_THAT(r.message, HasSubstr("in Colour set"));
    // Text is matched with regard to case, so "green" does not find "Green".
    r = raised([&] { e->str("green"); });
    EXPECT_EQ(r.code, 405);
    EXPECT_THAT(r.message, HasSubstr("'green'"));
    // Both refused assignments leave the choice where it was, on Green.
    EXPECT_EQ(e->offsetOfEnum(), 1);
}

TEST_F(EnumTest, PairBoundsAreChecked) {
    Owned<Enum> e(colours());
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type to loop over.
    for (auto probe : {+[](Enum* x) { x->strAt(3); }, +[](Enum* x) { x->enumOrdinalAt(-1); },
                       +[](Enum* x) { x->deleteEnumPairAtPos(3); }, +[](Enum* x) { x->replaceEnumStrAt("a", 9); }}) {
        Raised r = raised([&] { probe(e.get()); });
        EXPECT_EQ(r.code, 401);
        EXPECT_THAT(r.message, HasSubstr("[0..2]"));
    }
}

TEST_F(EnumTest, AddingAndDeletingPairs) {
    Owned<Enum> e(colours());
    e->deleteEnumOrdinal(1);
    // A pair added without an ordinal gets the number of pairs already present. Red and Blue
    // remain, so Cyan gets 2 and shares that ordinal with Blue.
    e->addEnumStr("Cyan");
    e->addEnumStrValue("Black", -5);
    // A null text adds no pair, which is why ordinal 9 is missing from the list below.
    e->addEnumStrValue(nullptr, 9);
    EXPECT_THAT(pairsOf(e.get()), ElementsAre(std::pair<std::string, std::int32_t>{"Red", 0},
                                              std::pair<std::string, std::int32_t>{"Blue", 2},
                                              std::pair<std::string, std::int32_t>{"Cyan", 2},
                                              std::pair<std::string, std::int32_t>{"Black", -5}));
    // With a duplicated ordinal the first pair wins: Blue at position 1, not Cyan at position 2.
    EXPECT_EQ(e->offsetOfEnumOrdinal(2), 1);
    EXPECT_EQ(e->offsetOfEnumStr("Cyan"), 2);
    EXPECT_FALSE(e->containsEnumOrdinal(1));
    // Removing Red shifts the others down, so position 0 is then Blue; Cyan and Black remain.
    e->deleteEnumStr("Red");
    e->deleteEnumPairAtPos(0);
    EXPECT_EQ(e->numEnumPairs(), 2);
    e->freeEnumPairs();
    EXPECT_EQ(e->numEnumPairs(), 0);
}

TEST_F(EnumTest, SortingMovesPairsNotChoices) {
    Owned<Enum> e(colours(2));
    // Argument 0 sorts ascending, to Blue, Green, Red. The choice is held as a position, so it
    // stays at 2 and now reads Red instead of Blue.
    e->sortEnumByStr(0);
    EXPECT_EQ(e->enumStrAt(0), std::string("Blue"));
    EXPECT_EQ(e->enumOrdinalAt(0), 2);
    EXPECT_STREQ(e->str(), "Red");
    // Argument 1 sorts descending, which puts ordinal 2 first.
    e->sortEnumByOrd(1);
    EXPECT_EQ(e->enumOrdinalAt(0), 2);
    e->addEnumStr("blue");
    // With case respected, capitals sort before small letters, so "blue" lands last, at position
    // 3.
    e->sortEnumByStrCaseSensistive(0, true);
    EXPECT_EQ(e->enumStrAt(0), std::string("Blue"));
    EXPECT_EQ(e->enumStrAt(3), std::string("blue"));
}

TEST_F(EnumTest, ConformingToAnotherEnumKeepsTheOrdinal) {
    // In the first case ordinal 1 exists in the new pairs and selects Green at position 0; keeping
    // the old position 1 would have given Verde. In the second no pair has ordinal 1, and the
    // choice falls back to the first pair, Uno.
    const struct {
        std::vector<std::pair<const char*, std::int32_t>> otherPairs;
        std::string choice;
    } cases[] = {{{{"Green", 1}, {"Verde", 7}}, "Green"}, {{{"Uno", 5}, {"Dos", 6}}, "Uno"}};
    for (const auto& c : cases) {
        Owned<Enum> e(colours());
        e->enumValue(1);
        Owned<Enum> other(Enum::new_());
        for (const auto& [text, ordinal] : c.otherPairs) other->addEnumStrValue(text, ordinal);
        e->conformTo(other.get());
        EXPECT_EQ(e->numEnumPairs(), static_cast<std::int16_t>(c.otherPairs.size()));
        EXPECT_EQ(e->str(), c.choice);
    }
    Owned<Enum> e(colours());
    Value text(textScalar("x"));
    EXPECT_EQ(raisedCode([&] { e->useEnumPairsFrom(text.get()); }), 999);
}

TEST_F(EnumTest, FunctionsSeeOrdinalsOrText) {
    Owned<Enum> e(colours(2));
    EXPECT_EQ(e->maxNumDims(), 0);
    EXPECT_STREQ(e->as(CString::classRecord())->str(), "Blue");
    // ORDINAL works on the number of the choice, while STRLEN below works on its text, "Blue",
    // hence 4.
    Value ordinal(Hal::applyTo(FuncCode::ORDINAL, e.get()));
    EXPECT_THAT(longs(ordinal.get()), ElementsAre(2));
    Value length(Hal::applyTo(FuncCode::STRLEN, e.get()));
    EXPECT_THAT(longs(length.get()), ElementsAre(4));
    Owned<Enum> copy(static_cast<Enum*>(e->copy()));
    // The copy has its own pair list, so renaming its first pair leaves Red in the original.
    copy->replaceEnumStrAt("Rouge", 0);
    EXPECT_EQ(e->enumStrAt(0), std::string("Red"));
    EXPECT_STREQ(copy->str(), "Blue");
}

TEST_F(EnumTest, OperatorsSeeTheText) {
    Container* e = colours(2);
    Value bang(textScalar("!"));
    Value sum(Hal::executeWith(ExprOp::ADD, e, bang.get()));
    EXPECT_EQ(sum->class_(), CString::classRecord());
    EXPECT_THAT(textsOf(sum.get()), ElementsAre("Blue!"));
    Value names(textArray({"Red", "Blue"}));
    // Comparing the two-element array with the enum gives one 0, not a result per element.
    Value which(Hal::executeWith(ExprOp::EQ, names.get(), e));
    EXPECT_THAT(longs(which.get()), ElementsAre(0));
    Value blue(textScalar("Blue"));
    Value same(Hal::executeWith(ExprOp::EQ, e, blue.get()));
    EXPECT_THAT(longs(same.get()), ElementsAre(1));
    e->free();
}

TEST_F(EnumTest, InitFromTextAndFromEnums) {
    Owned<Enum> e(colours());
    // The temporary Value lives until the end of the full expression, so the pointer from get()
    // stays valid during the call.
    e->initWith(Value(textScalar("Blue")).get());
    EXPECT_STREQ(e->str(), "Blue");
    EXPECT_EQ(raised([&] { e->initWith(Value(textScalar("Pink")).get()); }).code, 405);
    Owned<Enum> other(colours(1));
    e->initWith(other.get());
    EXPECT_STREQ(e->str(), "Green");
    Owned<Enum> small(Enum::new_());
    small->addEnumStr("Only");
    // The enum source is matched by ordinal: Green has 1, but small holds only ordinal 0, so 403
    // is raised. A long is refused with 402, even though it carries a number.
    Raised r = raised([&] { small->initWith(other.get()); });
    EXPECT_EQ(r.code, 403);
    EXPECT_THAT(r.message, HasSubstr("Ordinal value for enum"));
    EXPECT_EQ(raised([&] { small->initWith(Value(longScalar(1)).get()); }).code, 402);
}

TEST_F(EnumTest, CopyingFromText) {
    Owned<Enum> e(colours());
    Value green(textScalar("Green"));
    e->copyDataFromCString(green.get());
    EXPECT_STREQ(e->str(), "Green");
    Owned<Enum> other(colours());
    // Both sources raise the same code, so the message is what tells a null source from one of the
    // wrong type.
    const struct {
        Container* source;
        const char* message;
    } cases[] = {{nullptr, "'other' is undefined"}, {other.get(), "non-Text data"}};
    for (const auto& c : cases) {
        Raised r = raised([&] { e->copyDataFromCString(c.source); });
        EXPECT_EQ(r.code, 999);
        EXPECT_THAT(r.message, HasSubstr(c.message));
    }
}

TEST_F(EnumTest, TypeAheadAndRandomChoices) {
    Owned<Enum> e(colours());
    EXPECT_EQ(e->indexOfStrStartingWith("gr", 0, 2), 1);
    // The search ignores case and wraps round: starting at position 1 it still reaches Red at 0.
    EXPECT_EQ(e->indexOfStrStartingWith("R", 1, 1), 0);
    EXPECT_EQ(e->indexOfStrStartingWith("x", -3, 1), -1);
    for (int k = 0; k < 50; ++k) {
        // The upper bound 9 is cut to the last pair and 1 is the lower bound, leaving Green or
        // Blue. The draws are random, so the check is repeated.
        e->randomizeHighValue(9, 1);
        EXPECT_TRUE(e->enumValue() == 1 || e->enumValue() == 2) << e->enumValue();
    }
    // 40000 does not fit in 16 bits, whose signed maximum is 32767, and raises instead of being
    // cut down.
    EXPECT_EQ(raisedCode([&] { e->randomizeHighValue(0, 40000); }), 403);
}

}  // namespace
}  // namespace qel
