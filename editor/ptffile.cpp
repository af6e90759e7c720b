/*
 * Shows a file object's name, direction, clear setting and transactions, and carries the user's
 * clicks back to it. The base class builds the parts, and virtual answers from each kind decide
 * which of them exist, so the clear box and the list may be null. Clicks arrive through blocks
 * that name a method, which the subclass overrides to change the file. The file's announcements
 * then bring the button and box into line with it. A copied view has to adopt its own parts before
 * its actions are bound.
 */
#include "editor/ptffile.h"

#include <cstring>
#include <string>

#include "editor/filelist.h"
#include "editor/piopath.h"
#include "editor/propdlg.h"
#include "editor/subviewcopies.h"
#include "kinds/tffile.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "textio/iostream.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

// bindActions() reaches these two by name. The pointers are to virtual methods, so a call through
// them runs the subclass's override.
QEL_DEFINE_CLASS(PTFFile, nullptr, QEL_METHOD("setFileName", &PTFFile::setFileName),
                 QEL_METHOD("clearModeViewChanged", &PTFFile::clearModeViewChanged));
QEL_DEFINE_CLASS(PToFile, nullptr);
QEL_DEFINE_CLASS(PFromFile, nullptr);

Object* PTFFile::initialize() {
    super::initialize();
    makeVertical();
    edge(false);
    stretchViewsToFill(true);
    spaceViewsEqually(false);
    ViewGroup* fileRow = ViewGroup::horizontal();
    fileRow->edge(false)->canStretchY(false);
    fileRow->stretchViewsToFill(false)->spaceViewsEqually(false)->leftJustify();
    fileRow->attachTo(this);
    directionLabel_ = StringView::new_();
    // A first text only: the newModel announcement replaces it once the object's real direction is
    // known.
    directionLabel_->str(directionWord(false));
    directionLabel_->attachTo(fileRow);
    fileNameButton_ = Button::new_();
    fileNameButton_->label("myfile");
    fileNameButton_->attachTo(fileRow);
    // The kind's answers settle which pointers stay null. A PToDataSet, for example, gets a clear
    // box but no transaction list, and a PFromFile the reverse.
    if (showclearModeView()) {
        // A row with the group's own spacing: its one check box, which cannot stretch,
        // stands centred.
        ViewGroup* clearRow = ViewGroup::horizontal();
        clearRow->edge(false)->canStretchY(false);
        clearRow->attachTo(this);
        clearModeBox_ = CheckBox::new_();
        clearModeBox_->label(clearBoxLabel());
        clearModeBox_->attachTo(clearRow);
    }
    if (showsTransactions()) {
        transactionView_ = PIOPath::new_();
        transactionView_->attachTo(this);
    }
    bindActions();
    createFieldList();
    return this;
}

Object* PTFFile::copy() const { return withSubViewCopies(this, Owned<PTFFile>(static_cast<PTFFile*>(super::copy()))); }

// Trades each pointer for its counterpart in the copy. The box and the list may be null here, for
// kinds that lack them.
void PTFFile::adoptCopies(const SubViewCopies& copies) {
    directionLabel_ = copies.of(directionLabel_);
    fileNameButton_ = copies.of(fileNameButton_);
    clearModeBox_ = copies.of(clearModeBox_);
    transactionView_ = copies.of(transactionView_);
    // The blocks hold their receiver, so the copy needs new ones that name itself.
    bindActions();
}

void PTFFile::bindActions() {
    fileNameButton_->onAction(Block::new_()->receiverSelector(this, "setFileName"));
    if (!clearModeBox_) return;
    clearModeBox_->onAction(Block::new_()->receiverSelector(this, "clearModeViewChanged"));
    clearModeBox_->offAction(Block::new_()->receiverSelector(this, "clearModeViewChanged"));
}

TFFile* PTFFile::file() const { return dynamic_cast<TFFile*>(model()); }

const char* PTFFile::directionText() const { return directionLabel_->str(); }

PIOPath* PTFFile::addTrans() { return transactionView_ ? transactionView_->addTrans() : nullptr; }
PIOPath* PTFFile::insertTrans() { return transactionView_ ? transactionView_->insertTrans() : nullptr; }

PTFFile* PTFFile::setFileName() { subclassResponsibility("setFileName"); }

