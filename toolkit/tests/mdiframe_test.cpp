#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/dockedframe.h"
#include "toolkit/mdiframe.h"
#include "toolkit/statusbar.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/view3d.h"
#include "toolkit/window.h"

namespace qel {

// A title bar with every box, as the editor's answers the frame.
class BoxedBar : public View {
    QEL_CLASS(BoxedBar, View)
public:
    bool yes() { return true; }
    PackedPoint defaultExtent() override { return {extent_.x(), 18}; }
};
QEL_DEFINE_CLASS(BoxedBar, nullptr, QEL_METHOD("hasMaximizeRestoreBox", &BoxedBar::yes),
                 QEL_METHOD("hasMinimizeBox", &BoxedBar::yes), QEL_METHOD("hasCloseBox", &BoxedBar::yes));

// A window that cascade and tile only move.
class PanelWindow : public Window {
    QEL_CLASS(PanelWindow, Window)
public:
    int clientType() override { return 2; }
};
QEL_DEFINE_CLASS(PanelWindow, nullptr);

namespace {

using P = PackedPoint;

class MDIFrameTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        MDIFrame::resetCascadeOrigin();
    }
    void TearDown() override {
        windowTitleBarMaker(nullptr);
        if (frame) frame->free();
        mainFrame = nullptr;
        for (Window* w : loose) w->free();
        WidgetTest::TearDown();
    }
    // A frame of this size filling the driver from its origin; its client view's inside
    // starts at (2, 2), inside its sunken border.
    void open(P size) {
        frame = MDIFrame::new_();
        mainFrame = frame;
        frame->attachTo(driver);
        frame->outsideOrigin({0, 0});
        frame->outsideExtent(size);
    }
    std::vector<Window*> attach(int n, bool withBars = false) {
        if (withBars) windowTitleBarMaker([](View*) -> View* { return BoxedBar::new_(); });
        std::vector<Window*> ws;
        for (int i = 0; i < n; ++i) {
            Window* w = Window::new_();
            w->name(("w" + std::to_string(i)).c_str());
            w->outsideExtent({200, 150});
            frame->attachWindow(w);
            ws.push_back(w);
        }
        return ws;
    }

    MDIFrame* frame = nullptr;
    std::vector<Window*> loose;  // detached windows the test frees
};

TEST_F(MDIFrameTest, ClientAreaAndNewWindowExtent) {
    struct Case {
        P frame, client, newWindow;
    } cases[] = {
        {{304, 204}, {300, 200}, {500, 375}},
        {{1004, 704}, {1000, 700}, {780, 480}},
    };
    for (const Case& c : cases) {
        open(c.frame);
        EXPECT_EQ(frame->mdiClientView()->origin(), P(2, 2));
        EXPECT_EQ(frame->mdiClientView()->extent(), c.client);
        EXPECT_EQ(frame->newWindowExtent(), c.newWindow);
        frame = static_cast<MDIFrame*>(frame->free());
    }
}

