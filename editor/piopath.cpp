/*
 * Runs the list view through which a user edits an object's transactions. The list asks its owning
 * view for rows, and the view reads them through an adapter, so a subclass can serve another kind
 * of object by making a different adapter. An editing command usually changes the list through the
 * adapter first, then announces the row to the model's dependents, moves the highlight and marks
 * the object modified. Adding and inserting come down to insertTransAt, which puts in a new line
 * and has editTransAt open the dialog on it. The paste buffer and the editing dialog are shared by
 * the whole program.
 */
#include "editor/piopath.h"

#include <string>
#include <utility>

#include "editor/iotranslines.h"
#include "editor/subviewcopies.h"
#include "editor/transdlg.h"
#include "kinds/miostream.h"
#include "kinds/translist.h"
#include "model/nportdev.h"
#include "model/runcontrol.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/depobject.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "textio/iotrans.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"
#include "toolkit/printlayout.h"
#include "values/compatmode.h"

namespace qel {

QEL_DEFINE_CLASS(TransLines, nullptr);
QEL_DEFINE_CLASS(PIOPath, nullptr, QEL_METHOD("selectLine", &PIOPath::selectLine),
                 QEL_METHOD("addTrans", &PIOPath::addTrans), QEL_METHOD("insertTrans", &PIOPath::insertTrans),
                 QEL_METHOD("deleteTrans", &PIOPath::deleteTrans), QEL_METHOD("copyTrans", &PIOPath::copyTrans),
                 QEL_METHOD("pasteTrans", &PIOPath::pasteTrans), QEL_METHOD("notImported", &PIOPath::notImportedTest),
                 QEL_METHOD("cutAllowed", &PIOPath::cutAllowed), QEL_METHOD("pasteAllowed", &PIOPath::pasteAllowed),
                 QEL_METHOD("printTrans", &PIOPath::printTrans),
                 QEL_METHOD("printTransAllowed", &PIOPath::printTransAllowed));

namespace {

const char* const transMenu = R"menu(
("&Add Trans..." [visibleWhen notImported] [desc "Adds a transaction to the end of the list"] addTrans)
("&Insert Trans...\aCtrl+O" [visibleWhen notImported] [desc "Inserts a transaction before the currently highlighted transaction"] insertTrans)
("C&ut Trans\aCtrl+K" [visibleWhen cutAllowed] [desc "Cuts the currently highlighted transaction to a buffer"] deleteTrans)
("C&opy Trans" [visibleWhen cutAllowed] [desc "Copies the currently highlighted transaction to a buffer"] copyTrans)
("&Paste Trans\aCtrl+Y" [visibleWhen pasteAllowed] [desc "Pastes a transaction from the buffer"] pasteTrans)
("Print Trans" [visibleWhen printTransAllowed] [desc "Prints the detailed dialog box for the currently highlighted transaction"] printTrans)
)menu";

// The buffer of the last copied or cut transaction, one for the whole program, with the
// class of the transactions it was copied from.
struct PasteBuffer {
    std::string text;
    // pasteAllowed compares this with the kind of the receiving list, so a transaction is offered
    // only to a list of the same kind.
    std::string transactionKind;
};

PasteBuffer& buffer() {
    static PasteBuffer b;
    return b;
}

// Hands out the pointer itself, so that the first use can fill it and freeing can set it back to
// null for a later use to make a new dialog.
TransDlg*& sharedDialog() {
    static TransDlg* dialog = nullptr;
    return dialog;
}

// The list keeps no pointer to its view; it climbs the superviews to the nearest PIOPath. The
// answer is null while the list is not attached to one.
PIOPath* ownerOf(const View* v) {
    for (View* up = v ? v->superView() : nullptr; up; up = up->superView())
        if (auto* p = dynamic_cast<PIOPath*>(up)) return p;
    return nullptr;
}


}  // namespace

// ---- The I/O transaction kinds' lines

