/*
 * Drives the main window through Qt and checks what the window driver makes of it. Closing, mouse
 * and key input become entries in a queue of pending events, which a test either takes out itself
 * or leaves to the driver's event loop. That loop hands a quit to the toolkit host, which ends it
 * with controlTerminate. Other tests cover errors raised during a resize, the settings file,
 * geometry and maximising, hiding and the caret. The queue is emptied around each test, as it is
 * reached through free functions and not through the driver.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/eventpump.h"
#include "toolkit/inputevent.h"
#include "toolkit/region.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/toolkithost.h"

namespace qel {

// The application of the loop: quitting ends the loop.
class QuitHost : public DefaultToolkitHost {
public:
    void quit() override {
        ++quits;
        // Without this controlStart would not return, and the test that waits on it would hang.
        currentDispDriver->controlTerminate();
    }
    int quits = 0;
};

// A client view that cannot take a new size.
class StiffView : public View {
    QEL_CLASS(StiffView, View)
public:
    ViewGraphics* outsideExtent(PackedPoint e) override {
        // 320 is the width the fixture opens the window with, so the view accepts its first size
        // and raises 999 for another width.
        if (e.x() != 320) errorNumberWithStr(999, "cannot resize");
        return View::outsideExtent(e);
    }
    using View::outsideExtent;
};

QEL_DEFINE_CLASS(StiffView, nullptr);

namespace {

class MainWindowTest : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        // Opening the window may already have queued events, which would upset the counts the
        // tests make.
        clearPendingEvents();
    }
    void TearDown() override {
        clearPendingEvents();
        ScreenDriverTest::TearDown();
    }
    // Dispatches what is waiting without blocking. It goes through the driver's pump, which is
    // null once the driver is closed, so a driver must be open.
    void settle() { DispDriver::eventPump()->dispatchWaiting(); }
};

TEST_F(MainWindowTest, OpensShownWithTheTablesAndTheDummyView) {
    EXPECT_TRUE(driver->windowHandle()->isVisible());
    EXPECT_EQ(driver->extent(), PackedPoint(320, 240));
    EXPECT_NE(driver->colorTable(), nullptr);
    EXPECT_NE(driver->fontTable(), nullptr);
    EXPECT_EQ(driver->numColors(), 256);
    EXPECT_FALSE(driver->isPrinter());
    EXPECT_EQ(driver->printExpansion(), 0.75);
    ASSERT_NE(driver->subViews(), nullptr);
    EXPECT_EQ(driver->subViews()->size(), 1);
    EXPECT_EQ(static_cast<View*>(driver->subViews()->at(0))->extent(), PackedPoint());
    EXPECT_EQ(driver->damageRegion()->size(), 1);  // the first paint draws everything
    EXPECT_EQ(std::string(MSWindow::settingsFile()), folder.path() + "/q.ini");
}

TEST_F(MainWindowTest, ClosingBecomesTheQuitEventUnlessAModalDialogIsUp) {
    // While modal behaviour is set, a request to close is dropped: no event is queued and the
    // window stays up. The same request after clearModalBehavior queues the quit key.
    driver->setModalBehavior();
    driver->windowHandle()->close();
    settle();
    EXPECT_EQ(pendingEventCount(), 0);
    EXPECT_TRUE(driver->windowHandle()->isVisible());
    driver->clearModalBehavior();
    driver->windowHandle()->close();
    settle();
    PendingEvent e;
    ASSERT_TRUE(takePendingEvent(e));
    EXPECT_EQ(e.kind, keyboardEvent);
    EXPECT_EQ(e.keyCode, keyQuit);
    // Closing merely queues the key. The window itself stays until whoever handles the quit ends
    // the driver.
    EXPECT_TRUE(driver->windowHandle()->isVisible());
}

TEST_F(MainWindowTest, TheEventLoopWaitsOnTheWindowSystemWhileTheDriverLives) {
    EventPump* pump = DispDriver::eventPump();
    ASSERT_NE(pump, nullptr);
    driver->windowHandle()->close();
    pump->waitAndDispatch(-1);
    EXPECT_EQ(pendingEventCount(), 1);
    // The pump goes with the driver, so the pointer taken above must not be used after this.
    close();
    EXPECT_EQ(DispDriver::eventPump(), nullptr);
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheLoopThroughTheOwnersQuit) {
    QuitHost host;
    toolkitHost(&host);
    // The close is asked for before the loop starts, so controlStart finds the quit to handle and
    // does not wait for input.
    driver->windowHandle()->close();
    driver->controlStart();
    // The host lives on this test's stack, so it is taken out before it goes away.
    toolkitHost(nullptr);
    EXPECT_EQ(host.quits, 1);
}

TEST_F(MainWindowTest, ErrorsInTheWindowProcedureStayInsideIt) {
    StiffView* view = StiffView::new_();
    driver->clientView(view);
    ClassRecord* reporter = errorState.errorReporter;
    // The reporter is taken out for the resize alone, so the error raised in it is not reported,
    // and put back straight after.
    errorState.errorReporter = nullptr;
    // The width of 200 makes the client view raise 999 inside the window's own event handling. The
    // window must still take the new size, and no escape code may be left for the caller.
    driver->windowHandle()->resize(200, 150);
    errorState.errorReporter = reporter;
    EXPECT_EQ(driver->windowHandle()->size(), QSize(200, 150));
    EXPECT_EQ(escGetCode(), 0);
    driver->clientView(nullptr);
}

TEST_F(MainWindowTest, InputOfTheWindowIsQueuedAsEvents) {
    QWidget* w = driver->windowHandle();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 40), w->mapToGlobal(QPointF(30, 40)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(w, &key);
    QKeyEvent backTab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QCoreApplication::sendEvent(w, &backTab);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &f5);
    std::vector<PendingEvent> events;
    // Takes events until the queue is empty, keeping their order, which the indexes below rely on.
    for (PendingEvent e; takePendingEvent(e);) events.push_back(e);
    // Four inputs make six events, because a key press can give more than one.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, leftButtonDown);
    EXPECT_EQ(events[0].position, PackedPoint(30, 40));
    EXPECT_EQ(events[0].modifiers, modifierControl);
    EXPECT_TRUE(events[0].leftDown);
    EXPECT_EQ(events[2].kind, keyboardEvent);  // the key, then what it typed
    EXPECT_EQ(std::string(events[2].text), "a");
    // A key has no place of its own, so its event carries the position of the last mouse event.
    EXPECT_EQ(events[2].position, PackedPoint(30, 40));
    EXPECT_EQ(events[4].keyCode, keyBackTab);
    EXPECT_EQ(std::string(events[4].text), "");
    // The codes of the function keys follow one another, so F5 is four after F1.
    EXPECT_EQ(events[5].keyCode, keyF1 + 4);
}

TEST_F(MainWindowTest, SettingsAreReadFromTheSettingsFile) {
    EXPECT_EQ(driver->defaultValueFor("Geometry"), nullptr);
    // The entry is longer than the driver reads: of the 100 characters written, the first 79 come
    // back.
    ASSERT_TRUE(profileWriteText(MSWindow::settingsFile(), "qel", "Geometry", std::string(100, '7')));
    const char* value = driver->defaultValueFor("Geometry");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), std::string(79, '7'));
}

TEST_F(MainWindowTest, SavedGeometryPlacesTheWindowWhenNoneIsGiven) {
    // The fixture opened its driver with a geometry, which takes the place of the saved one. The
    // saved geometry is tried by opening again with null.
    close();
    ASSERT_TRUE(profileWriteText(MSWindow::settingsFile(), "qel", "Geometry", "300x200+40+30"));
    open(nullptr);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->windowHandle()->frameGeometry().topLeft(), QPoint(40, 30));
    EXPECT_EQ(driver->extent(), PackedPoint(300, 200));
    close();
    open("");  // an empty text is a geometry argument: the saved one is passed over
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(driver->windowHandle()->frameGeometry().topLeft(), QPoint(40, 30));
}

TEST_F(MainWindowTest, ResizingFollowsTheClientSizeAndKeepsTheDrawing) {
    const ColorIndex red = driver->allocColorByRGB(255, 0, 0);
    driver->fillColorIndexAtSizeRule(red, {0, 0}, {10, 10}, ruleCopy);
    // The backing image has to follow the new size and carry the old drawing over: the pixel at
    // (5, 5), inside the red square, is still red afterwards.
    driver->extent({200, 150});
    EXPECT_EQ(driver->windowHandle()->size(), QSize(200, 150));
    EXPECT_EQ(driver->extent(), PackedPoint(200, 150));
    EXPECT_EQ(screen().size(), QSize(200, 150));
    EXPECT_EQ(screen().pixel(5, 5), 0xFFFF0000u);
}

TEST_F(MainWindowTest, ASizeThatNearlyFillsTheScreenMaximises) {
    QWidget* w = driver->windowHandle();
    // The largest client size is the free area of the screen less what the window frame adds
    // around the client.
    const QSize full = w->screen()->availableGeometry().size() - (w->frameGeometry().size() - w->size());
    // Two pixels short in width and two over in height still count as full. Three pixels short,
    // tried next, gives an ordinary window of just that size.
    driver->extent({full.width() - 2, full.height() + 2});
    EXPECT_TRUE(driver->isWindowMaximized());
    driver->extent({full.width() - 3, full.height()});
    EXPECT_FALSE(driver->isWindowMaximized());
    EXPECT_EQ(w->size(), QSize(full.width() - 3, full.height()));
}

TEST_F(MainWindowTest, HideAndRestoreNest) {
    // A restore with no hide before it leaves the count at 1 and does not pile up, so the one hide
    // below is enough to make the window vanish.
    driver->restoreWindow();
    EXPECT_EQ(driver->hideCount(), 1);
    driver->hideWindow();
    EXPECT_FALSE(driver->windowHandle()->isVisible());
    EXPECT_EQ(driver->hideCount(), 0);
    driver->restoreWindow();
    EXPECT_TRUE(driver->windowHandle()->isVisible());
}

TEST_F(MainWindowTest, CaretIsTwoPixelsWideAndItsFontHigh) {
    screen().fill(Qt::white);
    View* owner = View::new_();
    const FontIndex font = driver->allocFontByNamePointSizeBoldItalic("Arial", 13, false, false);
    driver->caretCreateForFont(owner, font);
    driver->caretPos({50, 20});
    driver->caretShow();
    const int h = driver->heightOf(font);
    // A caret placed at x = 50 covers columns 49 and 50, from row 20 to row 20 + h - 1. The pixels
    // just outside it, at columns 48 and 51 and at row 20 + h, must stay white.
    EXPECT_EQ(screen().pixel(48, 20), 0xFFFFFFFFu);
    EXPECT_EQ(screen().pixel(49, 20), 0xFF000000u);
    EXPECT_EQ(screen().pixel(50, 20 + h - 1), 0xFF000000u);
    EXPECT_EQ(screen().pixel(51, 20), 0xFFFFFFFFu);
    EXPECT_EQ(screen().pixel(50, 20 + h), 0xFFFFFFFFu);
    driver->caretHide();
    // Hiding the caret brings back the pixels that were under it.
    EXPECT_EQ(screen().pixel(49, 20), 0xFFFFFFFFu);
    driver->caretDestroy();
    owner->free();
}

}  // namespace
}  // namespace qel
