#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <string>

#include "platform/profile.h"
#include "runtime/collection.h"
#include "toolkit/region.h"
#include "toolkit/inputevent.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {

// The nesting of modal dialogs, which the event loop keeps.
struct ModalCount : MSWindow {
    static void set(MSWindow* d, int n) { d->*(&ModalCount::modalCount_) = n; }
};

namespace {

class MainWindowTest : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        clearPendingEvents();
    }
    void TearDown() override {
        clearPendingEvents();
        ScreenDriverTest::TearDown();
    }
    void settle() {
        while (driver->dispatchWaitingMessage()) {
        }
    }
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
    ModalCount::set(driver, 1);
    driver->windowHandle()->close();
    settle();
    EXPECT_EQ(pendingEventCount(), 0);
    EXPECT_TRUE(driver->windowHandle()->isVisible());
    ModalCount::set(driver, 0);
    driver->windowHandle()->close();
    settle();
    PendingEvent e;
    ASSERT_TRUE(takePendingEvent(e));
    EXPECT_EQ(e.kind, keyboardEvent);
    EXPECT_EQ(e.keyCode, keyQuit);
    EXPECT_TRUE(driver->windowHandle()->isVisible());
}

TEST_F(MainWindowTest, SettingsAreReadFromTheSettingsFile) {
    EXPECT_EQ(driver->defaultValueFor("Geometry"), nullptr);
    ASSERT_TRUE(profileWriteText(MSWindow::settingsFile(), "qel", "Geometry", std::string(100, '7')));
    const char* value = driver->defaultValueFor("Geometry");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), std::string(79, '7'));
}

TEST_F(MainWindowTest, SavedGeometryPlacesTheWindowWhenNoneIsGiven) {
    close();
    ASSERT_TRUE(profileWriteText(MSWindow::settingsFile(), "qel", "Geometry", "300x200+40+30"));
    open(nullptr);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->windowHandle()->geometry(), QRect(40, 30, 300, 200));
    EXPECT_EQ(driver->extent(), PackedPoint(300, 200));
    close();
    open("");  // an empty text is a geometry argument: the saved one is passed over
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(driver->windowHandle()->geometry(), QRect(40, 30, 300, 200));
}

TEST_F(MainWindowTest, ResizingFollowsTheClientSizeAndKeepsTheDrawing) {
    const ColorIndex red = driver->allocColorByRGB(255, 0, 0);
    driver->fillColorIndexAtSizeRule(red, {0, 0}, {10, 10}, ruleCopy);
    driver->extent({200, 150});
    EXPECT_EQ(driver->windowHandle()->size(), QSize(200, 150));
    EXPECT_EQ(driver->extent(), PackedPoint(200, 150));
    EXPECT_EQ(screen().size(), QSize(200, 150));
    EXPECT_EQ(screen().pixel(5, 5), 0xFFFF0000u);
}

TEST_F(MainWindowTest, HideAndRestoreNest) {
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
    EXPECT_EQ(screen().pixel(48, 20), 0xFFFFFFFFu);
    EXPECT_EQ(screen().pixel(49, 20), 0xFF000000u);
    EXPECT_EQ(screen().pixel(50, 20 + h - 1), 0xFF000000u);
    EXPECT_EQ(screen().pixel(51, 20), 0xFFFFFFFFu);
    EXPECT_EQ(screen().pixel(50, 20 + h), 0xFFFFFFFFu);
    driver->caretHide();
    EXPECT_EQ(screen().pixel(49, 20), 0xFFFFFFFFu);
    driver->caretDestroy();
    owner->free();
}

}  // namespace
}  // namespace qel