Object* IOTransLines::list() const { return list_; }
int IOTransLines::numTransactions() const { return list_->numTransactions(); }
int IOTransLines::numLines() const { return int(list_->ioText().size()); }
const char* IOTransLines::lineAt(int i) const { return list_->ioText()[std::size_t(i)].c_str(); }
bool IOTransLines::insertTransAt(int index) { return list_->insertTransAt(index) != nullptr; }
void IOTransLines::insertBlankAt(int index) { list_->insertTransAt(index); }
void IOTransLines::deleteTransAt(int index) { list_->deleteTransAt(index); }
void IOTransLines::addTransStr(const char* text) { list_->addTransStr(text); }
std::string IOTransLines::saveStrAt(int index) const { return list_->transAt(index)->saveStr(); }
std::string IOTransLines::transactionKind() const { return list_->transactionClass()->name(); }

void IOTransLines::parseTestAt(int index) {
    // The test goes through the dialog's own parser, which needs an MIOPath; other transaction
    // lists skip it.
    if (auto* editable = dynamic_cast<MIOPath*>(list_)) PIOPath::sharedTransDialog()->transParseTestAt(editable, index);
}

// Needs a line already at the index, because the text is parsed into it. An error raised by the
// parse or the test passes through to pasteTrans, which takes the line out again.
void IOTransLines::pasteAt(const char* text, int index) {
    list_->parseAt(text, index);
    parseTestAt(index);
    list_->updateTextAt(index);
}

bool IOTransLines::editable() const { return dynamic_cast<MIOPath*>(list_) != nullptr; }

bool IOTransLines::editAt(int index, PackedPoint where) {
    TransDlg* dialog = PIOPath::sharedTransDialog();
    dialog->outsideOrigin(where);
    // The unchecked cast relies on editable() having been asked first, as editTransAt does. The
    // same holds for printAt and printable().
    return dialog->transEditAt(static_cast<MIOPath*>(list_), index) != nullptr;
}

bool IOTransLines::printable() const { return dynamic_cast<MIOPath*>(list_) != nullptr; }

void IOTransLines::printAt(int index, PrintLayout* layout) {
    // A dialog of its own per transaction: the print-out keeps it.
    Owned<TransDlg> dialog(TransDlg::new_());
    dialog->transPrintDlgFor(static_cast<MIOPath*>(list_), index, layout);
    // Given up only after the printing call has returned, so an error raised during it still frees
    // the dialog.
    dialog.release();
}

// ---- The lines

int TransLines::modelSize() const {
    PIOPath* view = ownerOf(this);
    TransListAdapter* list = view ? view->transList() : nullptr;
    return list ? list->numLines() : 0;
}

const char* TransLines::formattedStrAt(int i) const {
    PIOPath* view = ownerOf(this);
    TransListAdapter* list = view ? view->transList() : nullptr;
    // A row outside the list gives null. With 4 lines, rows 0 to 3 have text and row 4 has none.
    if (!list || i < 0 || i >= list->numLines()) return nullptr;
    return list->lineAt(i);
}

bool TransLines::rightButtonUp() {
    PIOPath* view = ownerOf(this);
    if (!view) return ListView::rightButtonUp();
    Owned<MenuView> menu(view->defaultMenu());
    // defaultMenu gives null while editing is not allowed; the click is then used up without a
    // menu.
    if (!menu) return true;
    menu->enableTitleBar();
    menu->performMenuAt(currentEvent.position);
    return true;
}

bool TransLines::keyboardEvent() {
    if (PIOPath* view = ownerOf(this); view && view->keyboardEvent()) return true;
    return ListView::keyboardEvent();
}

// ---- The view

Object* PIOPath::initialize() {
    super::initialize();
    build();
    return this;
}

void PIOPath::build() {
    makeHorizontal();
    edge(true);
    borderWidth(0);
    listView_ = TransLines::new_();
    listView_->borderWidth(2);
    listView_->textSize(25, 4);
    // Selecting a row calls selectLine on this view by its registered name, so the entry in the
    // class definition above must keep the same spelling.
    listView_->selectedAction(Block::new_()->receiverSelector(this, "selectLine"));
    attachField(listView_);
}

Object* PIOPath::copy() const {
    Owned<PIOPath> twin(static_cast<PIOPath*>(super::copy()));
    // The copy starts with the same adapter pointer as the original. Without this line both views
    // would delete one adapter; the copy makes its own on first use.
    twin->adapter_ = nullptr;
    return withSubViewCopies(this, std::move(twin));
}

