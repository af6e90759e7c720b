/*
 * These tests drive the transaction list view, the file and data set views and the data format
 * card against real model objects. A test binds a view to an object with model(), or formatPath()
 * for the card, acts through view methods or simulated input, and then checks the object's text,
 * settings or modified flag; some change the object and check the view instead. The paste buffer
 * and the transaction dialog belong to the PIOPath class, not to one view, so that fixture sets
 * the first and frees the second around each test. Views are freed before the objects they show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/dataformatvg.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/piopath.h"
#include "editor/ptfdataset.h"
#include "editor/ptffile.h"
#include "editor/symexprfield.h"
#include "kinds/tfdataset.h"
#include "editor/transdlg.h"
#include "kinds/tffile.h"
#include "kinds/tfstring.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/iostream.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using TextLines = std::vector<std::string>;

class PIOPathTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        writer = TFFile::new_();
        writer->fileNameDirection(folder.file("out.txt").c_str(), TFFile::Append);
        for (const char* t : {"WRITE TEXT a EOL", "WRITE TEXT b EOL"}) writer->addTransStr(t);
        // Adding transactions is itself a change, so the flag is cleared here; a later
        // isModified() then reports only what the test did.
        writer->clearModified();
        view = PIOPath::new_();
        view->model(writer);
        view->outsideOrigin({10, 10});
        view->setDefaultExtent();
        view->attachTo(driver);
        // The buffer outlives a single view, so it is set here to give each test the same start,
        // whatever an earlier test cut or copied.
        PIOPath::pasteBuffer("");
    }
    // Focus goes first, so the driver no longer refers to a view about to be freed. The view goes
    // before the writer because it still has the writer as its model.
    void TearDown() override {
        driver->setFocus(nullptr);
        view->removeFromSuperView();
        view->free();
        writer->free();
        PIOPath::freeSharedTransDialog();
        WidgetTest::TearDown();
    }
    // type() only queues the key and dispatchNext() handles one event, so pass a single key; its
    // effect can then be checked on return.
    void press(const char* key) {
        type(key);
        dispatchNext();
    }
    // The dialog ends with Cancel as soon as it opens.
    void cancelNextDialog() {
        // Call this before the action that opens the dialog. The step is only stored here and runs
        // once the dialog is waiting for input, so the button's position is read from the open
        // dialog.
        pump.steps.push_back([this] {
            Button* b = PIOPath::sharedTransDialog()->buttonNamed("Cancel");
            const PackedPoint p = b->outsideOrigin() + b->outsideExtent().half();
            send(InputMessage::leftButtonDown, {.point = p});
            send(InputMessage::leftButtonUp, {.point = p});
        });
    }

    TempFolder folder;
    TFFile* writer = nullptr;
    PIOPath* view = nullptr;
};

TEST_F(PIOPathTest, CancellingANewTransactionLeavesTheListAndTheBufferAsTheyWere) {
    view->listView()->highlight(1);
    view->copyTrans();
    ASSERT_EQ(PIOPath::pasteBuffer(), "WRITE TEXT b EOL");
    cancelNextDialog();
    // The empty last row opens the dialog on a new default transaction.
    EXPECT_EQ(view->editTransAt(2), nullptr);
    // The text has one line more than there are transactions: the empty last entry is the edit
    // row, which is why index 2 is valid for two transactions.
    EXPECT_EQ(writer->ioText(), (TextLines{"WRITE TEXT a EOL", "WRITE TEXT b EOL", ""}));
    EXPECT_EQ(PIOPath::pasteBuffer(), "WRITE TEXT b EOL");
    EXPECT_FALSE(writer->isModified());
}

TEST_F(PIOPathTest, CutAndPasteMoveATransactionWithinAndBetweenObjects) {
    view->listView()->highlight(0);
    view->deleteTrans();
    EXPECT_EQ(writer->ioText(), (TextLines{"WRITE TEXT b EOL", ""}));
    // Nothing highlighted: the paste goes to the top.
    view->listView()->unHighlight();
    // Deleting put the cut text into the buffer, so this paste brings "a" back above "b".
    view->pasteTrans();
    EXPECT_EQ(writer->ioText(), (TextLines{"WRITE TEXT a EOL", "WRITE TEXT b EOL", ""}));

    // To String holds the same transactions, so takes the buffer too.
    TFString* other = TFString::new_();
    PIOPath* otherView = PIOPath::new_();
    otherView->model(other);
    EXPECT_TRUE(otherView->pasteAllowed());
    // Pasting does not use the buffer up: the text already pasted into the writer goes into this
    // second object as well.
    otherView->pasteTrans();
    EXPECT_EQ(other->ioText(), (TextLines{"WRITE TEXT a EOL", ""}));
    otherView->free();
    other->free();

    // The edit row is no transaction: nothing to cut.
    view->listView()->highlight(2);
    EXPECT_FALSE(view->cutAllowed());
    // The call is made although cutAllowed() is false, to show that deleteTrans() itself leaves
    // the list alone. The count stays 2 because numTransactions() leaves out the edit row.
    view->deleteTrans();
    EXPECT_EQ(writer->numTransactions(), 2);
}

TEST_F(PIOPathTest, APastedTextTheObjectCannotReadIsRefused) {
    // The unclosed parenthesis makes the expression unreadable, while the statement around it is
    // well formed.
    PIOPath::pasteBuffer("WRITE TEXT (a EOL");
    view->listView()->highlight(1);
    std::vector<std::string> info;
    const Raised r = raised([&] {
        // The inner guard copies the messages while the error is still being handled, and the
        // outer raised() catches the code. Both are needed, because the code alone does not tell
        // which message was added for the paste.
        escGuard([&] { view->pasteTrans(); },
                 [&](int) {
                     for (int i = 0; errorState.errorInfo && i < errorState.errorInfo->size(); ++i)
                         info.emplace_back(errorState.errorInfo->strAt(i));
                     // The error is passed on after the copy; without this raised() would see no
                     // error and the check for 600 would fail.
                     Object::classRecord()->propagateError();
                 });
    });
    EXPECT_EQ(r.code, 600);
    EXPECT_NE(std::find(info.begin(), info.end(), "Cannot paste the cut transaction to this device."), info.end());
    errClear();
    EXPECT_EQ(writer->ioText(), (TextLines{"WRITE TEXT a EOL", "WRITE TEXT b EOL", ""}));
}

// The keys build on each other: the highlight moves from 0 to 1, "b" is cut, the highlight returns
// to 0, and the paste puts "b" above the highlighted "a", which swaps the two lines.
TEST_F(PIOPathTest, TheListKeysMoveCutAndPaste) {
    view->listView()->highlight(0);
    // Keys go to the view that has the focus, so the list needs it before the first press.
    driver->setFocus(view->listView());
    press("\x0e");  // Ctrl+N
    EXPECT_EQ(view->highlightedLine(), 1);
    press("\x0b");  // Ctrl+K
    EXPECT_EQ(writer->ioText(), (TextLines{"WRITE TEXT a EOL", ""}));
    press("\x10");  // Ctrl+P
    EXPECT_EQ(view->highlightedLine(), 0);
    press("\x19");  // Ctrl+Y
    EXPECT_EQ(writer->ioText(), (TextLines{"WRITE TEXT b EOL", "WRITE TEXT a EOL", ""}));
}

class PToFileTest : public WidgetTest {
protected:
    // The tests free their own views and objects; only the focus is left to release before the
    // driver goes.
    void TearDown() override {
        driver->setFocus(nullptr);
        WidgetTest::TearDown();
    }
    TempFolder folder;
};

// Two writers of one file share its overwrite setting, and each view shows it.
TEST_F(PToFileTest, TheClearBoxFollowsTheSettingEveryWriterOfTheFileShares) {
    TFFile* first = TFFile::new_();
    TFFile* second = TFFile::new_();
    first->fileNameDirection(folder.file("shared.txt").c_str(), TFFile::Overwrite);
    second->fileNameDirection(folder.file("shared.txt").c_str(), TFFile::Overwrite);
    PToFile* a = PToFile::new_();
    PToFile* b = PToFile::new_();
    a->model(first);
    b->model(second);
    EXPECT_STREQ(a->directionText(), "To File:");
    EXPECT_STREQ(a->fileNameButton()->label(), folder.file("shared.txt").c_str());
    ASSERT_NE(a->clearModeBox(), nullptr);
    EXPECT_TRUE(b->clearMode());

    a->clearModeBox()->setState(false);
    // The test makes this call itself after setting the box, to carry the box's new state to the
    // writer.
    a->clearModeViewChanged();
    EXPECT_FALSE(first->isWriteMode());
    // Only the first writer's view was touched, so this and the next check show the setting
    // reaching the second writer and its view.
    EXPECT_FALSE(second->isWriteMode());
    EXPECT_FALSE(b->clearMode());
    EXPECT_TRUE(first->isModified());
    a->free();
    b->free();
    first->free();
    second->free();
}

TEST_F(PToFileTest, FromFileShowsItsDirectionAndNoClearBox) {
    FromFile* reader = FromFile::new_();
    reader->fileNameDirection(folder.file("in.txt").c_str(), TFFile::ReadFile);
    PFromFile* v = PFromFile::new_();
    v->model(reader);
    EXPECT_STREQ(v->directionText(), "From File:");
    EXPECT_EQ(v->clearModeBox(), nullptr);
    EXPECT_EQ(v->transactionView()->model(), reader);
    // A new name from elsewhere relabels the button.
    reader->fileName(folder.file("other.txt").c_str());
    EXPECT_STREQ(v->fileNameButton()->label(), folder.file("other.txt").c_str());
    v->free();
    reader->free();
}

TEST_F(PToFileTest, TheDataSetViewsNameTheirFileAndSetTheReadAndTheSearch) {
    ToDataSet* writer = ToDataSet::new_();
    writer->fileNameDirection(folder.file("records.ds").c_str(), TFFile::Overwrite);
    PToDataSet* toView = PToDataSet::new_();
    toView->model(writer);
    EXPECT_STREQ(toView->directionText(), "To DataSet:");
    EXPECT_EQ(toView->transactionView(), nullptr);
    ASSERT_NE(toView->clearModeBox(), nullptr);
    EXPECT_STREQ(toView->clearModeBox()->label(), "Clear File At PreRun");
    EXPECT_TRUE(toView->clearMode());

    FromDataSet* reader = FromDataSet::new_();
    reader->fileNameDirection(folder.file("records.ds").c_str(), TFFile::ReadFile);
    PFromDataSet* fromView = PFromDataSet::new_();
    fromView->model(reader);
    EXPECT_STREQ(fromView->directionText(), "From DataSet:");
    EXPECT_STREQ(fromView->amountField()->str(), "One Record");
    fromView->amountField()->enumValue(FromDataSet::All);
    // The field and the reader are joined in both directions: amountChanged() takes the field's
    // choice to the reader, and setting numberToRead() below brings the field back to "One
    // Record".
    fromView->amountChanged();
    EXPECT_EQ(reader->numberToRead(), FromDataSet::All);
    // The field shows the object's own amount, however it is set.
    reader->numberToRead(FromDataSet::One);
    EXPECT_STREQ(fromView->amountField()->str(), "One Record");
    fromView->searchField()->str("Rec.A<10");
    fromView->searchChanged();
    EXPECT_STREQ(reader->formulaText(), "Rec.A<10");
    EXPECT_TRUE(reader->isModified());
    // The order of the list matters: both views come before the objects they show.
    for (Object* o : std::initializer_list<Object*>{toView, fromView, writer, reader}) o->free();
}

TEST_F(PToFileTest, TheDataFormatCardWritesItsFourSettingsBackToThePath) {
    IOStream* path = IOStream::new_();
    path->eolSequence("\n");
    path->arraySep(" ");
    DataFormatVG* card = DataFormatVG::new_();
    // The path is given before the panel is configured, because the fields are filled from its
    // current settings.
    card->formatPath(path)->configurePanel();
    // The field holds the text in quoted, escaped form: one newline byte shows as four characters,
    // namely quote, backslash, n, quote. On accept the reverse happens, so the six characters
    // typed below become the two bytes CR and LF.
    EXPECT_STREQ(card->eolField()->str(), "\"\\n\"");
    card->eolField()->str("\"\\r\\n\"");
    card->arraySepField()->str("\",\"");
    card->multiFieldChoice()->enumValue(0);
    card->arrayFormatChoice()->enumValue(0);
    card->accept();
    EXPECT_STREQ(path->eolSequence(), "\r\n");
    EXPECT_STREQ(path->arraySep(), ",");
    EXPECT_FALSE(path->multiFieldSyntax());
    EXPECT_FALSE(path->arrayFormat());
    card->free();

    // Without its row the end-of-line text stays as it was.
    DataFormatVG* noEol = DataFormatVG::new_();
    noEol->formatPath(path)->showEOL(false)->configurePanel();
    EXPECT_EQ(noEol->eolField(), nullptr);
    // With no end-of-line field there is nothing to read back, so accept() must skip that setting
    // and keep the CR and LF stored by the first card.
    noEol->accept();
    EXPECT_STREQ(path->eolSequence(), "\r\n");
    noEol->free();
    path->free();
}

}  // namespace
}  // namespace qel
