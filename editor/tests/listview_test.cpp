#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editor/listview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/enum.h"

namespace qel {

// Counts what the list tells its owner.
class ListOwner : public Object {
    QEL_CLASS(ListOwner, Object)
public:
    void moved() { ++changes; }
    void chosen() { ++choices; }
    int changes = 0, choices = 0;
};

QEL_DEFINE_CLASS(ListOwner, nullptr, QEL_METHOD("moved", &ListOwner::moved), QEL_METHOD("chosen", &ListOwner::chosen));

namespace {

class ListViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        owner = ListOwner::new_();
        list = ListView::new_();
        lines = StrArray::new_();
        for (const char* l : {"alpha", "beta", "abacus", "gamma", "abbot"}) lines->addStr(l);
        list->privateModel(lines);
        list->changeAction(Block::new_()->receiverSelector(owner, "moved"));
        list->selectedAction(Block::new_()->receiverSelector(owner, "chosen"));
        list->outsideOrigin({10, 10});
        list->outsideExtent({150, 120});
        list->attachTo(driver);
        driver->setFocus(list);
    }
    void TearDown() override {
        driver->setFocus(nullptr);
        list->free();
        owner->free();
        WidgetTest::TearDown();
    }
    void key(const char* text) {
        type(text);
        dispatchNext();
    }
    void special(int vk, int modifiers = 0) {
        press(vk, modifiers);
        dispatchNext();
    }
    ListOwner* owner = nullptr;
    ListView* list = nullptr;
    StrArray* lines = nullptr;
};

// A new model highlights its first line.
TEST_F(ListViewTest, KeysMoveTheHighlightWithinTheLines) {
    EXPECT_EQ(list->highlightedLine(), 0);
    std::vector<int> seen;
    const auto note = [&] { seen.push_back(list->highlightedLine()); };
    special(vkDown), note();
    special(vkDown), note();
    special(vkUp), note();
    special(vkUp), note();
    special(vkEnd), note();
    special(vkDown), note();
    key("\x10"), note();
    special(vkHome), note();
    key("\x0e"), note();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 0, 4, 4, 3, 0, 1}));
}

TEST_F(ListViewTest, HighlightingTheSameLineRunsTheChangeActionAgainAndMinusOneNone) {
    list->highlight(2);
    list->highlight(2);
    EXPECT_EQ(owner->changes, 2);
    list->highlight(-1);
    EXPECT_EQ(owner->changes, 2);
    EXPECT_EQ(list->highlightedLine(), -1);
}

// "a" finds alpha; "ab" within three seconds finds abacus; after a pause "a" starts
// again at the first line.
TEST_F(ListViewTest, TypedPrefixesSearchTheLinesUntilAPause) {
    list->kbdFindEnabled(true);
    key("a");
    EXPECT_EQ(list->highlightedLine(), 0);
    pump.now += 1;
    key("b");
    EXPECT_EQ(list->highlightedLine(), 2);
    key("b");
    EXPECT_EQ(list->highlightedLine(), 4);
    pump.now += 4;
    key("g");
    EXPECT_EQ(list->highlightedLine(), 3);
}

TEST_F(ListViewTest, SpaceTogglesInAMultiSelectionAndChoosesOtherwise) {
    list->highlight(1);
    key(" ");
    EXPECT_EQ(owner->choices, 1);
    list->enableMultiSelection();
    key(" ");
    EXPECT_EQ(owner->choices, 1);
    EXPECT_EQ(list->indicesSelected(), std::vector<int>{1});
    list->select(3);
    EXPECT_EQ(list->stringsSelected(), (std::vector<std::string>{"beta", "gamma"}));
    list->deSelect(3);
    key(" ");
    EXPECT_TRUE(list->indicesSelected().empty());
    EXPECT_TRUE(list->stringsSelected().empty());
}

// An Enum lists its pairs; its value change centres the list on its current pair without
// telling the owner, and moving the highlight chooses the pair before the owner hears.
TEST_F(ListViewTest, AnEnumModelListsItsPairsAndFollowsTheHighlight) {
    Owned<Enum> level(Enum::new_());
    level->addEnumStrValue("Off", 0)->addEnumStrValue("Low", 5)->addEnumStrValue("High", 9);
    level->enumValue(5);
    list->modelIsEnum(true)->model(level.get());
    EXPECT_EQ(list->modelSize(), 3);
    EXPECT_EQ(list->defaultNumLines(), 3);
    EXPECT_EQ(list->highlightedLine(), 1);
    EXPECT_STREQ(list->formattedStrAt(2), "High");
    const int before = owner->changes;
    level->enumValue(9);
    level->changed(Change::value);
    EXPECT_EQ(list->highlightedLine(), 2);
    EXPECT_EQ(owner->changes, before);
    special(vkUp);
    EXPECT_EQ(list->highlightedLine(), 1);
    EXPECT_EQ(level->enumValue(), 5);
    EXPECT_EQ(owner->changes, before + 1);
    list->kbdFindEnabled(true);
    key("O");
    EXPECT_EQ(level->enumValue(), 0);
    list->model(nullptr);
}