// The direction only picks the chooser's question; it is not passed to the file. Cancelling, or
// confirming an empty name, leaves the file as it was.
void PTFFile::setFileNameForViewDirection(PTFFile* view, int direction) {
    TFFile* f = view->file();
    if (!f) return;
    Owned<FileList> dialog(FileList::new_());
    dialog->label(view->chooserTitle(direction == TFFile::ReadFile));
    dialog->name(f->fileName() ? f->fileName() : "");
    dialog->setDefaultExtent();
    if (view->isAttachedToDisplay()) dialog->centerWithin(view);
    else if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    if (!dialog->edit()) return;
    // The text is copied out because the dialog is released before the name is used.
    const std::string chosen = dialog->str() ? dialog->str() : "";
    dialog.reset();
    if (!chosen.empty()) f->fileName(chosen.c_str());
}

PTFFile* PTFFile::setFileNameEditStatus() {
    TFFile* f = file();
    if (f && f->fileNameInput()) {
        if (fileNameButton_->editEnabled()) fileNameButton_->disableEditing();
    } else if (!fileNameButton_->editEnabled()) {
        fileNameButton_->enableEditing();
    }
    return this;
}

// Kinds without a clear box need no override, since bindActions() returns before binding this when
// there is no box.
PTFFile* PTFFile::clearModeViewChanged() { subclassResponsibility("clearModeViewChanged"); }

bool PTFFile::clearMode() const { return clearModeBox_ && clearModeBox_->isActive(); }

PTFFile* PTFFile::clearMode(bool on) {
    if (clearModeBox_ && clearModeBox_->isActive() != on) clearModeBox_->setState(on);
    return this;
}

void PTFFile::showFileName() {
    TFFile* f = file();
    const char* name = f && f->fileName() ? f->fileName() : "";
    // A missing name counts as empty on both sides, as strcmp() must not be given null. Layout and
    // repainting are spent only on a name that differs.
    if (std::strcmp(name, fileNameButton_->label() ? fileNameButton_->label() : "") != 0) {
        fileNameButton_->label(name);
        if (superView()) reLayout();
        fileNameButton_->repaint();
    }
    // Outside the comparison, because an input can come or go while the name stays the same.
    setFileNameEditStatus();
}

void PTFFile::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        switch (change) {
        case Change::inputAdded:
        case Change::inputDeleted:
        case Change::value: showFileName(); break;
        case Change::newModel:
            if (TFFile* f = file()) {
                directionLabel_->str(directionWord(f->ioDirection() == MIOPath::Reads));
                if (transactionView_) transactionView_->model(f);
                showFileName();
            }
            break;
        default: break;
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

PTFFile* PToFile::setFileName() {
    setModified();
    setFileNameForViewDirection(this, TFFile::Append);
    return this;
}

PTFFile* PToFile::clearModeViewChanged() {
    TFFile* f = file();
    // When the box was set from the file the two agree, and this returns without marking anything
    // modified. If the user ticks it while the file appends, they differ, and the file goes over
    // to Overwrite.
    if (!f || clearMode() == f->isWriteMode()) return this;
    f->setWriteModeTo(clearMode() ? TFFile::Overwrite : TFFile::Append);
    setModified();
    return this;
}

void PToFile::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Follows value as well as newModel, because another writer of the same file may have changed
    // the shared setting.
    if (sender && sender == model() && (change == Change::value || change == Change::newModel))
        if (TFFile* f = file()) clearMode(f->isWriteMode());
    PTFFile::updateBecauseChangedAt(sender, change, index);
}

PTabVG* PToFile::addPropertiesTo(PropDlg* dialog) {
    // Asked before the base class gets the dialog, since adding its pages may change the answer.
    const bool claimed = dialog->kindPagesClaimed();
    super::addPropertiesTo(dialog);
    formatCard_.addTo(dialog, claimed || !hasDataFormat(), file() ? file()->ioPathForWrite() : nullptr, true);
    return this;
}

PTabVG* PToFile::setPropertiesFrom(PropDlg* dialog) {
    // The object counts as modified only if apply() returns true; the cancel path drops the card
    // and marks nothing.
    if (formatCard_.apply()) setModified();
    return super::setPropertiesFrom(dialog);
}

PTabVG* PToFile::cancelledPropertiesFrom(PropDlg* dialog) {
    formatCard_.drop();
    return super::cancelledPropertiesFrom(dialog);
}

PTFFile* PFromFile::setFileName() {
    setModified();
    setFileNameForViewDirection(this, TFFile::ReadFile);
    return this;
}

}  // namespace qel
