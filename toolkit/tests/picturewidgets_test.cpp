/*
 * Checks the picture button and the on/off picture toggle: where the picture sits, which picture
 * is current in each state, how large a button wants to be, and which clicks and keys switch a
 * toggle. Widgets are built by helpers that attach them to the driver and remember them, and the
 * teardown frees them. Button tests set the state directly, while toggle tests send mouse and key
 * messages and dispatch them one at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/bitmapbutton.h"
#include "toolkit/deviceimage.h"
#include "toolkit/pixmaptoggle.h"
#include "toolkit/pixmapview.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using P = PackedPoint;

class PictureWidgetTest : public WidgetTest {
protected:
    // The focus is dropped first because it may rest on one of the views about to be freed, as
    // after the arrow key test.
    void TearDown() override {
        driver->setFocus(nullptr);
        for (View* v : views) v->free();
        WidgetTest::TearDown();
    }
    // Hands the widget back unchanged, so creation and registration fit in one expression. A
    // widget kept here must not be freed by the test as well.
    template <class V>
    V* keep(V* v) {
        views.push_back(v);
        return v;
    }
    BitmapButton* button(P extent) {
        auto* b = keep(BitmapButton::new_());
        b->label("Run");
        b->upPixmapFileName("run_intBmp");  // 16 x 15
        b->outsideOrigin({100, 100});
        b->outsideExtent(extent);
        b->attachTo(driver);
        return b;
    }
    std::vector<View*> views;
};

// The inside starts at 102,102. A spare 4 puts the picture 2 in, at 104. If the parities differ it
// moves toward the origin: a spare 3 gives 1, at 103, and a spare 5, as with 16 in 21, also gives
// 1 and not 2.
TEST_F(PictureWidgetTest, PictureIsCentredWithParityTowardTheOrigin) {
    struct Case {
        P extent;  // outside; the inside is 4 less
        const char* origin;
    };
    // 16 x 15 picture: on a 24 x 22 button (inside 20 x 18) the heights' parity differs.
    for (const Case& c : std::vector<Case>{{{24, 22}, "104,103"}, {{25, 23}, "103,104"}, {{24, 23}, "104,104"}}) {
        BitmapButton* b = button(c.extent);
        EXPECT_EQ(RecordingDriver::text(b->currentPixmap()->outsideOrigin()), c.origin) << RecordingDriver::text(c.extent);
    }
}

TEST_F(PictureWidgetTest, WithOnlyAnUpPictureThePressedFaceMovesIt) {
    BitmapButton* b = button({24, 23});
    // The down picture is a separate view of the same file, which is what lets it stand at another
    // place than the up picture.
    ASSERT_NE(b->downPixmap(), b->upPixmap());
    EXPECT_STREQ(b->downPixmap()->fileName(), "run_intBmp");
    const P up = b->currentPixmap()->outsideOrigin();
    b->setState(true);
    EXPECT_EQ(b->currentPixmap(), b->downPixmap());
    EXPECT_EQ(b->currentPixmap()->outsideOrigin(), up + P(1, 1));
    b->setState(false);
    EXPECT_EQ(b->currentPixmap(), b->upPixmap());
    // With its own down picture, the picture stays where it is.
    b->downPixmapFileName("stop_intBmp");
    b->setState(true);
    EXPECT_STREQ(b->currentPixmap()->fileName(), "stop_intBmp");
    EXPECT_EQ(b->currentPixmap()->outsideOrigin(), up);
}

TEST_F(PictureWidgetTest, DisabledButtonShowsTheGreyedPicture) {
    BitmapButton* b = button({24, 22});
    b->disableEditing();
    ASSERT_NE(b->disabledPixmap(), nullptr);
    EXPECT_EQ(b->currentPixmap(), b->disabledPixmap());
    EXPECT_STREQ(b->currentPixmap()->fileName(), "run_intBmp_X");
    EXPECT_EQ(b->currentPixmap()->width(), 17);
    // Looks the image up afresh on each call, since a new background colour may bring a new image
    // and a kept pointer could then be stale.
    auto background = [&] { return static_cast<DeviceImage*>(b->disabledPixmap()->image())->header.colors[0]; };
    const std::uint32_t before = background();
    b->backgroundColorIndex(color("Blue"));
    EXPECT_NE(background(), before);
    EXPECT_EQ(background(), 0x0000FFu);
    b->enableEditing();
    EXPECT_EQ(b->currentPixmap(), b->upPixmap());
}

// A mode of 2 is stored as 3, which keeps the picture at its own size. Mode 0 stretches it over
// the inside, 24 - 4 by 22 - 4.
TEST_F(PictureWidgetTest, OnlyTwoDisplayModes) {
    BitmapButton* b = button({24, 22});
    b->displayMode(2);
    EXPECT_EQ(b->displayMode(), 3);
    EXPECT_FALSE(b->canStretchX());
    b->displayMode(0);
    EXPECT_TRUE(b->canStretchX());
    EXPECT_EQ(RecordingDriver::text(b->currentPixmap()->outsideExtent()), "20,18");
}

TEST_F(PictureWidgetTest, DefaultExtentFitsPictureAndTitle) {
    BitmapButton* b = button({24, 22});
    EXPECT_EQ(RecordingDriver::text(b->defaultExtent()), "24,22");  // 16 + 4 + 4, 15 + 4 + 3
    b->titleVisible(true);
    // The title is wider than the picture, so it sets the width: 24 + 8 = 32. The height grows
    // from 22 by 13 + 1 to 36.
    EXPECT_EQ(RecordingDriver::text(b->defaultExtent()), "32,36");  // "Run" 24 wide, 13 + 1 high
}

class ToggleTest : public PictureWidgetTest {
protected:
    PixmapToggle* toggle() {
        auto* t = keep(PixmapToggle::new_());
        t->onPixmapFileName("running_intBmp");
        t->offPixmapFileName("stopped_intBmp");
        t->titleVisible(false);
        t->outsideOrigin({50, 50});
        t->outsideExtent({40, 40});
        t->attachTo(driver);
        return t;
    }
    // Sends one mouse message and dispatches it at once, so a check that follows sees its effect.
    void event(InputMessage m, P p) {
        send(m, {.point = p});
        dispatchNext();
    }
};

// Leaving the picture with the button held takes the preview back, and returning shows it again.
// The toggle is switched by releasing over the picture.
TEST_F(ToggleTest, AHeldPressPreviewsTheOtherPicture) {
    PixmapToggle* t = toggle();
    const P in = t->currentPixmap()->outsideCenter();
    EXPECT_EQ(t->currentPixmap(), t->offPixmap());
    event(InputMessage::leftButtonDown, in);
    EXPECT_EQ(t->currentPixmap(), t->onPixmap());
    event(InputMessage::mouseMove, {300, 300});
    EXPECT_EQ(t->currentPixmap(), t->offPixmap());
    event(InputMessage::mouseMove, in);
    event(InputMessage::leftButtonUp, in);
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->currentPixmap(), t->onPixmap());
}

TEST_F(ToggleTest, ArrowKeysFollowTheLabels) {
    struct Case {
        bool topActive;
        int key;
        bool state;
    };
    // A new toggle starts off. In the two false cases the arrow points at the label that is
    // already in force, so the state must stay as it is rather than flip.
    for (const Case& c : std::vector<Case>{{true, vkUp, true}, {true, vkDown, false}, {false, vkDown, true},
                                           {false, vkUp, false}}) {
        PixmapToggle* t = toggle();
        t->labelsVisible(true)->topIsActive(c.topActive);
        driver->setFocus(t);
        press(c.key);
        dispatchNext();
        EXPECT_EQ(t->isActive(), c.state) << c.topActive << " " << c.key;
    }
}

TEST_F(ToggleTest, WithoutAPictureFileTheWholeControlIsHot) {
    auto* t = keep(PixmapToggle::new_());
    t->titleVisible(false);
    t->outsideOrigin({50, 50});
    t->outsideExtent({40, 40});
    t->attachTo(driver);
    // The control spans 50 to 90 both ways, so 88,88 is inside it near the far corner. The second
    // half uses the same point as a spot off the picture.
    event(InputMessage::leftButtonDown, {88, 88});
    event(InputMessage::leftButtonUp, {88, 88});
    EXPECT_TRUE(t->isActive());
    // With a picture only the picture is.
    PixmapToggle* pictured = toggle();
    event(InputMessage::leftButtonDown, {88, 88});
    event(InputMessage::leftButtonUp, {88, 88});
    EXPECT_FALSE(pictured->isActive());
}

}  // namespace
}  // namespace qel