void PIOPath::adoptCopies(const SubViewCopies& copies) {
    listView_ = copies.of(listView_);
    listView_->selectedAction(Block::new_()->receiverSelector(this, "selectLine"));
}

Object* PIOPath::free() {
    delete adapter_;
    adapter_ = nullptr;
    return super::free();
}

TransListAdapter* PIOPath::makeAdapter(Object* m) const {
    auto* list = dynamic_cast<TransList*>(m);
    return list ? new IOTransLines(list) : nullptr;
}

TransListAdapter* PIOPath::transList() const {
    // The adapter is kept only while it belongs to the present model. After a model change the old
    // one is deleted here, so a pointer from an earlier call must not be held across the change.
    if (adapter_ && adapter_->list() == model()) return adapter_;
    delete adapter_;
    adapter_ = model() ? makeAdapter(model()) : nullptr;
    return adapter_;
}

TransDlg* PIOPath::sharedTransDialog() {
    if (!sharedDialog()) sharedDialog() = TransDlg::new_();
    return sharedDialog();
}

void PIOPath::freeSharedTransDialog() {
    if (sharedDialog()) sharedDialog()->free();
    sharedDialog() = nullptr;
}

const std::string& PIOPath::pasteBuffer() { return buffer().text; }
void PIOPath::pasteBuffer(const char* text) { buffer().text = text ? text : ""; }

// Editing needs a stopped compiled program and, unless the view is always editable, an
// object neither locked nor in the run-only edition.
bool PIOPath::canDoTransOperations() const {
    if (isCompilerEnabled() && !isStopped()) return false;
    if (onDetailView()) return true;
    return !runOnly && !(device() && device()->isLocked());
}

std::string PIOPath::menuText() const { return transMenu; }

MenuView* PIOPath::defaultMenu() {
    if (!canDoTransOperations()) return nullptr;
    return MenuView::newOn(this, menuText().c_str());
}

int PIOPath::highlightedLine() const { return listView_->highlightedLine(); }

void PIOPath::announce(Change change, int index) {
    // A model that is not a DepObject has no dependents to tell and is passed over.
    if (auto* m = dynamic_cast<DepObject*>(model())) m->changedAt(change, index);
}

PIOPath* PIOPath::highlightAndShowNow(int index) {
    if (index < 0) listView_->homeUp();
    else listView_->highlightAndShow(index);
    if (currentDispDriver) currentDispDriver->flush();
    return this;
}

PIOPath* PIOPath::editTrans() {
    const int i = highlightedLine();
    // With nothing highlighted, the index is the number of transactions, which is the empty last
    // row, so editing turns into adding.
    return editTransAt(i >= 0 ? i : (transList() ? transList()->numTransactions() : 0));
}

PIOPath* PIOPath::selectLine() { return editTransAt(highlightedLine()); }

PIOPath* PIOPath::editTransAt(int index) {
    TransListAdapter* list = transList();
    if (!list || !list->editable() || !canDoTransOperations()) return nullptr;
    const int j = index > 0 ? index : 0;
    const int last = list->numLines() - 1;
    // A list with no line at all, not even the empty one, takes a new line too.
    if (last < 0) return insertTransAt(0);
    // For 3 transactions and 4 lines, last is 3; choosing row 3 finds an empty text and 3 >= 3, so
    // a line is inserted there. The comparison with the count keeps a real transaction whose text
    // is empty from being taken for the empty row.
    if (j >= last && !*list->lineAt(last) && j >= list->numTransactions()) return insertTransAt(last);
    bool accepted = false;
    // The dialog is asked to open at the view's top right corner, beside the list. If the edit
    // raises an error, the row is highlighted again before the error is passed on.
    escGuard([&] { accepted = list->editAt(j, {outsideOrigin().x() + outsideWidth(), outsideOrigin().y()}); },
             [&](int) {
                 listView_->highlightAndShow(j);
                 propagateError();
             });
    if (accepted) {
        announce(Change::lineChanged, j);
        setModified();
    }
    listView_->highlightAndShow(j);
    // Null tells insertTransAt that the edit was not accepted, and it then removes the line it had
    // put in.
    return accepted ? this : nullptr;
}

PIOPath* PIOPath::addTrans() { return insertTransAt(transList() ? transList()->numTransactions() : 0); }