// Each window, back to front, a step further; all of one size that leaves room for them.
TEST_F(MDIFrameTest, CascadePositionsForOneToFiveWindows) {
    struct Case {
        int n;
        P size;
        std::vector<P> origins;
    } cases[] = {
        {1, {596, 436}, {{2, 2}}},
        {2, {576, 416}, {{2, 2}, {22, 22}}},
        {3, {556, 396}, {{2, 2}, {22, 22}, {42, 42}}},
        {4, {536, 376}, {{2, 2}, {22, 22}, {42, 42}, {62, 62}}},
        {5, {516, 356}, {{2, 2}, {22, 22}, {42, 42}, {62, 62}, {82, 82}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        open({640, 480});
        const std::vector<Window*> ws = attach(c.n);
        frame->cascadeMDIWindows();
        for (int i = 0; i < c.n; ++i) {
            EXPECT_EQ(ws[i]->outsideOrigin(), c.origins[i]) << i;
            EXPECT_EQ(ws[i]->outsideExtent(), c.size) << i;
        }
        EXPECT_EQ(DispDriver::cursorStackDepth(), 0);
        EXPECT_EQ(displayDisableCount, 0);
        frame = static_cast<MDIFrame*>(frame->free());
    }
}

// A window whose corner would pass the client area's starts again at its origin; one
// that is not a detail window keeps its size.
TEST_F(MDIFrameTest, CascadeStartsAgainAtTheClientOrigin) {
    open({300, 200});
    std::vector<Window*> ws = attach(6);
    auto* panel = PanelWindow::new_();
    panel->outsideExtent({150, 100});
    frame->attachWindow(panel);
    frame->cascadeMDIWindows();
    EXPECT_EQ(ws[5]->outsideOrigin(), P(102, 102));
    EXPECT_EQ(ws[5]->outsideExtent(), P(136, 80));
    EXPECT_EQ(panel->outsideOrigin(), P(2, 2));
    EXPECT_EQ(panel->outsideExtent(), P(150, 100));
}

TEST_F(MDIFrameTest, TilePositionsForOneToFiveWindows) {
    struct Case {
        int n;
        bool sideBySide;
        std::vector<P> origins, extents;
    } cases[] = {
        {1, true, {{2, 2}}, {{636, 476}}},
        {2, true, {{2, 2}, {320, 2}}, {{318, 476}, {318, 476}}},
        {3, true, {{2, 2}, {214, 2}, {426, 2}}, {{212, 476}, {212, 476}, {212, 476}}},
        {4, true, {{2, 2}, {161, 2}, {320, 2}, {479, 2}}, {{159, 476}, {159, 476}, {159, 476}, {159, 476}}},
        {5, true, {{2, 2}, {130, 2}, {257, 2}, {384, 2}, {511, 2}},
         {{128, 476}, {127, 476}, {127, 476}, {127, 476}, {127, 476}}},
        {1, false, {{2, 2}}, {{636, 476}}},
        {2, false, {{2, 2}, {2, 240}}, {{636, 238}, {636, 238}}},
        {3, false, {{2, 2}, {2, 161}, {2, 320}}, {{636, 159}, {636, 159}, {636, 158}}},
        {4, false, {{2, 2}, {2, 121}, {2, 240}, {2, 359}}, {{636, 119}, {636, 119}, {636, 119}, {636, 119}}},
        {5, false, {{2, 2}, {2, 98}, {2, 193}, {2, 288}, {2, 383}},
         {{636, 96}, {636, 95}, {636, 95}, {636, 95}, {636, 95}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.sideBySide ? " side by side" : " stacked"));
        open({640, 480});
        const std::vector<Window*> ws = attach(c.n);
        frame->tileMDIWindowsVert(c.sideBySide);
        for (int i = 0; i < c.n; ++i) {
            EXPECT_EQ(ws[i]->outsideOrigin(), c.origins[i]) << i;
            EXPECT_EQ(ws[i]->outsideExtent(), c.extents[i]) << i;
        }
        frame = static_cast<MDIFrame*>(frame->free());
    }
}

// Three windows side by side in 100 pixels: 34, 33 and 33 wide.
TEST_F(MDIFrameTest, TileGivesTheRemainderToTheFirstWindows) {
    open({104, 200});
    const std::vector<Window*> ws = attach(3);
    frame->vTileMDIWindows();
    std::vector<int> xs, widths;
    for (Window* w : ws) xs.push_back(w->outsideLeft()), widths.push_back(w->outsideWidth());
    EXPECT_EQ(xs, (std::vector<int>{2, 36, 69}));
    EXPECT_EQ(widths, (std::vector<int>{34, 33, 33}));
}

TEST_F(MDIFrameTest, OneWindowIsMaximizedAtATime) {
    open({640, 480});
    std::vector<Window*> ws = attach(2, true);
    const P restoredAt = ws[0]->outsideOrigin(), restoredSize = ws[0]->outsideExtent();
    frame->activateWindow(ws[0]);
    ws[0]->maximize();
    EXPECT_EQ(ws[0]->outsideOrigin(), P(2, 2));
    EXPECT_EQ(ws[0]->outsideExtent(), P(636, 476));
    frame->activateWindow(ws[1]);
    // The maximized state goes with the activation.
    EXPECT_TRUE(ws[1]->isMaximized());
    EXPECT_TRUE(ws[0]->isRestored());
    EXPECT_EQ(ws[0]->outsideOrigin(), restoredAt);
    EXPECT_EQ(ws[0]->outsideExtent(), restoredSize);
    ws[0]->maximize();
    EXPECT_TRUE(ws[1]->isRestored());
    EXPECT_EQ(frame->activeWindow(), ws[0]);
}

TEST_F(MDIFrameTest, DetachingTheActiveWindowActivatesTheOneBelow) {
    open({640, 480});
    std::vector<Window*> ws = attach(2, true);
    frame->detachWindow(ws[1]);
    loose.push_back(ws[1]);
    EXPECT_EQ(frame->activeWindow(), ws[0]);
    EXPECT_EQ(frame->windowMenuList()->size(), 1);
    // The only window went maximized: the next one opens maximized.
    ws[0]->maximize();
    frame->detachWindow(ws[0]);
    loose.push_back(ws[0]);
    EXPECT_TRUE(ws[0]->isRestored());
    Window* next = attach(1, true)[0];
    EXPECT_TRUE(next->isMaximized());
}

// Icons fill the bottom row from the left; a window minimized again goes back to its
// slot; icons keep their distance from the bottom when the frame grows.
TEST_F(MDIFrameTest, IconsTakeSlotsFromTheBottomLeft) {
    open({640, 480});
    std::vector<Window*> ws = attach(3, true);
    const int ih = Window::iconHeight();
    ws[0]->minimize();
    ws[1]->minimize();
    EXPECT_EQ(ws[0]->outsideOrigin(), P(2, 478 - ih));
    EXPECT_EQ(ws[1]->outsideOrigin(), P(162, 478 - ih));
    EXPECT_EQ(ws[1]->outsideExtent(), P(Window::iconWidth, ih));
    ws[0]->restore();
    ws[2]->minimize();
    EXPECT_EQ(ws[2]->outsideOrigin(), P(322, 478 - ih));
    ws[0]->minimize();
    EXPECT_EQ(ws[0]->outsideOrigin(), P(2, 478 - ih));
    frame->outsideExtent({640, 580});
    EXPECT_EQ(ws[0]->outsideOrigin(), P(2, 578 - ih));
    EXPECT_TRUE(frame->mdiIconsExist());
    EXPECT_FALSE(frame->mdiOpenWindowsExist());
}

// A window on the screen changing state sends an outline in exclusive-or from its old
// rectangle to its new one, which leaves nothing of it behind.
TEST_F(MDIFrameTest, AStateChangeOnTheScreenAnimatesAnOutline) {
    open({640, 480});
    Window* w = attach(1, true)[0];
    driver->takeLog();
    w->minimize();
    std::map<std::string, int> outline;
    for (const std::string& line : driver->takeLog())
        if (line.rfind("fill", 0) == 0 && line.size() > 3 && line.compare(line.size() - 3, 3, " r6") == 0)
            ++outline[line];
    EXPECT_GT(outline.size(), 4u);
    for (const auto& [line, count] : outline) EXPECT_EQ(count % 2, 0) << line;
    EXPECT_EQ(w->outsideOrigin(), P(2, 478 - Window::iconHeight()));
}

// The outline stays out of a tool window in front of the client area: exclusive-or lines
// drawn there would stay behind when the tool window draws itself meanwhile.
TEST_F(MDIFrameTest, TheStateChangeOutlineKeepsOutOfAWindowInFront) {
    open({640, 480});
    Window* w = attach(1, true)[0];
    View3d* tool = View3d::new_();
    // Over the window's right part and all the way down past its icon's place.
    tool->outsideOrigin({100, 0});
    tool->outsideExtent({540, 480});
    tool->attachTo(driver);
    driver->takeLog();
    w->minimize();
    // The outline's exclusive-or fills with the clips they are drawn under; the tool
    // window's own repaint is not the outline.
    std::vector<std::string> outline;
    for (const std::string& line : driver->takeLog())
        if (line.rfind("clip", 0) == 0 || (line.rfind("fill", 0) == 0 && line.compare(line.size() - 3, 3, " r6") == 0))
            outline.push_back(line);
    EXPECT_GT(outline.size(), 8u);
    EXPECT_EQ(RecordingDriver::filledOutside(outline, {0, 0}, {100, 480}), std::vector<std::string>{});
    tool->removeFromSuperView();
    tool->free();
}

TEST_F(MDIFrameTest, RestoringReturnsToThePlaceRelativeToTheClientArea) {
    open({640, 480});
    Window* w = attach(1, true)[0];
    w->outsideOrigin({50, 60});
    w->maximize();
    frame->topDock()->outsideExtent({0, 30});
    frame->outsideExtent(frame->outsideExtent());
    EXPECT_EQ(w->outsideOrigin(), P(2, 32));
    w->restore();
    EXPECT_EQ(w->outsideOrigin(), P(50, 90));
}

// A press on a dialog does not reach the window below it.
TEST_F(MDIFrameTest, NoWindowUnderADialog) {
    open({640, 480});
    Window* w = attach(1)[0];
    EXPECT_EQ(frame->windowContainingPt({40, 40}), w);
    View3d* dialog = View3d::new_();
    dialog->outsideOrigin({30, 30});
    dialog->outsideExtent({50, 50});
    dialog->attachTo(driver);
    EXPECT_EQ(frame->windowContainingPt({40, 40}), nullptr);
    EXPECT_EQ(frame->windowContainingPt({100, 40}), w);
}

TEST_F(MDIFrameTest, DockBordersFollowLocationAndGroup) {
    open({640, 480});
    struct Case {
        DockedFrame* dock;
        int top, bottom, left, right;  // without a group, then with one
        int groupTop, groupBottom, groupLeft, groupRight;
    } cases[] = {
        {frame->topDock(), 2, 0, 0, 0, 2, 4, 0, 0},
        {frame->bottomDock(), 0, 2, 0, 0, 4, 2, 0, 0},
        {frame->leftDock(), 2, 2, 0, 0, 2, 2, 0, 4},
        {frame->rightDock(), 2, 2, 0, 0, 2, 2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dock->getLocation());
        EXPECT_EQ((std::vector<int>{c.dock->topBorder(), c.dock->bottomBorder(), c.dock->leftBorder(), c.dock->rightBorder()}),
                  (std::vector<int>{c.top, c.bottom, c.left, c.right}));
        View3d* v = View3d::new_();
        v->outsideExtent({150, 40});
        c.dock->addStretchableView(v);
        EXPECT_EQ((std::vector<int>{c.dock->topBorder(), c.dock->bottomBorder(), c.dock->leftBorder(), c.dock->rightBorder()}),
                  (std::vector<int>{c.groupTop, c.groupBottom, c.groupLeft, c.groupRight}));
        c.dock->removeStretchableView(v);
        v->free();
        EXPECT_EQ(c.dock->stretchGroup(), nullptr);
    }
}

// A view 150 wide in the empty left dock asks for 163: the view, the group's edges and
// the splitter; without it the dock goes back to no width at all.
TEST_F(MDIFrameTest, LeftDockSizesToItsStretchableView) {
    open({640, 480});
    View3d* v = View3d::new_();
    v->outsideExtent({150, 40});
    frame->leftDock()->addStretchableView(v);
    EXPECT_EQ(frame->leftDock()->outsideWidth(), 163);
    EXPECT_EQ(frame->mdiClientView()->outsideLeft(), 163);
    frame->leftDock()->removeStretchableView(v);
    v->free();
    EXPECT_EQ(frame->leftDock()->outsideWidth(), 0);
    EXPECT_EQ(frame->mdiClientView()->outsideLeft(), 0);
}

TEST_F(MDIFrameTest, FrameThatSharesItsViewsLeavesThemAlive) {
    Frame* f = Frame::new_();
    f->ownSubViews(false);
    View* v = View::new_();
    v->attachTo(f);
    f->free();
    EXPECT_EQ(v->superView(), nullptr);
    v->free();
}

TEST_F(MDIFrameTest, StatusBarTakesTheBottomOfTheFrame) {
    open({640, 480});
    frame->enableStatusBar();
    EXPECT_EQ(frame->statusBar()->outsideOrigin(), P(0, 460));
    EXPECT_EQ(frame->mdiClientView()->outsideExtent(), P(640, 460));
    frame->disableStatusBar();
    EXPECT_EQ(frame->mdiClientView()->outsideExtent(), P(640, 480));
}

}  // namespace
}  // namespace qel
