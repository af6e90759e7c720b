/*
 * Keeps a field's texts, settings and focus for a value shown one element per line, of which one
 * element at a time can be edited. While an element is being edited, its text is read from and
 * written to the edit buffer; the other elements go straight to the value, followed by a change
 * notice. Gaining the focus creates the driver's caret and opens the edit session, and losing it
 * destroys the caret and then accepts the text. A replaced value refills an open buffer, so what
 * was typed is dropped in favour of the new value.
 */
#include "editor/homofield.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(HomoField, nullptr, QEL_METHOD("accept", &HomoField::accept),
                 QEL_METHOD("cancel", &HomoField::cancel), QEL_METHOD("selectText", &HomoField::selectText));

namespace {

// Change codes of values and fields.

}  // namespace

Object* HomoField::initialize() {
    super::initialize();
    makeEditField();
    editEnabled_ = true;
    backgroundOnlyColorIndex(defEditableBgColor());
    textColor_ = defEditableTextColor();
    return this;
}

// A copy starts with no open edit, no selection and no dependent; settings stay.
Object* HomoField::copy() const {
    auto* twin = static_cast<HomoField*>(super::copy());
    twin->dependent_ = nullptr;
    twin->dependentMessage_ = Selector(0);
    // Insert mode goes off here as well, but startEdit turns it on again whenever an edit opens.
    twin->editing_ = twin->insertMode_ = twin->hasBuffer_ = false;
    twin->caret_ = twin->currentElement_ = twin->hOffset_ = 0;
    twin->edit_.clear();
    twin->edit_.shrink_to_fit();
    twin->selFirst_ = twin->selLast_ = twin->dragX_ = 0;
    twin->mouseSelecting_ = twin->hasSelection_ = twin->selectAllPending_ = false;
    // -1 stands for no position, because 0 is a valid one.
    twin->anchorX_ = twin->pendingCaret_ = twin->startX_ = twin->startChar_ = -1;
    return twin;
}

Object* HomoField::copyFrom(const Object* other) {
    super::copyFrom(other);
    // The receiver's open edit is dropped without being accepted. The message selector may stay:
    // sendDependentMessage sends nothing without a dependent.
    editing_ = hasBuffer_ = false;
    edit_.clear();
    dependent_ = nullptr;
    return this;
}

Object* HomoField::free() {
    // The driver knows its caret by the owning view, so the caret must go before that view does.
    if (DispDriver* d = currentDispDriver; d && d->caretOwner() == this) d->caretDestroy();
    return super::free();
}

// ---- Model and texts

Container* HomoField::container() const {
    // No model and a model of another kind look the same to the callers: both give nullptr.
    Object* m = model();
    return m && m->isKindOf(Container::classRecord()) ? static_cast<Container*>(m) : nullptr;
}

bool HomoField::isArrayModel() const {
    const Container* c = container();
    return c && c->isArray();
}

// A field always has its one line, even without a value.
int HomoField::modelSize() const { return isArrayModel() ? container()->curNumElements() : 1; }

std::string HomoField::modelStrAt(int i) const {
    // Reads past the edit buffer, so during an edit this still gives the stored text. No value and
    // a null text both give an empty string.
    const Container* c = container();
    if (!c) return {};
    const auto idx = indicesOf(i);
    const char* s = c->strAt(idx.data());
    return s ? s : "";
}

std::string HomoField::strAt(int i) const {
    if (editing_ && i == currentElement_) return editText();
    return modelStrAt(i);
}

std::string HomoField::formattedStringAt(int i) const { return modelStrAt(i); }

std::string HomoField::labelOf(int i) const {
    if (!indexed_) return {};
    char label[32];
    // Element 7 gives "0007: ", six bytes. editFieldOffset counts on this length for indices up to
    // 9999.
    std::snprintf(label, sizeof label, "%04d: ", i);
    return label;
}

// The text stays valid until the next call on any field.
const char* HomoField::formattedStrAt(int i) const {
    static std::string line;
    // The buffer already starts with its label, so none is added. This pointer lasts only until
    // the buffer next changes.
    if (editing_ && i == currentElement_) return edit_.c_str();
    const Container* c = container();
    if (!c) return "";
    if (c->isArray()) {
        const auto idx = indicesOf(i);
        c->arrayOffsetAt(idx.data());
    }
    std::string text = labelOf(i) + strAt(i);
    line.swap(text);
    return line.c_str();
}

HomoField* HomoField::strAtPut(const char* t, int i) {
    if (!container())
        if (Container* fresh = defaultModel()) privateModel(fresh);
    // During an edit of i the text goes only into the buffer, with the label put back before it
    // and the caret at its end. The value learns of it when the edit is accepted.
    if (editing_ && i == currentElement_) {
        setEditText(t ? t : "");
        if (selectAllPending_) selectText();
        endOfLine();
        repaintEditLine();
        return this;
    }
    Container* c = container();
    if (!c) return this;
    const auto idx = indicesOf(i);
    c->strAt(t ? t : "", idx.data());
    // Without this notice, other views of the value would go on showing the old text.
    c->changedAt(Change::lineChanged, i);
    return this;
}

HomoField* HomoField::strAtCursorPos(const char* t, int i, int caret) {
    strAtPut(t, i);
    // strAtPut leaves the caret at the end of the text, so the wanted position is set after it.
    // modified_ must be on too, or accept would not store the text.
    cursorOff();
    caret_ = caret;
    clampCaret();
    if (editing_) cursorOn();
    modified_ = true;
    return this;
}