PIOPath* PIOPath::insertTrans() {
    const int i = highlightedLine();
    const int n = transList() ? transList()->numTransactions() : 0;
    // The empty row counts as a place to insert. With 3 transactions a highlight on 0 to 3 is used
    // as it is, and no highlight gives 3, the end.
    return insertTransAt(i >= 0 && i <= n ? i : n);
}

PIOPath* PIOPath::insertTransAt(int index) {
    TransListAdapter* list = transList();
    if (!list || index < 0 || !list->editable() || !canDoTransOperations()) return nullptr;
    // The line has to exist before the edit, since the dialog works on a line of the list.
    // Inserting at 3 into 3 transactions makes the count 4, so editTransAt(3) no longer sees an
    // empty row and opens the dialog instead of inserting again.
    if (!list->insertTransAt(index)) return nullptr;
    announce(Change::lineInserted, index);
    listView_->highlightAndShow(index);
    // Cancelling an insertion leaves the list and the buffer as they were.
    const PasteBuffer kept = buffer();
    PIOPath* answer = nullptr;
    // An error has the same outcome as a cancel: the new line goes, its removal is announced and
    // the buffer is restored. Then the error goes on to the caller.
    escGuard([&] { answer = editTransAt(index); },
             [&](int) {
                 list->deleteTransAt(index);
                 announce(Change::lineRemoved, index);
                 buffer() = kept;
                 propagateError();
             });
    if (!answer) {
        list->deleteTransAt(index);
        announce(Change::lineRemoved, index);
        listView_->highlightAndShow(index);
        buffer() = kept;
    } else {
        setModified();
    }
    return answer;
}

PIOPath* PIOPath::addTransStr(const char* text) {
    TransListAdapter* list = transList();
    if (!list) return this;
    const int n = list->numTransactions();
    list->addTransStr(text);
    // The new transaction takes the place of the empty row n, so that row is announced as changed.
    announce(Change::lineChanged, n);
    listView_->highlightAndShow(n);
    return this;
}

bool PIOPath::cutAllowed() const {
    const int i = highlightedLine();
    // The upper bound leaves out the empty row: with 3 transactions, rows 0 to 2 can be cut and
    // row 3 cannot.
    return notImported() && transList() && i >= 0 && i < transList()->numTransactions();
}

bool PIOPath::pasteAllowed() const {
    // The cheap tests come first; takes() sees the text only when there is one and its kind
    // matches.
    return notImported() && transList() && !buffer().text.empty() &&
           buffer().transactionKind == transList()->transactionKind() && transList()->takes(buffer().text.c_str());
}

PIOPath* PIOPath::copyTrans() {
    TransListAdapter* list = transList();
    const int i = highlightedLine();
    if (!list || i < 0 || i >= list->numTransactions()) return this;
    buffer().text = list->saveStrAt(i);
    buffer().transactionKind = list->transactionKind();
    return this;
}

PIOPath* PIOPath::deleteTrans() {
    // Cutting is copying and then deleting, so the text must be saved while the line still exists.
    copyTrans();
    TransListAdapter* list = transList();
    const int i = highlightedLine();
    if (!list || i < 0 || i >= list->numTransactions()) return this;
    list->deleteTransAt(i);
    announce(Change::lineRemoved, i);
    // The same index now holds the transaction that followed, or the empty row if the last one was
    // cut, so repeated cuts work down the list.
    listView_->highlightAndShow(i);
    setModified();
    return this;
}

PIOPath* PIOPath::pasteTrans() {
    TransListAdapter* list = transList();
    if (!list || buffer().text.empty()) return this;
    const int h = highlightedLine();
    // A highlight on the empty row pastes at the end. Without a usable highlight the paste goes to
    // the top, unlike insertTrans, which goes to the end.
    const int i = h >= 0 && h <= list->numTransactions() ? h : 0;
    // pasteAt needs a line to parse into. The insertion is announced only after the parse
    // succeeds, so after a failed one the line can be deleted without announcing a removal.
    list->insertBlankAt(i);
    escGuard(
        [&] {
            list->pasteAt(buffer().text.c_str(), i);
            announce(Change::lineInserted, i);
            listView_->highlightAndShow(i);
            setModified();
        },
        [&](int) {
            list->deleteTransAt(i);
            // The parser's own error is replaced by number 600 with an explanation the user can
            // act on.
            errClear();
            errAddInfo("Cannot paste the cut transaction to this device.");
            errorNumberWithStr(600, "");
        });
    return this;
}

