/*
 * Drives an editable field as a user would, with keys, clicks and drags, and checks its edit text,
 * caret, clipboard, drawing and stored value. makeField gives the field a value and places it
 * ready for typing: a scalar starts with its text selected, an array with the caret before its
 * first element. Typing changes an edit text held by the field, and losing the focus stores it in
 * the value, so tests call setFocus(nullptr) before they read the value back. Loops that make a
 * field per case free it and clear the fixture's pointer before the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/homofield.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/dispdriver.h"
#include "values/tests/valuetesting.h"

namespace qel {

// A field whose texts are formulas: an emptied element holds 0.
class EvaluatingField : public HomoField {
    QEL_CLASS(EvaluatingField, HomoField)
public:
    bool acceptWillEvaluate() const override { return true; }
};

QEL_DEFINE_CLASS(EvaluatingField, nullptr);

namespace {

using Texts = std::vector<std::string>;

// The recording driver's text is 8 pixels a byte; the field's text starts at x 12 and
// its first line at y 12, 13 pixels high.
constexpr int textLeft = 12, lineY = 16, lineHeightPx = 13;
// Gives a point at the left edge of a character and 4 pixels below the top of its line. at(1, 2)
// is x 12 + 16 = 28 and y 16 + 13 = 29, inside the second line, which covers y 25 to 37.
PackedPoint at(int element, int character) { return {textLeft + 8 * character, lineY + lineHeightPx * element}; }

class HomoFieldTest : public FieldTest {
protected:
    HomoField* makeField(Container* value, PackedPoint extent = {200, 20}) {
        field = HomoField::new_();
        field->privateModel(value);
        place(field, {10, 10}, extent);
        return field;
    }
    Container* value() const { return static_cast<Container*>(field->model()); }
    HomoField* field = nullptr;
};

const FieldKey left{nullptr, vkLeft}, right{nullptr, vkRight}, homofieldHome{nullptr, vkHome}, end{nullptr, vkEnd},
    homofieldUp{nullptr, vkUp}, homofieldDown{nullptr, vkDown}, tab{"\t"}, del{nullptr, vkDelete};

// Tabbing into a scalar field selects its text, so the first typed key replaces it.
TEST_F(HomoFieldTest, KeysEditAScalarAsTheTableSays) {
    struct Case {
        const char* name;
        const char* before;
        std::vector<Key> keys;
        const char* after;
        int caret;
    };
    // The caret starts after the selected text and is counted in bytes. In the Left case it goes
    // from 3 to 2, X is put in there, and it ends at 3. In the two-byte case it goes from 5 to 3
    // to 2, and Backspace takes both bytes of the first character, leaving 0.
    const std::vector<Case> cases = {
        {"typing replaces the selected text", "abc", {{"xy"}}, "xy", 2},
        {"Left drops the selection", "abc", {left, {"X"}}, "abXc", 3},
        {"Home and End", "abc", {homofieldHome, {"1"}, end, {"2"}}, "1abc2", 5},
        {"Control+A, then Right", "abc", {{"\x01"}, right, {"X"}}, "aXbc", 2},
        {"Backspace removes the selection", "abc", {{"\b"}}, "", 0},
        {"Backspace and DEL", "abc", {left, {"\b\x7f"}}, "a", 1},
        {"Control+K kills to the end", "abcd", {homofieldHome, right, {"\x0b"}}, "a", 1},
        {"Control+E then Control+B", "abc", {homofieldHome, {"\x05\x02Z"}}, "abZc", 3},
        {"Delete removes the selection", "abc", {del}, "", 0},
        {"a two-byte character moves as one", "\xc3\xa9t\xc3\xa9", {left, left, {"\b"}}, "t\xc3\xa9", 0},
    };
    for (const Case& c : cases) {
        makeField(textScalar(c.before));
        feed(c.keys);
        EXPECT_EQ(field->editText(), c.after) << c.name;
        EXPECT_EQ(field->currentEditChar(), c.caret) << c.name;
        // Text and caret are read while the edit is open; losing the focus then stores the text in
        // the value.
        driver->setFocus(nullptr);
        EXPECT_STREQ(value()->str(), c.after) << c.name;
        field->free();
        // The field is gone, so the fixture's pointer to it is cleared before anything can use it.
        placed = nullptr;
    }
}

TEST_F(HomoFieldTest, ReplaceModeOverwritesInTheMiddleAndAppendsAtTheEnd) {
    makeField(textScalar("abcd"));
    feed({homofieldHome, right});
    field->replaceMode();
    // With the caret at 1, X and Y take the places of b and c, and d stays.
    feed({{"XY"}});
    EXPECT_EQ(field->editText(), "aXYd");
    // At the end there is nothing to overwrite, so the text grows.
    feed({end, {"ZZ"}});
    EXPECT_EQ(field->editText(), "aXYdZZ");
}

TEST_F(HomoFieldTest, AScalarFieldLeavesTabEnterAndVerticalArrowsToTheDialog) {
    makeField(textScalar("abc"));
    // keyTo tells whether the field took the key; false leaves it to the dialog.
    for (const Key& k : {Key{"\t"}, Key{"\r"}, homofieldUp, homofieldDown, tab})
        EXPECT_FALSE(keyTo(field, k)) << (k.text ? k.text : "special");
    EXPECT_TRUE(keyTo(field, {"x"}));
    // Escape drops the x typed above, so the value is still abc, and it too is left to the dialog.
    EXPECT_FALSE(keyTo(field, {"\x1b"}));
    EXPECT_FALSE(field->editingActive());
    driver->setFocus(nullptr);
    EXPECT_STREQ(value()->str(), "abc");
}

// Nothing changed since the focus came: nothing is stored and nobody is told.
TEST_F(HomoFieldTest, AcceptingStoresAndTellsOnlyAfterAChange) {
    makeField(realScalar(2.5));
    value()->addDependent(fieldOwner);
    field->dependentMessage(fieldOwner, "edited::");
    // The focus goes with no key typed, which must neither store nor send anything.
    driver->setFocus(nullptr);
    EXPECT_TRUE(fieldOwner->editedElements.empty());
    EXPECT_TRUE(fieldOwner->aspects.empty());
    driver->setFocus(field);
    // The focus selected the old text, so 7 replaces 2.5 instead of joining it.
    feed({{"7"}});
    driver->setFocus(nullptr);
    EXPECT_EQ(value()->realValue(), 7.0);
    EXPECT_EQ(fieldOwner->editedElements, std::vector<int>{0});
    EXPECT_EQ(fieldOwner->aspects, std::vector<int>{15});
    value()->removeDependent(fieldOwner);
}

// In a modal dialog the refused text stays for correcting; elsewhere the edit ends and
// the value shows again.
TEST_F(HomoFieldTest, ARefusedTextIsReportedAndTheValueKept) {
    for (const bool modal : {false, true}) {
        reporter.reports.clear();
        makeField(realScalar(2.5));
        // This has to be set before the focus goes, because the text is refused at that moment.
        if (modal) driver->setModalBehavior();
        feed({{"abc"}});
        driver->setFocus(nullptr);
        ASSERT_EQ(reporter.reports.size(), 1u) << modal;
        EXPECT_EQ(reporter.reports[0].substr(0, 4), "640 ") << reporter.reports[0];
        EXPECT_EQ(value()->realValue(), 2.5);
        EXPECT_EQ(driver->getFocus() == field, modal);
        EXPECT_EQ(field->editingActive(), modal);
        EXPECT_EQ(field->strAt(0), modal ? "abc" : "2.5");
        EXPECT_EQ(field->isModified(), true);
        // Modal behaviour ends first, so that the next focus change can close the edit instead of
        // holding it open again. The field can then be freed.
        if (modal) driver->clearModalBehavior();
        driver->setFocus(nullptr);
        field->free();
        placed = nullptr;
        errClear();
    }
}

TEST_F(HomoFieldTest, IndexLabelsPrefixEachElementAndHoldTheCaretOff) {
    makeField(textArray({"a", "bb"}), {200, 60});
    driver->setFocus(nullptr);
    // Labels count from 0 and take six characters, as in "0001: " for the second element.
    field->enableIndexing();
    EXPECT_STREQ(field->formattedStrAt(1), "0001: bb");
    EXPECT_EQ(raisedCode([&] { field->formattedStrAt(2); }), 431);
    errClear();
    driver->setFocus(field);
    feed({homofieldHome, left, {"\b"}});
    // Home stops at 6, just after the label. Left and Backspace can't get past that point, and the
    // edit text leaves the label out.
    EXPECT_EQ(field->currentEditChar(), 6);
    EXPECT_EQ(field->editText(), "a");
    field->fieldWidth(10);
    // The 10 characters asked for are the text's alone; the label adds 6, giving 16.
    EXPECT_EQ(field->defaultWidth(), 16 * field->charWidth());

    HomoField* scalar = HomoField::new_();
    scalar->privateModel(textScalar("s"));
    const Raised r = raised([&] { scalar->enableIndexing(); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, ::testing::HasSubstr("indexing not allowed on scalar field"));
    EXPECT_FALSE(scalar->isIndexed());
    scalar->free();
    errClear();
}

TEST_F(HomoFieldTest, KeysMoveThroughAnArrayAsTheTableSays) {
    struct Case {
        const char* name;
        Texts before;
        std::vector<Key> keys;
        Texts after;
        bool multiLine = false;
    };
    // Nothing is selected at the start, so x typed into "a" gives "xa". In the Down and Up case,
    // Right puts the caret at 1, Down keeps it there, and 1 gives "d1e" with the caret at 2; Up
    // keeps 2, so 2 gives "ab2c". In the multi-line cases the bar marks where the caret stands
    // after a join or split.
    const std::vector<Case> cases = {
        {"Enter stores and moves on", {"a", "b"}, {{"x\ry"}}, {"xa", "yb"}},
        {"Tab on the last element adds one", {"a", "b"}, {tab, tab, {"c"}}, {"a", "b", "c"}},
        {"Down and Up keep the column", {"abc", "de"}, {right, homofieldDown, {"1"}, homofieldUp, {"2"}}, {"ab2c", "d1e"}},
        {"Control+O splits at the caret", {"abcd", "e"}, {right, right, {"\x0f"}}, {"ab", "cd", "e"}},
        {"Delete on an empty element removes it", {"a", "", "c"}, {homofieldDown, del}, {"a", "c"}},
        {"Control+N and Control+P", {"a", "b", "c"}, {{"\x0e\x0e\x10!"}}, {"a", "!b", "c"}},
        {"Backspace at a line start joins it on", {"ab", "cd"}, {homofieldDown, homofieldHome, {"\b|"}}, {"ab|cd"}, true},
        {"DEL at a line end joins the next on", {"ab", "cd"}, {end, {"\x7f|"}}, {"ab|cd"}, true},
        {"Enter splits a multi-line element", {"abcd"}, {right, right, {"\r|"}}, {"ab", "|cd"}, true},
    };
    for (const Case& c : cases) {
        // The array starts with one element and is grown to the case's size before the texts are
        // stored by index.
        Container* texts = textArray({""});
        texts->curNumElements(std::int32_t(c.before.size()));
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            const std::int32_t idx[] = {std::int32_t(i)};
            texts->strAt(c.before[i].c_str(), idx);
        }
        makeField(texts, {200, 80});
        if (c.multiLine) {
            // The focus is taken away and given back around the change, so the edit under test
            // begins in multi-line mode.
            driver->setFocus(nullptr);
            field->multiLine(true);
            driver->setFocus(field);
        }
        feed(c.keys);
        driver->setFocus(nullptr);
        EXPECT_EQ(textsOf(value()), c.after) << c.name;
        field->free();
        placed = nullptr;
    }
}

// The added element is edited empty; Tab on it again leaves the field with its zero.
TEST_F(HomoFieldTest, TabOnANewEmptyLastElementLeavesTheField) {
    makeField(realArray({1, 2}), {200, 80});
    EXPECT_TRUE(keyTo(field, tab));
    // The first Tab went to element 1, the last; this one adds element 2.
    EXPECT_TRUE(keyTo(field, tab));
    EXPECT_EQ(field->currentElement(), 2);
    EXPECT_EQ(field->editText(), "");
    EXPECT_FALSE(keyTo(field, tab));
    // The new element was shown empty, but the value holds 0 for it.
    EXPECT_EQ(reals(value()), (std::vector<double>{1, 2, 0}));
}

TEST_F(HomoFieldTest, AClickBelowTheLastLineAddsAnElementAndOpensIt) {
    makeField(textArray({"a", "b"}), {200, 80});
    // The two lines end at y 38 and this click is at y 68. The new element is still number 2, the
    // next free one, not 4.
    click(at(4, 1));
    feed({{"c"}});
    EXPECT_EQ(field->currentElement(), 2);
    driver->setFocus(nullptr);
    EXPECT_EQ(textsOf(value()), (Texts{"a", "b", "c"}));
}

// The selected bytes are drawn on the highlight colour, the rest on the background.
TEST_F(HomoFieldTest, TheSelectionIsDrawnHighlighted) {
    makeField(textScalar("hello world"));
    drag(at(0, 6), at(0, 11));
    // Cleared after the drag, so that just the repaint below is searched.
    driver->log.clear();
    field->repaintEditLine();
    // "world" is bytes 6 to 11, so its highlight starts at x 12 + 48 = 60 and is 5 * 8 = 40 wide.
    const std::string fill = "fill c" + std::to_string(SimpleText::defHighlightBgColor()) + " " +
                             std::to_string(textLeft + 48) + "," + std::to_string(lineY - 4) + "+40,13";
    EXPECT_NE(std::find(driver->log.begin(), driver->log.end(), fill + " r3"), driver->log.end()) << fill;
    bool wrote = false;
    for (const std::string& line : driver->log) wrote |= line.rfind("text 'world' ", 0) == 0;
    EXPECT_TRUE(wrote);
}

TEST_F(HomoFieldTest, CopyCutAndPasteGoThroughTheClipboard) {
    makeField(textScalar("hello world"));
    // The whole text is still selected from gaining the focus, so Control+C copies all of it.
    feed({{"\x03"}});
    EXPECT_EQ(clip->clipboard, "hello world");
    drag(at(0, 0), at(0, 5));
    EXPECT_TRUE(field->hasSelection());
    feed({{"\x18"}});
    EXPECT_EQ(clip->clipboard, "hello");
    EXPECT_EQ(field->editText(), " world");
    feed({end, {"\x16"}});
    EXPECT_EQ(field->editText(), " worldhello");
    // The caret was at 6, after " world", and moves past the five pasted bytes to 11.
    EXPECT_EQ(field->currentEditChar(), 11);
}

TEST_F(HomoFieldTest, PastingTwoLinesSplitsTheElementAroundThem) {
    makeField(textArray({"xy", "z"}), {200, 80});
    clip->clipboard = "a\r\nb";
    // The caret is between x and y. The first pasted line joins what is before it, giving "xa",
    // and the last joins what is after it, giving "by".
    feed({right, {"\x16"}});
    driver->setFocus(nullptr);
    EXPECT_EQ(textsOf(value()), (Texts{"xa", "by", "z"}));
}

TEST_F(HomoFieldTest, SelectionsAcrossElementsCopyWithLineBreaksAndCutJoins) {
    makeField(textArray({"abc", "def", "gh"}), {200, 80});
    drag(at(0, 1), at(1, 2));
    feed({{"\x03"}});
    EXPECT_EQ(clip->clipboard, "bc\r\nde");
    // Copying left the texts alone, so this drag works on the same three elements.
    drag(at(0, 1), at(2, 1));
    feed({{"\x18"}});
    EXPECT_EQ(clip->clipboard, "bc\r\ndef\r\ng");
    driver->setFocus(nullptr);
    // What is left before the cut, "a", and after it, "h", become one element.
    EXPECT_EQ(textsOf(value()), (Texts{"ah"}));
}

TEST_F(HomoFieldTest, CuttingEveryElementOfAnEvaluatingFieldLeavesOneZero) {
    // makeField builds a plain HomoField, so this one is put together by hand.
    field = EvaluatingField::new_();
    field->privateModel(realArray({1, 2, 3}));
    place(field, {10, 10}, {200, 80});
    // From before the first element to after the single digit of the third, so no text is left
    // outside the selection.
    drag(at(0, 0), at(2, 1));
    feed({{"\x18"}});
    EXPECT_EQ(clip->clipboard, "1\r\n2\r\n3");
    driver->setFocus(nullptr);
    EXPECT_EQ(reals(value()), std::vector<double>{0});
}

TEST_F(HomoFieldTest, ADoubleClickSelectsTheWholeText) {
    makeField(textScalar("one two"));
    // Home drops the selection made on gaining the focus, so the one found below comes from the
    // double click.
    feed({homofieldHome});
    send(InputMessage::leftButtonDoubleClick, {.point = at(0, 2)});
    send(InputMessage::leftButtonUp, {.point = at(0, 2)});
    feed({});
    EXPECT_TRUE(field->hasSelection());
    EXPECT_EQ(field->getSelectedText(), "one two");
}

TEST_F(HomoFieldTest, ACopyHasNoEditOfItsOwn) {
    makeField(textScalar("abc"));
    // An edit is left open in the original, so there is one that the copy could wrongly take over.
    feed({{"x"}});
    auto* twin = static_cast<HomoField*>(field->copy());
    EXPECT_FALSE(twin->editingActive());
    EXPECT_EQ(twin->editText(), "");
    EXPECT_EQ(twin->dependent(), nullptr);
    twin->free();
}

}  // namespace
}  // namespace qel
