// HomoField: opening, accepting and cancelling an edit, the caret, text changes and
// the element operations of arrays.

#include <algorithm>
#include <array>

#include "editor/homofield.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "values/container.h"

namespace qel {

namespace {


// Hides the caret for a change and shows it again when it was shown.
class CaretHidden {
public:
    // Guards may nest: an inner one finds the caret already hidden and leaves it so, and only the
    // outermost shows it again.
    explicit CaretHidden(HomoField* f) : field_(f), shown_(f->isCursorOn()) { f->cursorOff(); }
    ~CaretHidden() {
        // cursorOn works out the position afresh, so a caret_ changed within the scope shows in
        // its new place.
        if (shown_) field_->cursorOn();
    }
    CaretHidden(const CaretHidden&) = delete;
    CaretHidden& operator=(const CaretHidden&) = delete;

private:
    HomoField* field_;
    bool shown_;
};

// A zero element of the value's type inserted at i.
void insertZeroAt(Container* c, int i) {
    // The scalar only carries the zero; it is owned here and freed once its value has been handed
    // over.
    Container* zero = c->newScalar();
    c->insertScalarValueAt(zero->scalarValue(), i);
    zero->free();
}

}  // namespace

// ---- Opening and closing

bool HomoField::startEditSessionCursorPos(bool selectAll, int caret) {
    // With no edit open this hands over to startEdit; with one open it only moves the caret or the
    // selection. The result is false only for a press outside a field that is being edited.
    const bool down = currentEvent.leftDown;
    const PackedPoint p = currentEvent.position;
    if (down && editing_ && !containsPt(p)) return false;
    if (currentEvent.kind == EventKind::doubleClick || selectAll) selectAllPending_ = true;
    if (!editEnabled_) return true;
    if (!editing_) {
        // startEdit takes no argument, so the wanted caret reaches it through pendingCaret_; a
        // negative one means the end of the line.
        pendingCaret_ = caret;
        if (!selectAllPending_ && down) mouseSelecting_ = true;
        // Forgetting the old anchor lets startEdit take the pointer's position as the new one,
        // which it does only when anchorX_ is negative.
        anchorX_ = dragX_ = anchorY_ = dragY_ = -1;
        startEdit();
        return true;
    }
    {
        if (hasSelection_ && !selectAllPending_) {
            // The line is redrawn at once, or the old highlight would stay on the screen.
            hasSelection_ = false;
            repaintEditLine();
        }
        if (down) {
            mouseSelecting_ = true;
            currentElement_ = elementAt(p);
            // A negative caret ignores where the pointer is in the line and takes the line's right
            // end.
            caret_ = charAt(currentElement_, caret >= 0 ? p.x() : right());
            setStartPos(caret_);
        } else {
            caret_ = caret == -1 ? textEnd() : caret;
        }
        clampCaret();
    }
    cursorOn();
    if (selectAllPending_) {
        selectText();
        repaintEditLine();
        selectAllPending_ = mouseSelecting_ = false;
    } else if (!mouseSelecting_) {
        hasSelection_ = false;
        anchorX_ = dragX_ = anchorY_ = dragY_ = -1;
    }
    return true;
}

void HomoField::startEdit() {
    cursorOff();
    const bool down = currentEvent.leftDown;
    const PackedPoint p = currentEvent.position;
    if (down) {
        // The element must be settled before the buffer is filled, since initializeEditBuffer
        // reads currentElement_.
        currentElement_ = elementAt(p);
        if (currentEvent.kind == EventKind::doubleClick) selectAllPending_ = true;
    }
    initializeEditBuffer();
    hasBuffer_ = editing_ = insertMode_ = true;
    // A press decides the caret first, then the caret asked for, and otherwise the end of the
    // line. The clamp that follows moves homeUp's request for 0 to 6 in an indexed field, behind
    // the label.
    caret_ = down ? charAt(currentElement_, p.x())
                  : pendingCaret_ >= 0 ? pendingCaret_ : charAt(currentElement_, right());
    clampCaret();
    if (down) {
        mouseSelecting_ = true;
        if (anchorX_ < 0) anchorX_ = dragX_ = p.x(), anchorY_ = dragY_ = p.y();
        selFirst_ = caret_;
        firstSelElem_ = lastSelElem_ = currentElement_;
        setStartPos(selFirst_);
    } else {
        startX_ = -1;
    }
    // Selected before the repaint so that the line is drawn highlighted; the flag is cleared only
    // afterwards, because it also sends the caret to the line's end.
    if (selectAllPending_) selectText();
    repaintEditLine();
    if (selectAllPending_) {
        selectAllPending_ = false;
        caret_ = charAt(currentElement_, right());
    }
    cursorOn();
}

HomoField* HomoField::setStartPos(int pos) {
    startChar_ = pos;
    startX_ = positionOfChar(currentElement_, pos).x();
    return this;
}

// modelStrAt is used rather than strAt, which during an edit would give back the very buffer being
// replaced.
void HomoField::initializeEditBuffer() { edit_ = labelOf(currentElement_) + modelStrAt(currentElement_); }

// The upper bound is raised to the label's length because std::clamp needs its bounds in order: an
// empty buffer in an indexed field gives the range 6 to 6, not 6 to 0.
void HomoField::clampCaret() { caret_ = std::clamp(caret_, editFieldOffset(), std::max(textEnd(), editFieldOffset())); }

HomoField* HomoField::accept() {
    acceptChanges();
    hOffset_ = 0;
    return this;
}

void HomoField::acceptChanges() {
    if (!editing_) return;
    cursorOff();
    // editing_ must be off before strAtPut runs, or the text would go back into the edit buffer
    // instead of the value.
    editing_ = hasSelection_ = mouseSelecting_ = false;
    const std::string text = editText();
    escGuard(
        [&] {
            // An untouched text is not stored, so a text showing fewer digits than the value holds
            // cannot overwrite it, and the dependent hears nothing.
            if (!modified_) {
                repaint();
                return;
            }
            strAtPut(text.c_str(), currentElement_);
            // Within the guard as well, so an error raised by the dependent is handled like a
            // refused text.
            sendDependentMessage();
        },
        [&](int code) { handleAcceptError(code, true); });
}

// A refused text: in a modal dialog the user corrects it in place; elsewhere, once the
// focus has gone, the edit is dropped and the value shows again.
void HomoField::handleAcceptError(int code, bool markModified) {
    hOffset_ = 0;
    // This code is passed on to the outer handler and is neither reported nor cleared here.
    if (code == 951) propagateError();
    if (errorState.errorReporter) errorState.errorReporter->reportError();
    errClear();
    DispDriver* d = currentDispDriver;
    if (d->getModalBehavior() >= 1) {
        // Saved first, because taking the focus opens a new edit and refills the buffer from the
        // value.
        const std::string typed = edit_;
        if (d->getFocus() != this) d->setFocus(this);
        editing_ = hasBuffer_ = true;
        edit_ = typed;
        caret_ = textEnd();
        // setFocus has cleared the flag; without setting it again the next accept would skip the
        // corrected text.
        if (markModified) modified_ = true;
        repaint();
        cursorOn();
    } else if (d->getFocus() != this) {
        cancel();
    } else {
        // After acceptChanges the edit is already closed here, so the repaint shows the value's
        // text again.
        repaint();
    }
}

void HomoField::acceptMultiLine() {
    if (!isArrayModel() || !hasBuffer_) return;
    // A press on the element being edited leaves its edit alone. Without a press, pressed is -1
    // and the text is stored.
    const int pressed = currentEvent.leftDown ? lineAt(currentEvent.position) : -1;
    if (pressed == currentElement_ || currentElement_ < 0) return;
    const std::string text = editText();
    escGuard(
        [&] {
            // A field that evaluates what was typed stores the value's text.
            parseNewStringAt(text.c_str(), currentElement_);
            // Read again, because parseNewStringAt may have replaced the buffer's text. The base
            // version does nothing, and the text is then stored as typed.
            const std::string stored = editText();
            const auto idx = indicesOf(currentElement_);
            // Stored directly in the value: the edit is still open, so strAtPut would only write
            // to the buffer.
            container()->strAt(stored.c_str(), idx.data());
            container()->changedAt(Change::lineChanged, currentElement_);
        },
        [&](int code) {
            // The refused text gives way to the stored one before the error is handled, so in a
            // modal dialog the edit goes on from the value's text, unmarked.
            setEditText(modelStrAt(currentElement_));
            handleAcceptError(code, false);
        });
}

bool HomoField::cancel() {
    cursorOff();
    // The buffer keeps the typed text, but with editing_ off the lines are drawn from the value
    // again.
    editing_ = hasSelection_ = mouseSelecting_ = false;
    hOffset_ = 0;
    repaint();
    return true;
}

bool HomoField::emptyEditBuffer() const {
    // In a growable array a buffer holding only its label, such as "0004: ", counts as empty
    // unless something is selected.
    if (growable()) return textEnd() == editFieldOffset() && !hasSelection_;
    return edit_.empty();
}

void HomoField::sendDependentMessage() {
    if (dependent_ && dependentMessage_.value)
        dependent_->performWithWith(dependentMessage_, Word(model()), Word(currentElement_));
}

// ---- Caret

bool HomoField::isCursorOn() const {
    const DispDriver* d = currentDispDriver;
    // Only a count of exactly 1 is taken as shown, so shows and hides have to stay paired.
    return d && d->caretOwner() == this && d->caretCounter() == 1;
}

HomoField* HomoField::cursorOff() {
    if (isCursorOn()) currentDispDriver->caretHide();
    return this;
}

HomoField* HomoField::cursorOn() {
    DispDriver* d = currentDispDriver;
    if (!d || d->caretOwner() != this) return this;
    // Hidden first, so that repeated calls do not push the driver's show count past 1.
    cursorOff();
    d->caretPos(positionOfChar(currentElement_, caret_));
    d->caretShow();
    return this;
}

PackedPoint HomoField::positionOfChar(int element, int character) {
    PackedPoint p = positionOf(*currentDispDriver, element);
    // Only the edited line is shifted by hOffset_. With the line at 10, an offset of -24 and 40
    // pixels of text before the character, the result is 26. The label counts in both the
    // character offset and the width.
    int x = p.x() + (element == currentElement_ ? hOffset_ : 0);
    if (character >= 1) x += widthOfStringLength(formattedStrAt(element), character);
    return {x, p.y()};
}

HomoField* HomoField::beginningOfLine() {
    if (!editing_) return this;
    CaretHidden hidden(this);
    caret_ = editFieldOffset();
    // Brings the label back into view before the caret, which by itself would only need the text
    // behind the label.
    includeChar(currentElement_, 0);
    return includeCursor();
}

HomoField* HomoField::endOfLine() {
    if (!editing_) return this;
    CaretHidden hidden(this);
    caret_ = textEnd();
    return includeCursor();
}

HomoField* HomoField::backwardChar() {
    if (!editing_) return this;
    CaretHidden hidden(this);
    // Steps over a whole character, which may take several bytes, and never into the label. At the
    // start of the text the label is scrolled back into view instead.
    if (caret_ > editFieldOffset())
        caret_ = std::max(sc_prevcharpos(edit_.c_str(), caret_), editFieldOffset());
    else
        includeChar(currentElement_, 0);
    return includeCursor();
}

HomoField* HomoField::forwardChar() {
    if (!editing_) return this;
    CaretHidden hidden(this);
    // At least one byte, so that the caret moves on whatever length is reported.
    if (caret_ < textEnd()) caret_ += std::max(1, sc_charlen(edit_.c_str(), caret_));
    return includeCursor();
}

HomoField* HomoField::includeCursor() { return includeChar(currentElement_, caret_); }

HomoField* HomoField::includeChar(int element, int character) {
    // A line out of view scrolls the whole field; a character out of view sideways shifts only the
    // edited line, through hOffset_. Two character widths stay free on the right: at origin 0,
    // width 200 and 8-pixel characters the limit is 184, so a character at 200 shifts the line by
    // -16.
    const PackedPoint p = positionOfChar(element, character);
    const PackedPoint o = origin();
    if (p.y() < o.y())
        scroll(0, o.y() - p.y());
    else if (const int over = p.y() - (o.y() + height() - fontHeight() - space()); over > 0)
        scroll(0, -over);
    int shift = 0;
    if (p.x() < o.x())
        shift = o.x() - p.x();
    else if (const int over = p.x() - (o.x() + width() - 2 * charWidth()); over > 0)
        shift = -over;
    if (shift != 0 && element == currentElement_) {
        hOffset_ += shift;
        repaintEditLine();
    }
    return this;
}

HomoField* HomoField::centerCursor() {
    const int line = positionOfChar(currentElement_, caret_).y() - top();
    // A negative distance moves the contents up. With height 100, space 4 and font height 16, the
    // target is 40 - 2 = 38, so a caret line at 70 scrolls by -32.
    scroll(0, (height() - space() - fontHeight()) / 2 - space() / 2 - line);
    return this;
}

View* HomoField::scroll(int dx, int dy) {
    (void)dx;  // the edit line keeps its own horizontal offset
    clearSelectedText();
    CaretHidden hidden(this);
    TextView::scroll(0, dy);
    return this;
}

// ---- Text

HomoField* HomoField::insertStr(const char* t) {
    // modified_ is not set here, and accept stores a text only when it is on.
    if (!editing_ || !t) return this;
    CaretHidden hidden(this);
    const std::string s(t);
    // Replace mode overwrites as many bytes as are inserted but stops at the end of the text:
    // "XYZ" at offset 2 of "abcd" gives "abXYZ".
    if (insertMode_)
        edit_.insert(std::size_t(caret_), s);
    else
        edit_.replace(std::size_t(caret_), std::min(s.size(), edit_.size() - std::size_t(caret_)), s);
    caret_ += int(s.size());
    repaintEditLine();
    return includeCursor();
}

HomoField* HomoField::deleteChar() {
    if (!editing_) return this;
    // A selection takes precedence over the character at the caret.
    if (hasSelection_) return deleteSelectedText();
    CaretHidden hidden(this);
    if (caret_ < textEnd()) {
        edit_.erase(std::size_t(caret_), std::size_t(std::max(1, sc_charlen(edit_.c_str(), caret_))));
    } else if (multiLine_ && isArrayModel() && currentElement_ < modelSize() - 1) {
        // At the end of a line the next element joins on.
        const int keep = caret_;
        // Both texts are read before deleteLine, which refills the buffer and moves the caret. The
        // element after this one then takes its index: "12" and "34" become "1234" in the buffer,
        // with the caret still after the 2.
        const std::string joined = editText() + modelStrAt(currentElement_ + 1);
        deleteLine();
        setEditText(joined);
        caret_ = keep;
    }
    repaintEditLine();
    return this;
}

HomoField* HomoField::deleteBackwardChar() {
    if (!editing_) return this;
    if (caret_ > editFieldOffset()) {
        const int old = caret_;
        backwardChar();
        // In insert mode the character just stepped over is removed. In replace mode it becomes
        // one blank with the caret on it, so the text behind single-byte characters does not move.
        if (insertMode_) return deleteChar();
        CaretHidden hidden(this);
        edit_.replace(std::size_t(caret_), std::size_t(old - caret_), " ");
        repaintEditLine();
        return this;
    }
    if (!multiLine_ || !isArrayModel() || currentElement_ == 0) return this;
    // At a line's start the line joins onto the one before.
    const int previous = currentElement_ - 1;
    const std::string before = modelStrAt(previous);
    // Joined before deleteLine discards the buffer. Joining "cd" onto "ab" gives "abcd" with the
    // caret between the two parts; the value's own element stays "ab" until the edit is accepted.
    const std::string joined = before + editText();
    deleteLine();
    // Set after deleteLine, which works on the current element and may move it.
    currentElement_ = previous;
    setEditText(joined);
    caret_ = editFieldOffset() + int(before.size());
    repaint();
    cursorOn();
    return this;
}

HomoField* HomoField::killLine() {
    if (!editing_) return this;
    CaretHidden hidden(this);
    edit_.resize(std::size_t(caret_));
    repaintEditLine();
    return this;
}

HomoField* HomoField::killBuffer() {
    // Leaves the caret just behind the label, so killLine clears the text and keeps the label.
    beginningOfLine();
    return killLine();
}

// ---- Elements

HomoField* HomoField::forwardLineSelectText(int n, bool select) {
    // nullptr tells the caller that no move took place, which nextLineLeavePosition relies on.
    if (!editing_ || !isArrayModel()) return nullptr;
    hOffset_ = 0;
    // Must come before currentElement_ changes, since the text is stored under that index.
    accept();
    // Accepting can report an error or message the dependent, and the focus may be elsewhere
    // afterwards; no new edit is opened then.
    if (!focusIsMine()) return nullptr;
    Container* c = container();
    const int count = c->curNumElements();
    int next = std::max(0, currentElement_ + n);
    bool added = false;
    if (next > count - 1) {
        next = count - 1;
        // The array grows by one element however far the move goes: from element 2 of 3, moving by
        // 1 or by 10 ends on the new element 3. In a field that is not multi-line, an empty last
        // element stops the growth.
        if (!sizeFixed_ && (!modelStrAt(count - 1).empty() || multiLine_)) {
            c->curNumElements(count + 1);
            if (multiLine_) c->changed(Change::resized);
            next = count;
            added = true;
        }
    }
    currentElement_ = next;
    caret_ = editFieldOffset();
    makeLineVisible(next);
    // accept has closed the old edit, so this opens a new one and fills the buffer from the new
    // element.
    startEditSessionCursorPos(select, caret_);
    // A new element is edited empty, so that its zero is not in the way of typing.
    if (added) beginningOfLine()->killLine();
    return this;
}

HomoField* HomoField::nextLineIfNotLastLine(bool select) {
    // The check keeps the array from growing, which nextLine alone could cause.
    if (currentElement_ < modelSize() - 1) return nextLine(select);
    return this;
}

HomoField* HomoField::nextLineLeavePosition(bool select) {
    // nextLine puts the caret at the start of the text, so it is restored afterwards and clamped
    // to the new line: offset 9 becomes 7 in a buffer of 7 bytes.
    const int keep = caret_;
    if (!nextLine(select)) return nullptr;
    CaretHidden hidden(this);
    caret_ = keep;
    clampCaret();
    return this;
}

HomoField* HomoField::splitLineResetCursor(bool stay, bool reset) {
    if (!editing_ || !growable()) return this;
    const int keep = caret_;
    if (acceptWillEvaluate()) {
        // A field that evaluates its text is split only at the start of a line that has text,
        // never within an expression.
        if (caret_ != editFieldOffset() || textEnd() == editFieldOffset()) return this;
        const std::string earlier = editText();
        // Gives the accept inside insertLine a text that evaluates. The real text is put back one
        // element further down, where the insertion has moved the old element.
        setEditText("0");
        insertLine();
        if (!focusIsMine()) return this;
        strAtPut(earlier.c_str(), currentElement_ + 1);
        setEditText("");
    } else {
        // Splitting "1234" after the 2 leaves "12" in this element and puts "34" in the next.
        const std::string rest = edit_.substr(std::size_t(caret_));
        edit_.resize(std::size_t(caret_));
        // Needed for the accept inside nextLine to store the shortened text.
        modified_ = true;
        const int count = modelSize();
        const bool wasLast = currentElement_ == count - 1;
        if (!nextLine(false)) return this;
        // Moving past the last element may have added the element already.
        if (!(wasLast && modelSize() > count)) insertLine();
        if (!focusIsMine()) return this;
        setEditText(rest);
        modified_ = true;
        accept();
        // The accept has closed the edit on the second half, so stepping back makes the session
        // below open on the first half.
        if (stay) --currentElement_;
    }
    modified_ = true;
    // The old caret is kept only when staying without a reset; otherwise editing starts right
    // behind the label.
    caret_ = reset ? editFieldOffset() : stay ? keep : editFieldOffset();
    startEditSessionCursorPos(false, caret_);
    return this;
}

HomoField* HomoField::insertLine() {
    if (!growable()) return this;
    // The open text has to reach its own element before the insertion moves the indices.
    accept();
    if (!focusIsMine()) return this;
    // The zero takes the current index, and the element that was there moves down by one.
    insertZeroAt(container(), currentElement_);
    makeLineVisible(currentElement_);
    container()->changedAt(Change::lineInserted, currentElement_);
    sendDependentMessage();
    pendingCaret_ = editFieldOffset();
    startEdit();
    return this;
}

HomoField* HomoField::deleteLine() {
    if (!growable()) return this;
    Container* c = container();
    const int count = c->curNumElements();
    // The last remaining element is set to zero instead of being removed, so the array does not
    // become empty here. The text being edited is not accepted first but dropped.
    if (count > 1) {
        c->removeValueAt(currentElement_);
        // After the last of 5 elements is removed, index 4 becomes 3; elsewhere the index stays
        // and names the element that followed.
        currentElement_ = std::min(currentElement_, count - 2);
    } else {
        Container* zero = c->newScalar();
        c->scalarValueAtOffset(zero->scalarValue(), 0);
        zero->free();
    }
    pendingCaret_ = editFieldOffset();
    // The buffer is refilled before the notice goes out, so the redrawn line does not show the
    // removed element's text.
    startEdit();
    makeLineVisible(currentElement_);
    c->changedAt(Change::lineRemoved, currentElement_);
    sendDependentMessage();
    return this;
}

bool HomoField::addLineIfNeeded() {
    const PackedPoint p = currentEvent.position;
    const int count = modelSize();
    // Only a position below the last line adds an element, and only when the last one is not
    // empty. The new element becomes current, but opening its edit is left to the caller.
    if (!growable() || lineAt(p) >= 0 || lineAtAbsolute(p) < count || modelStrAt(count - 1).empty()) return false;
    container()->curNumElements(count + 1);
    currentElement_ = count;
    caret_ = editFieldOffset();
    return true;
}

HomoField* HomoField::nextPage() {
    // Near the end this stops at the last element or at a single new one, however many lines a
    // page has.
    forwardLineSelectText(numLines(), false);
    if (focusIsMine()) cursorOn();
    return this;
}

HomoField* HomoField::previousPage() {
    forwardLineSelectText(-numLines(), false);
    if (focusIsMine()) cursorOn();
    return this;
}

HomoField* HomoField::homeUp() {
    // Without an open edit only the view and the current element move. An open edit is accepted
    // first and, if the focus is still here, opened again on element 0.
    if (!editing_) {
        currentElement_ = 0;
        makeLineVisible(0);
        return this;
    }
    accept();
    if (!focusIsMine()) return this;
    currentElement_ = 0;
    caret_ = editFieldOffset();
    makeLineVisible(0);
    startEditSessionCursorPos(false, 0);
    return includeCursor();
}

HomoField* HomoField::homeDown() {
    const int last = modelSize() - 1;
    if (!editing_) {
        currentElement_ = last;
        makeLineVisible(last);
        return this;
    }
    accept();
    if (!focusIsMine()) return this;
    currentElement_ = last;
    makeLineVisible(last);
    // -1 puts the caret at the end of the last element's text, where homeUp starts at the
    // beginning of the first.
    startEditSessionCursorPos(false, -1);
    return includeCursor();
}

}  // namespace qel