// ---- Printing

bool PIOPath::printAllAllowed() const {
    TransListAdapter* list = transList();
    return list && list->printable() && list->numTransactions() > 0;
}

bool PIOPath::printTransAllowed() const {
    const int i = highlightedLine();
    return printAllAllowed() && i >= 0 && i < transList()->numTransactions();
}

PIOPath* PIOPath::printTransFromThruUsing(int first, int last, PrintLayout* layout) {
    // Both ends are included, so equal first and last print one transaction. The callers have
    // already checked that there is a printable list.
    for (int i = first; i <= last; ++i) transList()->printAt(i, layout);
    return this;
}

PIOPath* PIOPath::printAllTransUsing(PrintLayout* layout) {
    if (printAllAllowed()) printTransFromThruUsing(0, transList()->numTransactions() - 1, layout);
    return this;
}

PIOPath* PIOPath::printTrans() {
    if (!printTransAllowed()) return this;
    Owned<PrintLayout> layout(PrintLayout::new_());
    layout->startGroup();
    printTransFromThruUsing(highlightedLine(), highlightedLine(), layout.get());
    layout->endGroup();
    return this;
}

PIOPath* PIOPath::printAllTrans() {
    if (!printAllAllowed()) return this;
    Owned<PrintLayout> layout(PrintLayout::new_());
    layout->startGroup();
    printAllTransUsing(layout.get());
    layout->endGroup();
    return this;
}

PTabVG* PIOPath::printObjSpecificStuffUsing(PrintLayout* layout) {
    printAllTransUsing(layout);
    return this;
}

// ---- Keys and focus

bool PIOPath::keyboardEvent() {
    // False lets the key go on to the list's own handling, so moving through the rows still works
    // while editing is blocked.
    if (!canDoTransOperations()) return false;
    const InputEvent& e = currentEvent;
    if (e.keyTextLength == 1) {
        // Control codes follow the alphabet: Ctrl+K is 11, N is 14, O is 15, P is 16 and Y is 25.
        // Cut, insert and paste use up their key even when the command is not allowed.
        switch (e.keyText[0]) {
        case 11:
            if (cutAllowed()) deleteTrans();
            return true;
        case 14: listView_->nextLine(); return true;
        case 15:
            if (notImported()) insertTrans();
            return true;
        case 16: listView_->prevLine(); return true;
        case 25:
            if (pasteAllowed()) pasteTrans();
            return true;
        default: return false;
        }
    }
    if (e.keyTextLength != 0) return false;
    // Only the low byte of the key code is compared, so higher bits do not matter here.
    switch (e.keyCode & 0xff) {
    case keyUp: listView_->prevLine(); return true;
    case keyDown: listView_->nextLine(); return true;
    case keyHome: listView_->highlightAndShow(0); return true;
    default: return false;
    }
}

bool PIOPath::couldTakeFocus() { return listView_->couldTakeFocus(); }
bool PIOPath::canTakeFocus() { return listView_->canTakeFocus(); }

void PIOPath::setFocus() {
    // The focus goes to the list, whose keyboardEvent offers each key to this view first.
    if (currentDispDriver) currentDispDriver->setFocus(listView_);
}

void PIOPath::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // The cases below concern only this view's own model. Changes from other senders go straight
    // to the base class, which sees the model's changes as well.
    if (sender && sender == model()) {
        switch (change) {
        case Change::newModel:
            listView_->model(model());
            // The lines take clicks and keys except while a compiled run holds the list.
            if (isCompilerEnabled() && (isRunning() || isPaused())) listView_->disableEditing();
            else listView_->enableEditing();
            break;
        case Change::transactions: listView_->homeUp(); break;
        case Change::postRun: listView_->enableEditing(); break;
        case Change::preRun: listView_->disableEditing(); break;
        case Change::currentTransaction:
            // A negative index means that no transaction is current, and the highlight is removed.
            if (index < 0) listView_->unHighlight();
            else highlightAndShowNow(index);
            break;
        default: break;
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
