/*
 * Shows a note's text in an editable field and saves with the view whether editing is enabled.
 * When the object's model changes, updateBecauseChangedAt looks up the note's text and passes it
 * to follow, which moves the dependency from the old text to the new one and points the field at
 * it. Later changes announced by that text mark the program modified. The menu commands and the
 * property page act on the same field.
 */
#include "editor/pnote.h"

#include <algorithm>
#include <cstring>

#include "editor/dialogparts.h"
#include "editor/notefield.h"
#include "kinds/note.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menuview.h"
#include "toolkit/okbox.h"
#include "toolkit/titledvg.h"
#include "values/notemodel.h"

namespace qel {

QEL_DEFINE_CLASS(PNote, nullptr, QEL_METHOD("allowEdit", &PNote::allowEdit),
                 QEL_METHOD("insertFile", &PNote::insertFile), QEL_METHOD("clearAllText", &PNote::clearAllText));

namespace {

const char* const pnoteMenuItems = R"menu(
("&Insert File..." [visibleWhen allowEdit] [desc "Inserts a file into the Note Pad"] insertFile)
("Clear &All" [visibleWhen allowEdit] [desc "Clears the contents of the Note Pad"] clearAllText)
)menu";

}  // namespace

Object* PNote::initialize() {
    super::initialize();
    makeVertical();
    betweenSpace(0);
    edge(true);
    // The font index is shared by all notes and stays -1 until a note is created with a display
    // driver present. While it is negative, the field and the view keep the fonts they have.
    if (notepadTextFont < 0 && currentDispDriver)
        notepadTextFont = currentDispDriver->allocFontByPropertyName("Notepad Text");
    noteField_ = NoteField::new_();
    noteField_->attachTo(this);
    noteField_->borderWidth(2);
    if (notepadTextFont >= 0) {
        noteField_->font(notepadTextFont);
        font(notepadTextFont);
    }
    return this;
}

Object* PNote::copy() const {
    auto* twin = static_cast<PNote*>(super::copy());
    // Cleared so that follow below sees a different text. With the original's pointer still in
    // place it would return early, and the twin would never be registered as a dependent.
    twin->textModel_ = nullptr;
    twin->enabledBox_ = nullptr;
    // The twin needs its own field before follow runs, because follow sets the model on that
    // field.
    twin->noteField_ = static_cast<NoteField*>(noteField_->copy());
    twin->noteField_->attachTo(twin);
    twin->follow(textModel_);
    twin->createFieldList();
    return twin;
}

Object* PNote::free() {
    // Must come before the base class frees the view: follow still uses the field, and a text left
    // with this dependent would notify a freed view.
    follow(nullptr);
    return super::free();
}

void PNote::follow(NoteModel* text) {
    if (textModel_ == text) return;
    if (textModel_) textModel_->removeDependent(this);
    textModel_ = text;
    if (textModel_) textModel_->addDependent(this);
    noteField_->model(textModel_);
}

// Takes the larger of the base size and the text size in each direction. With a character width of
// 8, a line height of 16, a border of 2 and edges of 1, the text asks for 246 by 102.
PackedPoint PNote::defaultExtent() {
    const PackedPoint d = super::defaultExtent();
    const int b = borderWidth();
    const int w = edgeLeft() + edgeRight() + 2 * b + 30 * noteField_->charWidth();
    const int h = edgeTop() + edgeBottom() + 2 * b + 6 * noteField_->lineHeight();
    return {std::max<int>(d.x(), w), std::max<int>(d.y(), h)};
}

// The object menu.

MenuView* PNote::defaultMenu() {
    return MenuView::newOn(this, pnoteMenuItems);
}

// Both menu items name this method as their condition, so they appear only while editing is
// enabled and notImported agrees.
bool PNote::allowEdit() { return editEnabled() && notImported(); }

void PNote::showChangedText() {
    setModified();
    noteField_->layoutScrollbars();
    noteField_->repaint();
}

PNote* PNote::insertFile() {
    noteField_->insertFile();
    showChangedText();
    return this;
}

PNote* PNote::clearAllText() {
    Owned<OKBox> box(OKBox::new_());
    box->title("Note Pad");
    box->allowUserResize(false);
    box->printLines("This will clear all text.\nContinue?");
    box->removeAllButtons();
    box->addButton("Yes");
    box->addButton("No");
    box->setDefaultButton(0);
    box->setCancelButton(1);
    box->setDefaultExtent();
    box->centerWithin(currentDispDriver);
    // Button 0 is "Yes". The text is cleared only when the dialog was accepted with that button.
    if (box->edit() && box->selectedButton() == 0) noteField_->clearAllText();
    box.reset();
    showChangedText();
    return this;
}

// Editing.

bool PNote::editEnabled() const { return noteField_->editEnabled(); }

PNote* PNote::toggleEditEnabled() {
    if (editEnabled())
        noteField_->disableEditing();
    else
        noteField_->enableEditing();
    // The editing state is part of the saved form, so switching it counts as a change to the
    // program.
    setModified();
    return this;
}

ViewGroup* PNote::privateMainVG() {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(true)->canStretchY(true)->stretchViewsToFill(true);
    TitledVG* editing = addTitledGroup("Editing", page);
    enabledBox_ = addBox<CheckBox>("Enabled", editEnabled(), editing);
    return page;
}

void PNote::setPrivateMain(ViewGroup*) {
    // A null box means there is no open page to read. Toggling only on a difference keeps an
    // unchanged page from marking the program modified.
    if (!enabledBox_) return;
    const bool enabled = enabledBox_->isActive();
    enabledBox_ = nullptr;
    if (enabled != editEnabled()) toggleEditEnabled();
}

PTabVG* PNote::cancelledPropertiesFrom(PropDlg* dialog) {
    // The page's views belong to the dialog, which frees them.
    enabledBox_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

void PNote::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model() &&
        (change == Change::any || change == Change::value || change == Change::newModel)) {
        // A device that is not a Note gives a null text, which detaches the view from the previous
        // one.
        auto* note = dynamic_cast<Note*>(device());
        follow(note ? note->textModel() : nullptr);
        if (!fields()) createFieldList();
        return;
    }
    // The field announces what the user typed line by line.
    if (sender && sender == textModel_ &&
        (change == Change::value || change == Change::lineChanged || change == Change::lineInserted ||
         change == Change::lineRemoved))
        setModified();
    super::updateBecauseChangedAt(sender, change, index);
}

// Saved form.

void PNote::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    writer->atPutNameValue(static_cast<std::int16_t>(level), "editing", editEnabled() ? "enabled" : "disabled");
}

void PNote::getFrom(const char* keyword, Stream* reader) {
    // Other keywords go to the base class. A missing or unknown word after "editing" leaves the
    // field's state as it is.
    if (std::strcmp(keyword, "editing") != 0) return super::getFrom(keyword, reader);
    const char* word = reader->nextArg();
    if (!word) return;
    if (std::strcmp(word, "enabled") == 0) noteField_->enableEditing();
    if (std::strcmp(word, "disabled") == 0) noteField_->disableEditing();
}

}  // namespace qel
