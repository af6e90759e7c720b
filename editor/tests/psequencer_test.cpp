/*
 * Drives a Sequencer's list view through editing, pasting, mouse clicks and its Logging card, and
 * compares what the view shows with what the device stores. The fixture puts the view on a device
 * with two transactions; the tests then call the view directly or send mouse events through the
 * driver. The transaction dialog and the paste buffer belong to classes, not to one view, so the
 * fixture resets them for each test. A call that opens the dialog returns once it is answered, so
 * the answer must be queued in pump.steps beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/enumcycfield.h"
#include "editor/genfield.h"
#include "editor/piopath.h"
#include "editor/propdlg.h"
#include "editor/psequencer.h"
#include "editor/seqconfigvg.h"
#include "editor/seqdlg.h"
#include "editor/tests/menulabels.h"
#include "kinds/sequencer.h"
#include "kinds/tfstring.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/rolodex.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using SeqLines = std::vector<std::string>;

class PSequencerTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        seq = static_cast<Sequencer*>(Sequencer::new_());
        for (const char* t : {"test1 LOGEN TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t", "volts TESTEX:v \tLIMITEX: 3 GT 4 \t"})
            seq->addTransStr(t);
        // Adding the transactions is set-up, so the flag is cleared and isModified then reports
        // only what the test itself does.
        seq->clearModified();
        view = PSequencer::new_();
        view->model(seq);
        view->outsideOrigin({10, 10});
        view->setDefaultExtent();
        view->attachTo(driver);
        // The buffer would otherwise carry a cut or copied transaction from one test into the
        // next.
        PIOPath::pasteBuffer("");
    }
    void TearDown() override {
        // Focus is dropped and the view leaves the driver before it is freed, and the view goes
        // before the Sequencer it shows. The base class is torn down last.
        driver->setFocus(nullptr);
        view->removeFromSuperView();
        view->free();
        seq->free();
        PSequencer::freeTransDialog();
        WidgetTest::TearDown();
    }
    // Includes the empty line at the end, so two transactions give three entries.
    SeqLines lines() const {
        SeqLines out;
        for (int i = 0; i < view->listView()->modelSize(); ++i) out.emplace_back(view->listView()->formattedStrAt(i));
        return out;
    }
    void pressInDialog(const char* button) {
        Button* b = PSequencer::transDialog()->buttonNamed(button);
        // The centre of the button: its origin plus half its extent. The dialog must already be
        // open.
        const PackedPoint p = b->outsideOrigin() + b->outsideExtent().half();
        send(InputMessage::leftButtonDown, {.point = p});
        send(InputMessage::leftButtonUp, {.point = p});
    }
    // The dialog's button is pressed as soon as it opens.
    void pressInNextDialog(const char* button) {
        // The step keeps the pointer and not a copy of the text, so the name must still exist when
        // the step runs, as a string literal does.
        pump.steps.push_back([this, button] { pressInDialog(button); });
    }

    Sequencer* seq = nullptr;
    PSequencer* view = nullptr;
};

TEST_F(PSequencerTest, TheListShowsEachTransactionsSummaryAndAnEmptyLine) {
    // The range text "0 LE .5 LE 1" is shown as "0 <= (.5) <= 1" and the limit "3 GT 4" as "(3) >
    // 4". The test expression and the LOGEN mark do not appear.
    EXPECT_EQ(lines(), (SeqLines{"   test1 0 <= (.5) <= 1  ", "   volts (3) > 4  ", ""}));
    Owned<MenuView> menu(view->defaultMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menutesting::labels(menu.get()),
              "&Add Trans...|&Insert Trans...\\aCtrl+O|C&ut Trans\\aCtrl+K|C&opy Trans|&Paste Trans\\aCtrl+Y|Print Trans");
}

// The empty line opens the dialog on a new default transaction: Cancel takes it out
// again, OK keeps it.
TEST_F(PSequencerTest, TheEmptyLineAddsATransactionThroughTheDialog) {
    pressInNextDialog("Cancel");
    // Index 2 is the line after the two transactions. A null result means cancelled, and the
    // modified flag must stay clear even though a transaction was added for a while.
    EXPECT_EQ(view->editTransAt(2), nullptr);
    EXPECT_EQ(seq->numTransactions(), 2);
    EXPECT_FALSE(seq->isModified());

    pressInNextDialog("OK");
    EXPECT_NE(view->editTransAt(2), nullptr);
    ASSERT_EQ(seq->numTransactions(), 3);
    EXPECT_EQ(seq->transAt(2)->saveStr(), "test3 LOGEN TESTEX:testFunc(a) \tRANGEEX: 0 LE .5 LE 1 \t");
    EXPECT_EQ(lines().back(), "");
    // The highlight is on the new transaction, not on the empty line that now follows it at index
    // 3.
    EXPECT_EQ(view->highlightedLine(), 2);
}

// Cut and paste move transactions within a Sequencer and to another; a pasted name
// already taken gets the next free variant. I/O transactions do not paste here.
TEST_F(PSequencerTest, CutAndPasteMoveTransactions) {
    view->listView()->highlight(0);
    view->deleteTrans();
    EXPECT_EQ(lines(), (SeqLines{"   volts (3) > 4  ", ""}));
    view->listView()->highlight(1);
    view->pasteTrans();
    EXPECT_EQ(seq->transAt(1)->name(), "test1");
    view->listView()->highlight(0);
    view->pasteTrans();
    EXPECT_EQ(seq->transAt(0)->name(), "test1x1");

    Owned<Sequencer> other(static_cast<Sequencer*>(Sequencer::new_()));
    PSequencer* otherView = PSequencer::new_();
    otherView->model(other.get());
    EXPECT_TRUE(otherView->pasteAllowed());
    otherView->pasteTrans();
    ASSERT_EQ(other->numTransactions(), 1);
    // The buffer still holds the original name, which is free in the other Sequencer, so no
    // variant is made.
    EXPECT_EQ(other->transAt(0)->name(), "test1");
    otherView->free();

    Owned<TFString> writer(TFString::new_());
    PIOPath* ioView = PIOPath::new_();
    ioView->model(writer.get());
    // The same buffer serves both kinds of view, but it now holds a Sequencer transaction, which
    // the I/O view does not accept.
    EXPECT_FALSE(ioView->pasteAllowed());
    ioView->free();
}

// A pasted transaction with a value the dialog cannot show is refused, and the list
// stays as it was.
TEST_F(PSequencerTest, APastedTransactionTheDialogCannotShowIsRefused) {
    view->listView()->highlight(0);
    view->copyTrans();
    // Replaces the copied text with a range whose two comparisons point in opposite directions, LT
    // and then GE.
    PIOPath::pasteBuffer("t TESTEX:a \tRANGEEX: 1 LT 2 GE 3 \t");
    const int code = raisedCode([&] { view->pasteTrans(); });
    EXPECT_EQ(code, 600);
    EXPECT_EQ(seq->numTransactions(), 2);
    EXPECT_EQ(seq->transAt(0)->name(), "test1");
}

// A click on a line highlights it; a double click opens the dialog on it.
TEST_F(PSequencerTest, TheLinesTakeClicks) {
    const PackedPoint p = view->listView()->positionOf(*driver, 1) + PackedPoint(5, 3);
    // Press and release are both sent before the single dispatch, so the release is already
    // waiting when the press is handled.
    send(InputMessage::leftButtonDown, {.point = p});
    send(InputMessage::leftButtonUp, {.point = p});
    dispatchNext();
    EXPECT_EQ(view->highlightedLine(), 1);
    std::string shownName;
    // Runs while the dialog is open, during the dispatch below. The name is read before Cancel
    // closes the dialog.
    pump.steps.push_back([&] {
        shownName = PSequencer::transDialog()->textField(SeqTransBuffer::name)->str();
        pressInDialog("Cancel");
    });
    send(InputMessage::leftButtonDoubleClick, {.point = p});
    send(InputMessage::leftButtonUp, {.point = p});
    dispatchNext();
    EXPECT_EQ(shownName, "volts");
}

// The running transaction is highlighted as the Sequencer tells it.
TEST_F(PSequencerTest, TheRunningTransactionIsHighlighted) {
    seq->changedAt(Change::currentTransaction, 1);
    EXPECT_EQ(view->highlightedLine(), 1);
    // An index of -1 means that no transaction is running, and the highlight is removed.
    seq->changedAt(Change::currentTransaction, -1);
    EXPECT_LT(view->highlightedLine(), 0);
}


// The Logging card shows and stores the log fields and the logging expression; the
// "transaction" field has no box and keeps its setting.
TEST_F(PSequencerTest, TheLoggingCardSetsTheFieldsAndTheExpression) {
    // Only the transaction field is set by hand; the Name, Result and Pass ticks found below were
    // not set here.
    LogFieldSet start;
    start.set(LogField::transaction, true);
    seq->logFields(start);
    {
        Owned<PropDlg> dialog(PropDlg::new_());
        view->addPropertiesTo(dialog.get());
        SeqConfigVG* card = view->loggingTab();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(dialog->roloDex()->vgAtLabel("Logging"), card);
        std::vector<std::string> ticked;
        for (int i = 0; i < 8; ++i)
            if (card->box(i)->isActive()) ticked.emplace_back(card->box(i)->label());
        EXPECT_EQ(ticked, (std::vector<std::string>{"Name", "Result", "Pass"}));
        EXPECT_STREQ(card->modeChoice()->str(), "Log to Output Pin Only");
        // In the mode that logs to the output pin only, the expression field exists but is not
        // placed on the card.
        EXPECT_EQ(card->expressionField()->superView(), nullptr);

        card->modeChoice()->enumValue(1);
        // Tells the card about the new choice, as a user's selection would, and the card then
        // shows the expression field.
        card->modeChoice()->sendDependentMessage();
        ASSERT_NE(card->expressionField()->superView(), nullptr);
        // The expression was not typed in: the field offers this default, and OK stores it in the
        // Sequencer.
        EXPECT_STREQ(card->expressionField()->str(), "logTest(thisTest.result)");
        card->box(1)->setState(true);  // Nominal
        card->box(0)->setState(false);  // Name
        view->setPropertiesFrom(dialog.get());
    }
    EXPECT_STREQ(seq->logProc(), "logTest(thisTest.result)");
    EXPECT_FALSE(seq->logFields().has(LogField::name));
    EXPECT_TRUE(seq->logFields().has(LogField::nominal));
    // Storing the boxes must keep a field that has none, instead of building the set from the
    // boxes alone.
    EXPECT_TRUE(seq->logFields().has(LogField::transaction));
    EXPECT_TRUE(seq->isModified());

    // Back to the output pin only: the expression goes.
    Owned<PropDlg> dialog(PropDlg::new_());
    view->addPropertiesTo(dialog.get());
    // Fetched again because the new dialog has its own card; the earlier dialog ended with its
    // block.
    SeqConfigVG* card = view->loggingTab();
    EXPECT_EQ(card->modeChoice()->enumValue(), 1);
    card->modeChoice()->enumValue(0);
    card->modeChoice()->sendDependentMessage();
    EXPECT_EQ(card->expressionField()->superView(), nullptr);
    view->setPropertiesFrom(dialog.get());
    // Without an expression the Sequencer returns null, not an empty string.
    EXPECT_EQ(seq->logProc(), nullptr);
}

}  // namespace
}  // namespace qel