const char* HomoField::str() const {
    strText_ = strAt(0);
    return strText_.c_str();
}

HomoField* HomoField::append(const char* t) { return str((strAt(0) + (t ? t : "")).c_str()); }

HomoField* HomoField::name(const char* text) {
    if (!container())
        if (Container* fresh = defaultModel()) privateModel(fresh);
    if (Container* c = container()) c->name(text);
    return this;
}

std::string HomoField::editText() const {
    // With indexing on, "0003: 12" gives "12"; a buffer no longer than the label gives an empty
    // text.
    const std::size_t label = std::size_t(editFieldOffset());
    return edit_.size() > label ? edit_.substr(label) : std::string();
}

void HomoField::setEditText(const std::string& text) { edit_ = labelOf(currentElement_) + text; }

// ---- Geometry

int HomoField::labelWidth() const {
    return indexed_ ? currentDispDriver->widthOfStringInFont("1234: ", font_) : 0;
}

int HomoField::defaultWidth() {
    // A negative fieldWidth_ means none was set, and the subclass's own default is added as it is,
    // not multiplied by the character width. An indexed field of width 10 with 8-pixel characters
    // is 48 + 80 = 128 wide.
    return (indexed_ ? 6 * charWidth() : 0) + (fieldWidth_ >= 0 ? fieldWidth_ * charWidth() : defaultFieldWidth());
}

HomoField* HomoField::fieldWidth(int w) {
    fieldWidth_ = std::int16_t(w);
    width(defaultWidth());
    return this;
}

bool HomoField::canStretchY() { return isArrayModel(); }

HomoField* HomoField::multiLine(bool flag) {
    multiLine_ = flag;
    flag ? enableVScrollbar() : disableVScrollbar();
    return this;
}

Rectangle* HomoField::extent(PackedPoint e) {
    TextView::extent(e);
    if (multiLine_) layoutScrollbars();
    return this;
}

// ---- Switches

HomoField* HomoField::enableIndexing() {
    // A field without a value yet may be indexed; only a scalar value raises.
    if (container() && !container()->isArray()) raiseNamed(this, NamedError::indexingOfScalarField);
    indexed_ = true;
    return this;
}

HomoField* HomoField::disableIndexing() {
    indexed_ = false;
    return this;
}

HomoField* HomoField::isSizeFixed(bool flag) {
    sizeFixed_ = flag;
    return this;
}

HomoField* HomoField::isModified(bool flag) {
    modified_ = flag;
    return this;
}

HomoField* HomoField::insertMode() {
    insertMode_ = true;
    return this;
}

HomoField* HomoField::replaceMode() {
    insertMode_ = false;
    return this;
}

HomoField* HomoField::echoMode(bool flag) {
    TextView::echoMode(flag);
    return this;
}

HomoField* HomoField::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    dependentMessage_ = message;
    return this;
}

// ---- Focus and notices

bool HomoField::focusIsMine() const { return currentDispDriver && currentDispDriver->getFocus() == this; }

void HomoField::setFocus() {
    DispDriver* d = currentDispDriver;
    // Cleared on entry, so that leaving the field with nothing typed stores nothing.
    modified_ = false;
    if (currentEvent.leftDown) currentElement_ = elementAt(currentEvent.position);
    if (isArrayModel()) {
        initializeEditBuffer();
        // Makes killFocus call accept for this element.
        hasBuffer_ = true;
    }
    makeLineVisible(currentElement_);
    // The caret has to exist before the session starts, because cursorOn does nothing for a field
    // that does not own it.
    d->caretCreateForFont(this, font_);
    // Tabbing into a scalar selects its whole text; a click places the caret.
    startEditSessionCursorPos(!isArrayModel() && d->getMouseFocus() != this, caret_);
}

void HomoField::killFocus() {
    // The caret is hidden and destroyed before the accept. A refused text in a modal dialog asks
    // for the focus back, and the caret must not be destroyed after that.
    cursorOff();
    if (DispDriver* d = currentDispDriver; d->caretOwner() == this) d->caretDestroy();
    if (hasBuffer_) accept();
    if (multiLine_) doFullAccept();
}

void HomoField::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != model()) return TextView::updateBecauseChangedAt(sender, change, index);
    switch (change) {
    case Change::value:
        if (editing_) {
            hasSelection_ = mouseSelecting_ = false;
            dragX_ = anchorX_ = -1;
            // The new value may be shorter: with element 9 being edited and 4 elements left, the
            // edit moves to element 3.
            if (isArrayModel()) currentElement_ = std::min(currentElement_, modelSize() - 1);
            initializeEditBuffer();
            caret_ = textEnd();
        }
        // A gap above the first line or below an array's last one means that the scroll position
        // no longer suits the new size, so the view goes to that end.
        if (yOriginOf(0) > top())
            homeUp();
        else if (isArrayModel() && yOriginOf(modelSize()) < bottom())
            homeDown();
        TextView::updateBecauseChangedAt(sender, change, index);
        break;
    case Change::lineInserted:
    case Change::lineRemoved:
        // The lines after the changed one have all moved, so redrawing a single line would not do.
        repaint();
        changed();
        break;
    default: TextView::updateBecauseChangedAt(sender, change, index);
    }
    if (multiLine_) layoutScrollbars();
}

}  // namespace qel
