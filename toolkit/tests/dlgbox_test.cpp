/*
 * Exercises a modal dialog by queueing input as steps for the message pump, running edit(), and
 * then reading what the run left behind: its answer, the selected button, the time-out and stop
 * flags, the beeps and the stack of modal views. The fixture builds the dialog and releases it,
 * while the test bodies add steps before they call edit(), because edit() does not return until
 * the dialog ends. A few tests skip the loop and call the focus search, the button list, the
 * cursor handling or the modal stack directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
#include "toolkit/stdcursors.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// A field that takes the focus but leaves every key to its dialog.
class DialogField : public View {
    QEL_CLASS(DialogField, View)
public:
    bool couldTakeFocus() override { return true; }
    // Follows enabled while couldTakeFocus() stays true, so a disabled field still counts as a
    // kind of view that takes the focus but is passed over for now.
    bool canTakeFocus() override { return enabled; }
    bool enabled = true;
};

// An action that fails.
class FailingTarget : public Object {
    QEL_CLASS(FailingTarget, Object)
public:
    void fail() { errNumber(704); }
};

QEL_DEFINE_CLASS(DialogField, nullptr);
// The selector is registered under the name "fail" because the block in the button action test
// finds the method by that string.
QEL_DEFINE_CLASS(FailingTarget, nullptr, QEL_METHOD("fail", &FailingTarget::fail));

namespace {

// A dialog of two fields (the second can be disabled) over OK and Cancel, run by input
// the pump delivers one step at a time.
class DialogTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        dialog = DlgBox::new_();
        // The loop variable is a reference to the pointer, so the assignment fills the fixture's
        // array and not a copy.
        for (DialogField*& f : fields) {
            f = DialogField::new_();
            f->outsideExtent({80, 20});
            dialog->addField(f);
        }
        // OK is added before Cancel, which gives them the indexes 0 and 1 that the tests expect
        // from selectedButton().
        ok = dialog->addOKButton();
        cancel = dialog->addCancelButton();
        dialog->outsideOrigin({100, 100});
        dialog->setDefaultExtent();
    }
    void TearDown() override {
        // The focus may still be on a field or button of the dialog, so it is dropped before the
        // dialog that holds them is freed.
        driver->setFocus(nullptr);
        dialog->free();
        WidgetTest::TearDown();
    }
    // Each input runs in a step of its own, after the dialog handled the one before.
    void script(const std::vector<std::function<void()>>& inputs) {
        // Steps are appended, so a test that runs the dialog twice can queue the second run's
        // input after the first has ended.
        for (const auto& input : inputs) pump.steps.push_back(input);
    }
    PackedPoint centre(View* v) const { return v->outsideOrigin() + v->outsideExtent().half(); }
    std::string focusName() const {
        View* f = driver->getFocus();
        if (f == fields[0]) return "field0";
        if (f == fields[1]) return "field1";
        if (f == ok) return "OK";
        if (f == cancel) return "Cancel";
        return f ? "other" : "none";
    }

    DlgBox* dialog = nullptr;
    DialogField* fields[2] = {};
    Button* ok = nullptr;
    Button* cancel = nullptr;
};

TEST_F(DialogTest, EachEndingAnswersTheDialogOnlyWhenItWasAccepted) {
    struct Case {
        const char* name;
        std::function<void()> input;
        bool accepted;
        int selected;
    };
    const std::vector<Case> cases = {
        {"Enter in a field", [this] { type("\r"); }, true, 0},
        {"click on OK", [this] { click(centre(ok)); }, true, 0},
        {"Escape", [this] { type("\x1b"); }, false, 1},
        {"Control+C", [this] { type("\x03"); }, false, 1},
        {"click on Cancel", [this] { click(centre(cancel)); }, false, 1},
        {"Enter with Cancel focused",
         [this] {
             // The focus is set on the driver directly, so the dialog is then told by hand that
             // Cancel took it. Enter must now choose Cancel, index 1, where the first case had it
             // choose OK.
             driver->setFocus(cancel);
             dialog->superViewNotifyCode(cancel, notifyTookFocus);
             type("\r");
         },
         false, 1},
    };
    // The same dialog is run once per case, so an ending that left it attached or on the modal
    // stack would also spoil the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({c.input});
        DlgBox* answer = dialog->edit();
        EXPECT_EQ(answer, c.accepted ? dialog : nullptr);
        EXPECT_EQ(dialog->selectedButton(), c.selected);
        EXPECT_EQ(dialog->superView(), nullptr);
        EXPECT_EQ(DispDriver::topModalView(), nullptr);
    }
}

// The loop blocks once for the whole time; a time-out is never an acceptance, even
// though the dialog has a cancel button that was not chosen.
TEST_F(DialogTest, ATimeOutAnswersNilAfterOneBlockingWait) {
    dialog->timeout(2);
    EXPECT_EQ(dialog->edit(), nullptr);
    EXPECT_TRUE(dialog->timedOut());
    // The limit is given in seconds and the wait in milliseconds: 2 becomes a single wait of 2000.
    EXPECT_EQ(pump.timeouts, std::vector<int>{2000});
    // Zero is a limit that has already run out, not the absence of one: with no input queued the
    // dialog still ends as timed out.
    dialog->timeout(0);
    EXPECT_EQ(dialog->edit(), nullptr);
    EXPECT_TRUE(dialog->timedOut());
}

TEST_F(DialogTest, InputBeforeTheDeadlineKeepsTheDialogRunning) {
    dialog->timeout(2);
    script({[&] { type("\r"); }});
    EXPECT_EQ(dialog->edit(), dialog);
    EXPECT_FALSE(dialog->timedOut());
}

TEST_F(DialogTest, TheStopButtonEndsTheDialogOnlyWhenAllowed) {
    View* stop = View::new_();
    stop->outsideOrigin({5, 5});
    stop->outsideExtent({20, 20});
    stop->attachTo(driver);
    host.stop = stop;
    // The stop view covers 5 to 25 both ways, clear of the dialog at 100,100, so the click at
    // 10,10 hits it. While stop hits are not allowed the click just beeps, and Escape is needed to
    // end the run.
    script({[&] { click({10, 10}); }, [&] { type("\x1b"); }});
    EXPECT_EQ(dialog->edit(), nullptr);
    EXPECT_FALSE(dialog->stopButtonHit());
    EXPECT_EQ(driver->beeps, 1);
    dialog->allowStopButtonHits(true);
    script({[&] { click({10, 10}); }});
    EXPECT_EQ(dialog->edit(), nullptr);
    EXPECT_TRUE(dialog->stopButtonHit());
    // No button was chosen, so the index is -1, which tells a stop apart from Cancel's 1.
    EXPECT_EQ(dialog->selectedButton(), -1);
}

TEST_F(DialogTest, TabRingsThroughTheFieldsThenTheButtons) {
    fields[1]->enabled = false;
    std::vector<std::string> seen;
    // Notes the focus before the step's key is sent, so an entry shows the effect of the key in
    // the step before.
    const auto note = [&] { seen.push_back(focusName()); };
    // With the second field disabled the ring is field0, OK, Cancel. Three Tabs go round it back
    // to field0, Shift+Tab steps back to Cancel, Control+P back to OK and Control+N on to Cancel,
    // where Escape ends the run.
    script({[&] { note(), type("\t"); }, [&] { note(), type("\t"); }, [&] { note(), type("\t"); },
            [&] { note(), type("\t", modifierShift); }, [&] { note(), type("\x10"); },
            [&] { note(), type("\x0e"); }, [&] { note(), type("\x1b"); }});
    dialog->edit();
    EXPECT_EQ(seen, (std::vector<std::string>{"field0", "OK", "Cancel", "field0", "Cancel", "OK", "Cancel"}));
}

// A push button among the fields is a field: Tab goes on to the next field, not to the
// button row.
TEST_F(DialogTest, TabFromAButtonAmongTheFieldsGoesToTheNextField) {
    DlgBox* d = DlgBox::new_();
    Button* inField = Button::new_();
    inField->label("Browse");
    d->addField(inField);
    auto* after = DialogField::new_();
    d->addField(after);
    d->addOKButton();
    driver->setFocus(inField);
    EXPECT_EQ(d->nextEditField(), after);
    // Going back from the first field wraps round to the end of the ring, here the lone button of
    // the row.
    EXPECT_EQ(d->prevEditField(), d->buttonAt(0));
    driver->setFocus(nullptr);
    d->free();
}

TEST_F(DialogTest, TheDefaultButtonFollowsTheFocus) {
    std::vector<bool> okDefault, cancelDefault;
    const auto note = [&] {
        okDefault.push_back(ok->isDefaultPushButton());
        cancelDefault.push_back(cancel->isDefaultPushButton());
    };
    // The three Tabs are queued in one step and move the focus from field0 through field1 and OK
    // to Cancel. The two empty steps give the loop turns to handle them before the second note is
    // taken.
    script({[&] { note(), type("\t"), type("\t"), type("\t"); }, [] {}, [] {}, [&] { note(), type("\x1b"); }});
    dialog->edit();
    EXPECT_EQ(okDefault, (std::vector<bool>{true, false}));
    EXPECT_EQ(cancelDefault, (std::vector<bool>{false, true}));
}

TEST_F(DialogTest, APressOutsideBeepsAndARightReleaseThereDoesNothing) {
    script({[&] {
                send(InputMessage::rightButtonDown, {.point = {5, 400}});
                send(InputMessage::rightButtonUp, {.point = {5, 400}});
            },
            [] {}, [&] { type("\x1b"); }});
    dialog->edit();
    EXPECT_EQ(driver->beeps, 1);
}

TEST_F(DialogTest, ButtonsAreFoundByLabelAndTheFirstAddedAcceptButtonStaysDefault) {
    DlgBox* d = DlgBox::new_();
    d->addButton("Close");
    d->addOKButton();
    // Adding OK second does not take the default away from Close at index 0.
    EXPECT_EQ(d->defaultButtonIndex(), 0);
    EXPECT_EQ(d->buttonNamed("close"), d->buttonAt(0));
    EXPECT_EQ(d->buttonNamed("ok"), d->buttonAt(1));
    d->removeButton("CLOSE");
    // Removing the default button leaves the dialog without one; the remaining OK is not promoted.
    EXPECT_EQ(d->defaultButtonIndex(), -1);
    EXPECT_EQ(d->buttonCount(), 1);
    EXPECT_EQ(raised([&] { d->addButtonMessage("Bad", "noSuchSelectorAnywhere"); }).message,
              "Internal Error:  Invalid selector for button");
    d->free();
}

TEST_F(DialogTest, AnErrorInAButtonActionTakesTheDialogOffTheScreenAndGoesOn) {
    FailingTarget* target = FailingTarget::new_();
    ok->onAction(Block::new_()->receiverSelector(target, "fail"));
    script({[&] { click(centre(ok)); }});
    // The error passes out through edit() to the caller, so the checks below show that the dialog
    // was detached and taken off the modal stack on the way.
    EXPECT_EQ(raisedCode([&] { dialog->edit(); }), 704);
    EXPECT_EQ(dialog->superView(), nullptr);
    EXPECT_EQ(DispDriver::topModalView(), nullptr);
    EXPECT_EQ(driver->getModalBehavior(), 0);
    target->free();
}

// Over the edges and corners of a dialog the user may resize, the cursor shows the way it
// sizes; elsewhere, and on a dialog of fixed size, it stays.
TEST_F(DialogTest, TheCursorShowsTheResizeDirectionOnTheFrame) {
    // Cursors the test can tell apart; the recording driver makes none.
    int shapes[numStdCursors];
    CursorHandle made[numStdCursors];
    // Saves the real handle, then puts a distinct address in its place. The integers are never
    // read; their addresses alone serve as cursors.
    for (int i = 0; i < numStdCursors; ++i) made[i] = stdCursors[i], stdCursors[i] = &shapes[i];
    const PackedPoint o = dialog->visualOrigin(), e = dialog->visualExtent();
    // The last pixel inside the frame is origin plus extent minus one: an origin of 100 and a
    // width of 200 give 299.
    const int right = o.x() + e.x() - 1, bottom = o.y() + e.y() - 1, middle = o.y() + e.y() / 2;
    const struct {
        PackedPoint at;
        bool resizable;
        // A value of -1 means that no cursor may be applied.
        int cursor;
    } cases[] = {
        {{o.x() + 1, middle}, true, sizeWECursor},
        {{right - 1, bottom - 1}, true, sizeNWSECursor},
        {{right - 1, o.y() + 1}, true, sizeNESWCursor},
        {{o.x() + e.x() / 2, bottom}, true, sizeNSCursor},
        {{o.x() + e.x() / 2, middle}, true, -1},
        {{o.x() + 1, middle}, false, -1},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a null afterwards proves nothing was applied and is not
        // left from the case before.
        driver->lastApplied = nullptr;
        dialog->allowUserResize(c.resizable);
        currentEvent.position = c.at;
        dialog->nonClientCursorMove();
        EXPECT_EQ(driver->lastApplied, c.cursor < 0 ? nullptr : stdCursors[c.cursor]) << RecordingDriver::text(c.at) << " " << c.resizable;
    }
    // The cursor table is shared beyond this test, so the saved handles are put back.
    std::copy(std::begin(made), std::end(made), stdCursors);
}

TEST_F(DialogTest, TheModalStackRefusesTheThirtyFirstDialog) {
    std::vector<View*> views;
    for (int i = 0; i < 30; ++i) {
        views.push_back(View::new_());
        driver->addingModalView(views.back());
    }
    View* extra = View::new_();
    EXPECT_EQ(raised([&] { driver->addingModalView(extra); }).message, "Internal Error:  Too many nested dialogs");
    // A refused view leaves the stack as it was: the depth stays 30 and the thirtieth view stays
    // on top.
    EXPECT_EQ(driver->getModalBehavior(), 30);
    EXPECT_EQ(DispDriver::topModalView(), views.back());
    // Views come off in the reverse of the order they went on, and each leaves the stack before it
    // is freed. The extra view was never stacked, so it just needs freeing.
    for (auto v = views.rbegin(); v != views.rend(); ++v) driver->removingModalView(*v), (*v)->free();
    extra->free();
}

}  // namespace
}  // namespace qel
