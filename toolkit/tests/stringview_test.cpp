/*
 * Checks how a one-line label places, shortens, colours and measures its text. The label sits in a
 * View3d panel, from which it takes its background and its greyed text colour. Most tests change
 * the label, draw it through drawn and compare the recorded calls with strings built by textAt.
 * Those strings repeat the font, colour and position chosen in SetUp, so the two must change
 * together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scmemory.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/view3d.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// The recording driver's text is 8 pixels a byte and 13 high.
class StringViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        panel = View3d::new_();
        panel->outsideOrigin({0, 0});
        panel->outsideExtent({300, 100});
        panel->backgroundColorIndex(color("Light Gray"));
        label = StringView::new_();
        label->attachTo(panel);
        label->outsideOrigin({10, 10});
        label->outsideExtent({80, 21});
        label->foregroundColorIndex(6);
        label->font(2);
    }
    void TearDown() override {
        // The label is freed first, while the panel it is attached to still exists.
        label->free();
        panel->free();
        WidgetTest::TearDown();
    }
    Log drawn() {
        driver->takeLog();
        label->displayView(*driver, nullptr);
        Log log = driver->takeLog();
        // The first entry is dropped unseen, so displayView has to record its clip even when it
        // draws no text; an empty result then means nothing was drawn.
        log.erase(log.begin());  // the clip
        return log;
    }
    std::string textAt(int x) {
        // Starts with the quote that closes the text, so callers put "text '" and the words in
        // front without closing them.
        return "' " + std::to_string(x) + ",13 f2 c6/" + std::to_string(panel->backgroundColorIndex()) + " r3";
    }
    View3d* panel;
    StringView* label;
};

TEST_F(StringViewTest, JustifiedAndCentredVertically) {
    label->str("Hello");  // 40 wide in an 80-pixel view
    struct Case {
        void (*justify)(StringView&);
        int x;
    };
    // 80 - 40 leaves 40 pixels free: none of them go before the text on the left, all on the right
    // (10 + 40) and half in the centre (10 + 20).
    for (const Case& c : std::vector<Case>{{[](StringView& v) { v.leftJustify(); }, 10},
                                           {[](StringView& v) { v.rightJustify(); }, 50},
                                           {[](StringView& v) { v.centerJustify(); }, 30}}) {
        c.justify(*label);
        EXPECT_EQ(drawn(), (Log{"text 'Hello" + textAt(c.x)}));
    }
}

TEST_F(StringViewTest, LongTextsAreShortenedWithDots) {
    struct Case {
        const char* text;
        int width;
        const char* shown;  // nullptr: nothing drawn
    };
    // At 8 pixels a byte, 80 holds ten characters, seven of the text and three dots. Below three
    // characters only dots remain, and 7 pixels have no room for even one.
    const std::vector<Case> cases = {
        {"A long label text", 80, "A long ..."}, {"A long label text", 40, "A ..."},
        {"Short", 80, "Short"},
        {"Wide", 16, ".."},
        {"Wide", 8, "."},
        {"Wide", 7, nullptr},
    };
    label->useEllipsis(true);
    for (const Case& c : cases) {
        label->strNoRepaint(c.text);
        label->outsideExtent({c.width, 21});
        Log want;
        if (c.shown) want.push_back(std::string("text '") + c.shown + textAt(10));
        EXPECT_EQ(drawn(), want) << c.text << " in " << c.width;
    }
    label->useEllipsis(false);
    // The view is still 7 wide from the last case, yet without the dots the whole text is written.
    EXPECT_EQ(drawn(), (Log{"text 'Wide" + textAt(10)}));
    char* s = StringView::ellipsizeStringFontWidth(*driver, "abc", 2, 0);
    EXPECT_EQ(s, nullptr);
}

TEST_F(StringViewTest, GreyedLabelsUseTheContainersShadow) {
    // A label that is not editable swaps its own colour 6 for the panel's shadow colour; the font
    // and background stay.
    label->str("Off")->editable(false);
    EXPECT_EQ(drawn(), (Log{"text 'Off' 10,13 f2 c" + std::to_string(panel->shadowColorIndex()) + "/" +
                            std::to_string(panel->backgroundColorIndex()) + " r3"}));
    label->editable(true);
    EXPECT_EQ(drawn(), (Log{"text 'Off" + textAt(10)}));
}

TEST_F(StringViewTest, BackgroundIsTheContainers) {
    // The label's own colour is set but not used: the getter and the painting both answer with the
    // panel's.
    label->backgroundColorIndex(99);
    EXPECT_EQ(label->backgroundColorIndex(), panel->backgroundColorIndex());
    driver->takeLog();
    label->paintBackground(*driver, nullptr);
    EXPECT_EQ(driver->takeLog(),
              (Log{"clip nil", "fill c" + std::to_string(panel->backgroundColorIndex()) + " 10,10+80,21 r3"}));
    label->isTransparent(true)->paintBackground(*driver, nullptr);
    EXPECT_EQ(driver->takeLog(), (Log{"clip nil"}));
}

TEST_F(StringViewTest, FontLock) {
    // The first lock also replaces font 2 from SetUp. After it, a second lock is refused and
    // font(6) has no effect.
    EXPECT_TRUE(label->lockFont(4));
    EXPECT_FALSE(label->lockFont(5));
    label->font(6);
    EXPECT_EQ(label->font(), 4);
}

TEST_F(StringViewTest, SizesFromTheText) {
    label->strNoRepaint("Hello");
    EXPECT_EQ(RecordingDriver::text(label->defaultExtent()), "44,13");  // 40 + max(4, 4)
    // The room added is 4 for a width of 40 and 16 for 168, in line with a tenth rounded down.
    label->strNoRepaint("A rather longer label");  // 168 + 16
    EXPECT_EQ(RecordingDriver::text(label->defaultExtent()), "184,13");
    // The limit applies to the whole width, added room included: 184 becomes 120.
    label->maxWidth(120);
    EXPECT_EQ(RecordingDriver::text(label->defaultExtent()), "120,13");
    EXPECT_TRUE(label->isTruncated());
    EXPECT_EQ(label->charWidth(), 8);
    // With no text there is nothing to measure, and the answer must still be 8.
    label->strNoRepaint(nullptr);
    EXPECT_EQ(label->charWidth(), 8);
}

TEST_F(StringViewTest, CopyOwnsItsText) {
    label->strNoRepaint("Mine");
    auto* twin = static_cast<StringView*>(label->copy());
    // Changing the original after the copy shows that the two do not share their text.
    label->strNoRepaint("Changed");
    EXPECT_STREQ(twin->str(), "Mine");
    twin->free();
}

}  // namespace
}  // namespace qel
