#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>

#include "toolkit/tests/qt/screenfixture.h"

namespace qel {
namespace {

// What the box showed when a timer pressed one of its buttons.
struct Shown {
    std::string title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    QMessageBox::StandardButtons buttons;
    int boxes = 0;
};

// Presses the button on the modal box that opens next.
void pressWhenShown(Shown& shown, QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [&shown, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        ++shown.boxes;
        shown.title = box->windowTitle().toStdString();
        shown.text = box->text().toStdString();
        shown.icon = box->icon();
        shown.parent = box->parentWidget();
        shown.buttons = box->standardButtons();
        if (QAbstractButton* b = box->button(button)) b->click();
    });
}

class MessageBoxTest : public ScreenDriverTest {
protected:
    void TearDown() override {
        MSWindow::startOptions = {};
        ScreenDriverTest::TearDown();
    }
};

TEST_F(MessageBoxTest, LevelChoosesTitleAndIconAndOkIsAnswered) {
    struct Case {
        int level;
        const char* title;
        QMessageBox::Icon icon;
    } cases[] = {{1, "Caution", QMessageBox::Information},
                 {2, "Error", QMessageBox::Critical},
                 {0, "Error", QMessageBox::Critical}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Shown shown;
        pressWhenShown(shown, QMessageBox::Ok);
        EXPECT_EQ(DispDriver::messageBoxLevel("disk full", c.level), DispDriver::boxOk);
        EXPECT_EQ(shown.boxes, 1);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.text, "disk full");
        EXPECT_EQ(shown.parent, nullptr);
        EXPECT_EQ(shown.buttons, QMessageBox::Ok);
    }
}

TEST_F(MessageBoxTest, ConfirmQuitAnswersTheButtonCodeAndNamesTheFileOnItsOwnLine) {
    MSWindow::startOptions.applicationTitle = "Qel Lab";
    struct Case {
        const char* name;
        QMessageBox::StandardButton press;
        int answer;
        const char* text;
    } cases[] = {{"a.qel", QMessageBox::Yes, 1, "Do you want to save changes to \na.qel?"},
                 {"a.qel", QMessageBox::No, 2, "Do you want to save changes to \na.qel?"},
                 {nullptr, QMessageBox::Cancel, 0, "Do you want to save changes?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Shown shown;
        pressWhenShown(shown, c.press);
        EXPECT_EQ(driver->confirmQuitDialog(c.name), c.answer);
        EXPECT_EQ(shown.boxes, 1);
        EXPECT_EQ(shown.title, "Qel Lab");
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_EQ(shown.parent, driver->windowHandle());
        EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
}

TEST_F(MessageBoxTest, CannotQuitWarnsOnTheMainWindow) {
    Shown shown;
    pressWhenShown(shown, QMessageBox::Ok);
    driver->cannotQuitDialog();
    EXPECT_EQ(shown.boxes, 1);
    EXPECT_EQ(shown.title, "Qel");
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.parent, driver->windowHandle());
    EXPECT_EQ(shown.text,
              "Windows cannot exit while a Qel program is still running.  "
              "Please stop the Qel program before attempting to exit Windows.");
}

TEST_F(MessageBoxTest, ServiceModeWritesToTheConsoleInsteadOfShowingABox) {
    MSWindow::startOptions.serviceMode = true;
    Shown shown;
    pressWhenShown(shown, QMessageBox::Ok);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DispDriver::messageBoxLevel("bad", 2), DispDriver::boxOk);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: bad\n\n");
    EXPECT_EQ(driver->confirmQuitDialog("a.qel"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.boxes, 0);
}

}  // namespace
}  // namespace qel
