/*
 * Builds a tree of widgets under one panel, has the screen driver render it to an image and
 * compares that with a stored picture. SetUp makes the panel and calls build, which places the
 * widgets with put and notes the text-bearing ones with textBox. The test then uses those noted
 * rectangles to decide where an exact pixel match is not asked for. TearDown frees the tree while
 * the driver still exists.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "runtime/collection.h"
#include "runtime/testsupport/testpaths.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/bistatecontrol.h"
#include "toolkit/bitmapbutton.h"
#include "toolkit/button.h"
#include "toolkit/pixmaptoggle.h"
#include "toolkit/pixmapview.h"
#include "toolkit/scrollbar.h"
#include "toolkit/statusbar.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/qt/goldenpicture.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/toolbar.h"
#include "toolkit/tabvg.h"
#include "toolkit/viewgroup.h"

namespace qel {
namespace {

// A panel holding one of every widget in its states, placed by hand so that the
// picture changes only when a widget's drawing does.
class WidgetPanel : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        // The colour is fetched before build runs, because build gives it to nearly every widget
        // as background.
        face = driver->allocColorByName("Light Gray");
        panel = View3d::new_();
        panel->makeWindow();
        panel->backgroundColorIndex(face);
        panel->outsideExtent({420, 300});
        build();
    }
    void TearDown() override {
        // The views go first, while the driver they were drawn on is still there.
        freeTree(panel);
        ScreenDriverTest::TearDown();
    }
    // Frees a view after its subviews, from the last to the first. The listed kinds are freed with
    // a single call and their subviews are not walked here. For other views the loop reads the
    // list afresh each time round, so it ends only because a freed child leaves its parent's list.
    static void freeTree(View* v) {
        if (v->isKindOf(ViewGroup::classRecord()) || v->isKindOf(ToolBar::classRecord()) ||
            v->isKindOf(BitmapButton::classRecord()) || v->isKindOf(PixmapToggle::classRecord()))
            return static_cast<void>(v->free());
        while (v->subViews() && v->subViews()->size() > 0) freeTree(static_cast<View*>(v->subViews()->lastElement()));
        v->free();
    }
    // Positions by the outside rectangle, border included, and then attaches to the panel. It
    // returns the same pointer with its own type, so a caller can go on using the widget.
    template <class V>
    V* put(V* v, PackedPoint origin, PackedPoint extent) {
        v->outsideOrigin(origin);
        v->outsideExtent(extent);
        v->attachTo(panel);
        return v;
    }
    // Copies the view's rectangle as it is now, so call it after put; a later move would not be
    // followed.
    void textBox(View* v) { masked.push_back(QRect(v->outsideLeft(), v->outsideTop(), v->outsideWidth(), v->outsideHeight())); }

    void build() {
        // Every look and bevel of a bevelled view.
        struct Look {
            View3d* (View3d::*look)();
            View3d* (View3d::*bevel)();
        };
        // A null bevel keeps the one the look brings. Two entries override it: a button made
        // concave and a window made flat.
        const std::vector<Look> looks = {{&View3d::makeButton, nullptr},       {&View3d::makeButton, &View3d::makeConcaveNoRepaint},
                                         {&View3d::makeEditField, nullptr},    {&View3d::makeStatusField, nullptr},
                                         {&View3d::makeWindow, nullptr},       {&View3d::makeGroup, nullptr},
                                         {&View3d::makePlain, nullptr},        {&View3d::makeWindow, &View3d::makeFlatNoRepaint}};
        for (std::size_t i = 0; i < looks.size(); ++i) {
            View3d* v = View3d::new_();
            v->backgroundColorIndex(face);
            (v->*looks[i].look)();
            // The bevel is applied after the look, so that it has the last word.
            if (looks[i].bevel) (v->*looks[i].bevel)();
            // A step of 34 leaves 4 pixels between views 30 wide; the eighth starts at 10 + 7 * 34
            // = 248.
            put(v, {10 + int(i) * 34, 10}, {30, 20});
        }
        // Buttons: up, pressed, disabled, default, a colour swatch.
        for (int i = 0; i < 4; ++i) {
            Button* b = Button::new_();
            b->backgroundColorIndex(face);
            b->foregroundColorIndex(driver->allocColorByName("Black"));
            put(b, {10 + i * 44, 40}, {40, 24});
            if (i == 1) b->setState(true);
            if (i == 2) b->disableEditing();
        }
        ColorButton* swatch = ColorButton::new_();
        swatch->backgroundColorIndex(face);
        swatch->setColor(driver->allocColorByName("Blue"));
        put(swatch, {190, 40}, {40, 24});
        Button* labelled = Button::new_();
        labelled->label("OK");
        labelled->backgroundColorIndex(face);
        labelled->foregroundColorIndex(driver->allocColorByName("Black"));
        put(labelled, {240, 40}, {60, 24});
        textBox(labelled);
        StringView* label = StringView::new_();
        label->str("Label");
        put(label, {310, 44}, {60, 16});
        textBox(label);
        // Two-state controls off and on, enabled and disabled.
        for (int i = 0; i < 6; ++i) {
            // The first three are check boxes and the last three diamonds. Within each three, i %
            // 3 gives off, on, then on and disabled: i = 4 is a diamond that is on, at x 106.
            CheckBox* c = i < 3 ? CheckBox::new_() : DiamondBox::new_();
            c->backgroundColorIndex(face);
            put(c, {10 + i * 24, 74}, {22, 20});
            if (i % 3 == 1) c->setState(true);
            if (i % 3 == 2) c->setState(true), c->disableEditing();
        }
        // A scrolled group with both bars.
        ViewGroup* scrolled = ViewGroup::vertical();
        scrolled->backgroundColorIndex(face);
        scrolled->makeEditField();
        scrolled->enableVScrollbar()->enableHScrollbar();
        // At 300 by 300 the content is larger than the 120 by 90 group in both directions, so both
        // scroll bars have something to scroll.
        FixedView* content = FixedView::new_()->minimumExtent({300, 300});
        content->backgroundColorIndex(driver->allocColorByName("White"));
        content->attachTo(scrolled);
        put(scrolled, {160, 74}, {120, 90});
        // The content is placed by hand after the layout, so that its full size stands whatever
        // the layout chose. The scroll bars are laid out only then, when the content has its final
        // size, and the scroll comes last.
        scrolled->doLayout(false);
        content->outsideOrigin(scrolled->origin());
        content->outsideExtent({300, 300});
        scrolled->layoutScrollbars();
        scrolled->scroll(0, -40);
        VScrollBar* bar = VScrollBar::new_();
        // This separate bar takes the scrolled group as its model, after the group has been
        // scrolled, and so shows a bar outside the group it serves.
        bar->model(scrolled);
        put(bar, {290, 74}, {15, 90});
        // Pictures, picture buttons and a picture toggle.
        PixmapView* picture = PixmapView::new_();
        picture->backgroundColorIndex(face);
        picture->fileName("info_intBmp");
        put(picture, {10, 100}, {40, 40});
        BitmapButton* run = BitmapButton::new_();
        run->upPixmapFileName("run_intBmp");
        run->backgroundColorIndex(face);
        put(run, {60, 100}, {24, 22});
        BitmapButton* stop = BitmapButton::new_();
        stop->upPixmapFileName("stop_intBmp");
        stop->backgroundColorIndex(face);
        put(stop, {90, 100}, {24, 22});
        // Only the stop button is disabled, so the picture holds an enabled and a disabled picture
        // button side by side.
        stop->disableEditing();
        PixmapToggle* lever = PixmapToggle::new_();
        lever->titleVisible(false);
        lever->onPixmapFileName("chkbxon_intBmp");
        lever->offPixmapFileName("chkbxoff_intBmp");
        lever->backgroundColorIndex(face);
        put(lever, {120, 100}, {30, 30});
        // The state is set once both pictures are named, so the toggle is drawn with its on
        // picture.
        lever->setState(true);
        // A tool bar and the status bar.
        ToolBar* tools = ToolBar::new_();
        put(tools, {10, 180}, {300, 28});
        tools->addButtonOfTypeOfSize(nullptr, toolPush, {24, 22}, "new_intBmp", nullptr, nullptr, nullptr, false, "New",
                                     nullptr, nullptr);
        tools->addButtonOfTypeOfSize(nullptr, toolPush, {24, 22}, "open_intBmp", nullptr, nullptr, nullptr, false,
                                     "Open", nullptr, nullptr);
        tools->addSeparator();
        tools->addButtonOfTypeOfSize(nullptr, toolToggle, {24, 22}, "watch_intBmp", nullptr, nullptr, nullptr, true,
                                     "Watch", nullptr, nullptr);
        tools->extent(tools->extent());
        StatusBar* status = StatusBar::new_();
        put(status, {2, 276}, {416, 20});
        status->enableProgressBar(true);
        status->showPercentComplete(60);
        // The whole status bar is masked, so its progress bar too is compared by ink and not pixel
        // by pixel.
        textBox(status);
    }

    ColorIndex face = 0;
    View3d* panel = nullptr;
    std::vector<QRect> masked;
};

// Inside the text boxes only the amount of ink is compared.
TEST_F(WidgetPanel, MatchesItsGoldenPicture) {
    auto* picture = static_cast<QImage*>(driver->getImage(panel));
    ASSERT_NE(picture, nullptr);
    // The pixels are taken over in a known 32-bit format before the driver's image is given back;
    // picture must not be used after that.
    const QImage actual = picture->convertToFormat(QImage::Format_RGB32);
    driver->freeInternalImage(picture);
    const auto inText = [&](int x, int y) {
        // QRect::contains counts the edges as inside: the OK button at x 240, 60 wide, masks
        // columns 240 to 299.
        for (const QRect& r : masked)
            if (r.contains(x, y)) return true;
        return false;
    };
    // The sample pixel is the top left corner of the first masked box, the OK button at (240, 40).
    // build must therefore mask at least one box, and changing which comes first changes the
    // sample.
    expectGoldenPicture(actual, "widgetpanel.png", inText, actual.pixel(masked.front().topLeft()));
}

}  // namespace
}  // namespace qel
