/*
 * Feeds typed text and keys through the event queue to an editor that holds the focus, then
 * compares its lines and cursor with what each case expects. One view is attached to the recording
 * driver; start fills its model and places the cursor, and feed queues keys and dispatches until
 * none is left. The remaining tests call the view directly for tab stops, pointer positions, file
 * insertion, saving and the block cursor. Columns count bytes, so a two-byte character spans two
 * of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/editmodel.h"
#include "runtime/memstream.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/editview.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using Lines = std::vector<std::string>;

// An editor with the focus, fed keys as the window procedure queues them. The
// recording driver's text is 8 pixels a byte and 13 high.
class EditViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        view = EditView::new_();
        view->outsideOrigin({10, 10});
        view->outsideExtent({300, 200});
        view->attachTo(driver);
        driver->setFocus(view);
    }
    void TearDown() override {
        // The focus goes first, so that the driver does not keep a pointer to a freed view.
        driver->setFocus(nullptr);
        view->free();
        WidgetTest::TearDown();
    }
    // Appends to whatever the model already holds, so a test that reuses the view must clear it
    // first. The column is a byte offset.
    void start(const Lines& lines, int line, int column) {
        for (const std::string& l : lines) view->editModel()->addStr(l.c_str());
        view->point(line, column);
    }
    // A typed text, or else a key with its modifiers.
    struct Key {
        const char* text;
        int virtualKey = 0;
        int modifiers = 0;
    };
    // All keys are queued before the first is dispatched, and the queue is then drained, so the
    // last key has had its effect on return. A null text selects the virtual key and its
    // modifiers.
    void feed(const std::vector<Key>& keys) {
        for (const Key& k : keys) k.text ? type(k.text) : press(k.virtualKey, k.modifiers);
        while (pendingEventCount() > 0) dispatchNext();
    }
    Lines lines() {
        Lines out;
        for (int i = 0; i < view->editModel()->size(); ++i) out.emplace_back(view->editModel()->strAt(i));
        return out;
    }
    std::pair<int, int> cursor() const { return {view->cursorLine(), view->cursorColumn()}; }

    EditView* view = nullptr;
};

TEST_F(EditViewTest, KeysEditAndMoveAsTheTableSays) {
    struct Case {
        const char* name;
        Lines before;
        std::pair<int, int> at;
        std::vector<Key> keys;
        Lines after;
        std::pair<int, int> cursor;
    };
    const Key left{nullptr, vkLeft}, right{nullptr, vkRight}, up{nullptr, vkUp}, down{nullptr, vkDown};
    // In the case that deletes a two-byte character the cursor steps from byte 4 to 3 to 1, and
    // one DEL then removes both bytes. In the clamping case column 3 becomes 1 on the shorter
    // line, and the second Down changes nothing.
    const std::vector<Case> cases = {
        {"typing and Return", {}, {0, 0}, {{"a"}, {"b"}, {"\r"}, {"c"}}, {"ab", "c"}, {1, 1}},
        {"Return splits a line", {"hello"}, {0, 2}, {{"\r"}}, {"he", "llo"}, {1, 0}},
        {"Backspace at a line start joins", {"ab", "cd"}, {1, 0}, {{"\b"}}, {"abcd"}, {0, 2}},
        {"Control+K kills to the end", {"hello"}, {0, 2}, {{"\x0b"}}, {"he"}, {0, 2}},
        {"Control+D and DEL delete forward", {"abc"}, {0, 0}, {{"\x04"}, {"\x7f"}}, {"c"}, {0, 0}},
        {"Delete key", {"abc"}, {0, 1}, {{nullptr, vkDelete}}, {"ac"}, {0, 1}},
        {"Control+O opens a line", {"ab"}, {0, 1}, {{"\x0f"}}, {"a", "b"}, {0, 1}},
        {"Control+A and Control+E", {"abc"}, {0, 1}, {{"\x05"}, {"x"}, {"\x01"}, {"y"}}, {"yabcx"}, {0, 1}},
        {"Control+B and Control+F", {"abc"}, {0, 1}, {{"\x06"}, {"\x06"}, {"\x02"}, {"!"}}, {"ab!c"}, {0, 3}},
        {"Left crosses to the previous line end", {"ab", "cd"}, {1, 0}, {left}, {"ab", "cd"}, {0, 2}},
        {"Right crosses to the next line", {"ab", "cd"}, {0, 2}, {right}, {"ab", "cd"}, {1, 0}},
        {"Up on the first line goes to its start", {"ab", "cd"}, {0, 1}, {up}, {"ab", "cd"}, {0, 0}},
        {"Down past the last line clamps", {"abcd", "x"}, {0, 3}, {down, down}, {"abcd", "x"}, {1, 1}},
        {"End", {"abc"}, {0, 1}, {{nullptr, vkEnd}}, {"abc"}, {0, 3}},
        {"Shift+Left goes to the line start", {"abc"}, {0, 2}, {{nullptr, vkLeft, modifierShift}}, {"abc"}, {0, 0}},
        {"Insert changes nothing", {"abc"}, {0, 1}, {{nullptr, vkInsert}}, {"abc"}, {0, 1}},
        {"a two-byte character is one", {"a\xc3\xa9z"}, {0, 4}, {left, left, {"\x7f"}}, {"az"}, {0, 1}},
        {"a two-byte character typed", {"az"}, {0, 1}, {{"\xc3\xa9"}}, {"a\xc3\xa9z"}, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One view serves all the cases, so the text of the case before has to go.
        view->clearAllText();
        start(c.before, c.at.first, c.at.second);
        feed(c.keys);
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(cursor(), c.cursor);
    }
}

TEST_F(EditViewTest, AKeyWithoutTheFocusIsLeftToTheContainer) {
    start({"ab"}, 0, 0);
    driver->setFocus(nullptr);
    // The event is filled in by hand and the method called directly, because a queued key would be
    // routed by the focus.
    currentEvent.keyTextLength = 1;
    currentEvent.keyText[0] = 'x';
    EXPECT_FALSE(view->keyboardEvent());
    EXPECT_EQ(lines(), Lines{"ab"});
}

// Columns are pixels of the client area from the text's left edge.
TEST_F(EditViewTest, ATabReachesTheNextStopOfFourAverageCharacters) {
    start({"\tx", "ab\tx"}, 0, 0);
    EXPECT_EQ(view->tabWidth(), 32);
    EXPECT_EQ(view->positionOfChar(0, 1).x(), 32);
    // The tab starts at 16, after "ab", and fills only up to the stop at 32, so x stands in the
    // same place on both lines.
    EXPECT_EQ(view->positionOfChar(1, 3).x(), 32);
    // Four characters end exactly on the stop at 32, so the tab takes a full width and reaches 64.
    EXPECT_EQ(view->widthOfStringLength("abcd\tx", 5), 64);
}

TEST_F(EditViewTest, ClicksPutTheCursorOnTheCharacterUnderThePointer) {
    start({"abc", "de"}, 0, 0);
    const PackedPoint o = view->origin();
    view->moveCursorTo(o + PackedPoint(200, 2));
    EXPECT_EQ(cursor(), std::make_pair(0, 3));
    view->moveCursorTo(o + PackedPoint(12, 15));
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    view->moveCursorTo(o + PackedPoint(5, 100));
    EXPECT_EQ(cursor(), std::make_pair(2, 0));
}

TEST_F(EditViewTest, InsertingAMissingFileRaises700WithItsPath) {
    const Raised r = raised([&] { view->insertTextFrom("/nonexistent/notes.txt"); });
    EXPECT_EQ(r.code, 700);
    EXPECT_NE(r.message.find("/nonexistent/notes.txt"), std::string::npos) << r.message;
}

// The lines are saved, an empty one too, inside the block the caller opened; reading
// them back through the view is refused.
TEST_F(EditViewTest, TheLinesAreSavedAfterTheViewsKeysButNotReadBack) {
    start({"first line", "", "(last)"}, 0, 0);
    MemStream* out = MemStream::new_();
    out->atPutName(0, "text");
    view->saveToLevel(out, 1);
    out->close();
    // A std::string cannot be built from a null buffer, and the text is taken before the stream is
    // freed.
    const std::string text = out->readBuffer() ? out->readBuffer() : "";
    out->free();
    // Each line follows one space and is otherwise written as it stands; the parentheses of the
    // last are not escaped.
    EXPECT_EQ(text, "(text (geometry 10 10 300 200)\n first line\n \n (last)\n )\n");
    std::vector<char> buffer{'(', 'x', ')', '\0'};
    MemStream* in = MemStream::new_()->readFromSharedMemory(buffer.data());
    EXPECT_EQ(raised([&] { view->getFrom("geometry", in); }).code, 993);
    in->free();
}

TEST_F(EditViewTest, TheBlockCursorShowsWhileTheViewHasTheFocus) {
    start({"ab"}, 0, 1);
    EXPECT_TRUE(view->caretShown());
    driver->takeLog();
    view->displayAtSize(view->origin(), view->extent());
    const Lines drawn = driver->takeLog();
    // The character under the cursor in the background colour on the text colour.
    const std::string block = "text 'b' 20,12 f" + std::to_string(view->font()) + " c" +
                              std::to_string(view->backgroundColorIndex()) + "/" +
                              std::to_string(view->foregroundColorIndex()) + " r3";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), block), drawn.end());
    driver->setFocus(nullptr);
    EXPECT_FALSE(view->caretShown());
}

}  // namespace
}  // namespace qel
