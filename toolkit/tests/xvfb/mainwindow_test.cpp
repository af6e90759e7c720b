/*
 * Opens the real main window on an X server and checks its placement, its remembered maximized
 * state and that the screen shows what was drawn. Drawing goes into a backing image first and
 * reaches the screen with flush, so the picture tests repaint, flush and wait for exposure before
 * they compare. Window changes travel through the server and take effect later, which is why the
 * tests wait with exposed or settleUntil instead of looking at once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <string>

#include "platform/profile.h"
#include "runtime/scinstall.h"
#include "toolkit/eventpump.h"
#include "toolkit/tests/qt/testviews.h"
#include "toolkit/tests/xvfb/xscreenfixture.h"
#include "toolkit/tests/xvfb/xvfbdisplay.h"

namespace qel {
namespace {

class XMainWindow : public XScreenTest {
protected:
    // Replaces the inherited set-up with nothing, because each test opens the window with a
    // geometry of its own.
    void SetUp() override {}
    std::string maximizedSetting() {
        // A missing entry reads as "none", which keeps it apart from a stored "0".
        return profileReadText(MSWindow::settingsFile(), "qel", "Maximized").value_or("none");
    }
};

TEST_F(XMainWindow, OpensOnTheXServer) {
    ASSERT_NE(open("320x240+10+20"), nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_TRUE(exposed());
    EXPECT_NE(driver->windowHandle()->winId(), 0u);
    EXPECT_EQ(driver->extent(), PackedPoint(320, 240));
    // The screen size is known only for a server that the tests started themselves; another
    // display may have any size.
    if (ownXServer()) {
        EXPECT_EQ(MSWindow::screenWidth(), 1024);
    }
}

TEST_F(XMainWindow, GeometryFromTheBottomRightCorner) {
    ASSERT_NE(open("400x300-0-0"), nullptr);
    ASSERT_TRUE(exposed());
    const QRect frame = driver->windowHandle()->frameGeometry();
    // Negative offsets count from the right and bottom edges. On a screen of 1024 by 768 that is
    // 1024 - 400 = 624 and 768 - 300 = 468.
    EXPECT_EQ(frame.topLeft(), QPoint(MSWindow::screenWidth() - 400, MSWindow::screenHeight() - 300));
    if (ownXServer()) {
        EXPECT_EQ(frame.topLeft(), QPoint(624, 468));
    }
    EXPECT_EQ(driver->extent(), PackedPoint(400, 300));
}

TEST_F(XMainWindow, MaximizedStatePersistsAcrossARestart) {
    ASSERT_NE(open("320x240+0+0"), nullptr);
    // Closing stores the state, so the setting is read after it and not while the window is open.
    close();
    EXPECT_EQ(maximizedSetting(), "0");
    ASSERT_NE(open("320x240+0+0"), nullptr);
    ASSERT_TRUE(exposed());
    EXPECT_FALSE(driver->isWindowMaximized());
    driver->windowHandle()->showMaximized();
    // The server carries out the request later; closing before it has done so could store the old
    // state.
    ASSERT_TRUE(settleUntil([this] { return driver->isWindowMaximized(); }));
    close();
    EXPECT_EQ(maximizedSetting(), "1");
    // No geometry is given here, so the stored state decides how the window opens.
    ASSERT_NE(open(nullptr), nullptr);
    EXPECT_TRUE(driver->isWindowMaximized());
    close();
    // The run-only environment neither reads nor writes it.
    runOnly = true;
    ASSERT_NE(open(nullptr), nullptr);
    EXPECT_FALSE(driver->isWindowMaximized());
    close();
    runOnly = false;
    // This window was closed unmaximized, so a write would have left "0".
    EXPECT_EQ(maximizedSetting(), "1");
}

TEST_F(XMainWindow, ScreenshotShowsWhatTheViewTreeDrew) {
    ASSERT_NE(open("320x240+0+0"), nullptr);
    auto* panel = ChromePanel::new_();
    panel->outsideExtent({200, 120});
    driver->clientView(panel);
    driver->setErased(false);  // as the event loop does when it starts
    driver->repairDamagedArea();
    driver->flush();
    ASSERT_TRUE(exposed());
    const QImage shot = expectScreenShowsBackingImage("mainwindow.png");
    // The panel's corner shows its bevel: white on the left, grey on the right.
    EXPECT_EQ(shot.pixel(4, 10), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(63, 10), qRgb(128, 128, 128));
    EXPECT_EQ(shot.pixel(250, 200), qRgb(255, 255, 255));  // outside the panel
    // Taking the panel off the driver also frees it.
    driver->clientView(nullptr);
}

// Lines, traces and filled traces drawn between repaints mark what they cover, so the
// next flush puts them on the screen, however each is drawn into the window's image.
TEST_F(XMainWindow, LinesAndTracesReachTheScreenAtTheNextFlush) {
    ASSERT_NE(open("320x240+0+0"), nullptr);
    // The first repaint is on the screen before anything else is drawn, so the shapes below can
    // arrive only through the areas they mark themselves.
    driver->setErased(false);
    driver->repairDamagedArea();
    driver->flush();
    ASSERT_TRUE(exposed());
    const ColorIndex red = driver->allocColorByRGB(200, 0, 0);
    // The points are taken in pairs: a vertical line, a horizontal one and a slanted one, which
    // cover areas of very different shape.
    const PackedPoint ends[] = {{30, 20}, {30, 200}, {40, 150}, {290, 150}, {60, 30}, {250, 120}};
    driver->drawLinesCountColorIndexLineTypeRule(ends, 6, red, lineSolid, ruleCopy);
    const PackedPoint trace[] = {{100, 40}, {140, 90}, {180, 40}, {220, 90}};
    driver->drawTraceCountColorIndexLineTypeRule(trace, 4, red, lineSolid, ruleCopy);
    const PackedPoint triangle[] = {{200, 170}, {300, 230}, {200, 230}};
    driver->fillTraceCountColorIndexRule(triangle, 3, red, ruleCopy);
    // There is no repaint between the drawing and this flush; one would hide a shape that failed
    // to mark its area.
    driver->flush();
    expectScreenShowsBackingImage("linesandtraces.png");
}

}  // namespace
}  // namespace qel
