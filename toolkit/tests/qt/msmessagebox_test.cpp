/*
 * Raises the message boxes of the window driver and answers them from inside their own event loop.
 * Because the call that shows a box does not return until a key ends it, a test first queues
 * answerWhenShown and then makes the blocking call. The queued function finds the box on top,
 * copies its lines and buttons into a Shown, and types the keys into the driver. The test reads
 * that record and the answer code after the call returns. With service mode on the same calls must
 * return without a box.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/inputevent.h"
#include "toolkit/okbox.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {
namespace {

// What the box showed when the keys that end it were typed.
struct Shown {
    std::vector<std::string> lines, buttons;
    int boxes = 0;
};

// Once the dialog's loop waits, notes the box on top and types the keys.
void answerWhenShown(MSWindow* driver, Shown& shown, std::vector<const char*> keys) {
    // The timer queues the function until a loop takes events, after answerWhenShown has returned.
    // It holds shown by reference, so the test's Shown must still exist by then, while keys is
    // copied.
    QTimer::singleShot(0, [driver, &shown, keys] {
        View* top = DispDriver::topModalView();
        // With no box on top nothing is noted or typed, so boxes stays 0.
        if (!top || !top->isKindOf(OKBox::classRecord())) return;
        auto* box = static_cast<OKBox*>(top);
        ++shown.boxes;
        auto* text = static_cast<StrArray*>(box->model());
        for (int i = 0; text && i < text->size(); ++i) shown.lines.emplace_back(text->strAt(i));
        for (int i = 0; i < box->buttonCount(); ++i) shown.buttons.emplace_back(box->buttonAt(i)->label());
        // Typed after everything is noted, because these keys end the dialog being read.
        for (const char* k : keys) windowInputMessage(driver, InputMessage::character, {.text = k});
    });
}

class MessageBoxTest : public ScreenDriverTest {
protected:
    void TearDown() override {
        // The start options are static and outlive the driver, so service mode would carry over
        // into later tests if it were not reset here.
        MSWindow::startOptions = {};
        ScreenDriverTest::TearDown();
    }
};

TEST_F(MessageBoxTest, AMessageIsADialogInsideTheMainWindowAndOkIsAnswered) {
    for (int level : {1, 2, 0}) {
        SCOPED_TRACE(level);
        Shown shown;
        answerWhenShown(driver, shown, {"\r"});
        EXPECT_EQ(DispDriver::messageBoxLevel("disk full\nfree some space", level), DispDriver::boxOk);
        EXPECT_EQ(shown.boxes, 1);
        EXPECT_EQ(shown.lines, (std::vector<std::string>{"disk full", "free some space"}));
        EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(DispDriver::topModalView(), nullptr);
    }
}

TEST_F(MessageBoxTest, ConfirmQuitAnswersTheButtonCodeAndNamesTheFileOnItsOwnLine) {
    // Return alone takes Yes and answers 1, a tab before it moves to No and answers 2, and escape
    // answers 0. A name goes on a second line with the question mark, so "a.qel" becomes "a.qel?";
    // a null name leaves a single line.
    struct Case {
        const char* name;
        std::vector<const char*> keys;
        int answer;
        std::vector<std::string> lines;
    } cases[] = {{"a.qel", {"\r"}, 1, {"Do you want to save changes to ", "a.qel?"}},
                 {"a.qel", {"\t", "\r"}, 2, {"Do you want to save changes to ", "a.qel?"}},
                 {nullptr, {"\x1b"}, 0, {"Do you want to save changes?"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Shown shown;
        answerWhenShown(driver, shown, c.keys);
        EXPECT_EQ(driver->confirmQuitDialog(c.name), c.answer);
        EXPECT_EQ(shown.boxes, 1);
        EXPECT_EQ(shown.lines, c.lines);
        EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    }
}

TEST_F(MessageBoxTest, CannotQuitWarnsInADialog) {
    Shown shown;
    answerWhenShown(driver, shown, {"\r"});
    driver->cannotQuitDialog();
    EXPECT_EQ(shown.boxes, 1);
    EXPECT_EQ(shown.lines, std::vector<std::string>{"Windows cannot exit while a Qel program is still running.  "
                                                    "Please stop the Qel program before attempting to exit Windows."});
}

TEST_F(MessageBoxTest, ServiceModeWritesToTheConsoleInsteadOfShowingABox) {
    MSWindow::startOptions.serviceMode = true;
    Shown shown;
    answerWhenShown(driver, shown, {"\r"});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DispDriver::messageBoxLevel("bad", 2), DispDriver::boxOk);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: bad\n\n");
    // Nobody can be asked in service mode, so the call answers 0, the code that escape gives in
    // the dialog.
    EXPECT_EQ(driver->confirmQuitDialog("a.qel"), 0);
    // The queued function has had no loop to run it so far. Running it here, while shown still
    // exists, lets it look for a box, so the count of 0 means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.boxes, 0);
}

}  // namespace
}  // namespace qel
