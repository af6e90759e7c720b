#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/button.h"
#include "toolkit/eventpump.h"
#include "toolkit/inputevent.h"
#include "toolkit/scrollbar.h"
#include "toolkit/sensor.h"
#include "toolkit/tabvg.h"
#include "toolkit/tests/xvfb/xscreenfixture.h"
#include "toolkit/tests/xvfb/xtestinput.h"
#include "toolkit/viewgroup.h"

namespace qel {

// The target of the button's action.
class ClickTarget : public Object {
    QEL_CLASS(ClickTarget, Object)
public:
    void pressed() { ++presses; }
    int presses = 0;
};

QEL_DEFINE_CLASS(ClickTarget, nullptr, QEL_METHOD("pressed", &ClickTarget::pressed));

namespace {

// A push button and a scrolled group with its vertical bar, on the main window of an X
// server, driven by input that the XTest extension injects into the server.
class WidgetInput : public XScreenTest {
protected:
    void SetUp() override {
        ASSERT_NE(open("320x240+0+0"), nullptr);
        ASSERT_TRUE(input.available());
        target = ClickTarget::new_();
        const ColorIndex face = driver->allocColorByName("Light Gray");
        panel = View3d::new_();
        panel->makeWindow();
        panel->backgroundColorIndex(face);
        panel->outsideExtent({300, 220});
        button = Button::new_();
        button->label("Press")->onAction(Block::new_()->receiverSelector(target, "pressed"));
        button->backgroundColorIndex(face);
        button->outsideOrigin({20, 20});
        button->outsideExtent({80, 26});
        button->attachTo(panel);
        scrolled = ViewGroup::vertical();
        scrolled->makeEditField();
        scrolled->backgroundColorIndex(face);
        scrolled->enableVScrollbar();
        scrolled->doLayout(false);
        content = FixedView::new_()->minimumExtent({100, 400});
        content->backgroundColorIndex(driver->allocColorByName("White"));
        content->attachTo(scrolled);
        scrolled->outsideOrigin({150, 20});
        scrolled->outsideExtent({120, 150});
        content->outsideOrigin(scrolled->origin());
        content->outsideExtent({100, 400});
        scrolled->attachTo(panel);
        scrolled->layoutScrollbars();
        driver->clientView(panel);
        driver->setErased(false);
        driver->repairDamagedArea();
        driver->flush();
        ASSERT_TRUE(exposed());
    }
    void TearDown() override {
        scrolled->free();
        button->free();
        driver->clientView(nullptr);  // frees the panel
        target->free();
        close();
    }
    // The pointer goes to a point of the client area, as the user moves it.
    void moveTo(PackedPoint p) {
        const QPoint global = driver->windowHandle()->mapToGlobal(QPoint(p.x(), p.y()));
        input.moveTo(global.x(), global.y());
    }
    void button1(bool down) { input.button1(down); }

    XTestInput input;
    ClickTarget* target = nullptr;
    View3d* panel = nullptr;
    Button* button = nullptr;
    ViewGroup* scrolled = nullptr;
    FixedView* content = nullptr;
};

TEST_F(WidgetInput, ARealClickRunsTheButtonsAction) {
    moveTo({60, 33});
    button1(true);
    button1(false);
    EXPECT_TRUE(runUntil([this] { return target->presses == 1; }));
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(driver->getFocus(), button);
}

TEST_F(WidgetInput, DraggingTheThumbScrollsTheContent) {
    VScrollBar* bar = scrolled->vScrollbar();
    ASSERT_TRUE(scrolled->vScrollShowing());
    const int thumbTop = bar->outsideTop() + bar->thumbLow() + 2;
    const int barX = bar->outsideLeft() + 7;
    // The bar follows the pointer in a loop of its own until the button comes up; the
    // rest of the drag reaches the server while that loop runs, one step after the
    // other as the window system dispatches them, so that no motion is merged away.
    // The steps wait until the press has been read, however slowly a loaded machine
    // delivers it.
    moveTo({barX, thumbTop});
    button1(true);
    const std::vector<std::function<void()>> steps = {[&] { moveTo({barX, thumbTop + 15}); },
                                                      [&] { moveTo({barX, thumbTop + 30}); },
                                                      [&] { button1(false); }};
    std::function<void(std::size_t)> step = [&](std::size_t i) {
        if (!inputLatches.left) {
            QTimer::singleShot(20, [&step, i] { step(i); });
            return;
        }
        steps[i]();
        if (i + 1 < steps.size()) QTimer::singleShot(50, [&step, i] { step(i + 1); });
    };
    QTimer::singleShot(50, [&step] { step(0); });
    EXPECT_TRUE(runUntil([this] { return !inputLatches.left && scrolled->yScrollOffset() < 0; }));
    // The trough of 116 pixels stands for 400 pixels of content.
    EXPECT_LE(scrolled->yScrollOffset(), -90);
    EXPECT_EQ(content->outsideTop(), scrolled->origin().y() + scrolled->yScrollOffset());
}

TEST_F(WidgetInput, TheScreenShowsTheBackingImage) {
    expectScreenShowsBackingImage("widgetinput.png");
}

}  // namespace
}  // namespace qel