// Each line shows the picture its owner chose in front of its text; a copy has pictures
// of its own.
TEST_F(ListViewTest, LinesShowTheirPictureInFrontOfTheText) {
    EXPECT_EQ(list->addImageNamed("run_intBmp"), 0);  // 16 x 15
    EXPECT_EQ(list->addImageNamed("stop_intBmp"), 1);
    list->enableImages();
    ASSERT_EQ(list->images().size(), 5u);
    list->images()[1] = 1;
    const PackedPoint image = list->imageOriginAt(1);
    EXPECT_EQ(list->positionOf(*driver, 1).x(), image.x() + 17);
    const auto drawn = [&] {
        driver->takeLog();
        list->display();
        std::vector<std::string> images;
        for (const std::string& line : driver->takeLog())
            if (line.rfind("image", 0) == 0) images.push_back(line);
        return images;
    };
    const std::vector<std::string> shown = drawn();
    EXPECT_EQ(shown.size(), 5u);
    const std::string at = " at " + RecordingDriver::text(image) + "+16,15";
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [&](const std::string& l) { return l.find(at) != std::string::npos; }), 1);
    auto* twin = static_cast<ListView*>(list->copy());
    EXPECT_EQ(twin->images(), list->images());
    twin->free();
    list->disableImages();
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ListViewTest, AnEmptyListIgnoresHighlightAndSearch) {
    list->clear();
    list->highlight(0);
    EXPECT_EQ(list->highlightedLine(), -1);
    EXPECT_EQ(list->lineIndexFromKeyboardSearch('a'), -1);
}

TEST_F(ListViewTest, AnInsertedLineAboveMovesTheHighlightWithItsLine) {
    list->highlight(2);
    lines->changedAt(Change::lineInserted, 1);
    EXPECT_EQ(list->highlightedLine(), 3);
    lines->changedAt(Change::lineRemoved, 0);
    EXPECT_EQ(list->highlightedLine(), 2);
}

// Marks stay on their lines when lines come and go, and a line added later can be marked.
TEST_F(ListViewTest, MarksFollowTheLinesTheyMark) {
    list->enableMultiSelection();
    list->select(1);
    list->select(3);
    lines->changedAt(Change::lineInserted, 0);
    EXPECT_EQ(list->indicesSelected(), (std::vector<int>{2, 4}));
    lines->changedAt(Change::lineRemoved, 2);
    EXPECT_EQ(list->indicesSelected(), (std::vector<int>{3}));
    lines->addStr("last");
    list->select(5);
    EXPECT_EQ(list->indicesSelected(), (std::vector<int>{3, 5}));
}

// The check box stands outside the highlight, on the list's own background: the mark of
// the line under the cursor is drawn as every other line's is, so it stays visible.
TEST_F(ListViewTest, TheHighlightedLinesCheckMarkShowsLikeTheOthers) {
    list->useCheckMarkHighlight();
    list->enableMultiSelection();
    list->select(1);
    list->select(3);
    list->highlight(1);
    driver->takeLog();
    list->display();
    // The marks are drawn as strokes one pixel thick; the focus frame's are thicker.
    std::set<std::string> colours;
    int strokes = 0;
    for (const std::string& line : driver->takeLog())
        if (line.rfind("line ", 0) == 0 && line.find(" t1 ") != std::string::npos) {
            colours.insert(line.substr(line.find(" c") + 1, line.find(" t1 ") - line.find(" c") - 1));
            ++strokes;
        }
    EXPECT_EQ(strokes, 12);
    EXPECT_EQ(colours.size(), 1u);
}

TEST_F(ListViewTest, CheckMarksMakeLinesTwoPixelsLowerAndTheTextOneHigher) {
    const int plain = list->lineHeight();
    list->useCheckMarkHighlight();
    EXPECT_EQ(list->lineHeight(), plain - 2);
    EXPECT_EQ(list->leftMargin(), 1);
}

}  // namespace
}  // namespace qel
