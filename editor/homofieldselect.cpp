// HomoField: the selection (within the edited element or across elements), the
// clipboard, the mouse, and the drawing of the edit line with its highlight.

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "editor/homofield.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/stdcursors.h"
#include "values/container.h"

namespace qel {

namespace {

// Splits at CR, LF, CR LF and LF CR; the flag tells whether the piece ended in a break.
std::vector<std::pair<std::string, bool>> splitLines(const char* text) {
    // "a\r\nb\n" gives a and b, both flagged as broken. A trailing break yields no empty piece
    // after it, and an empty text yields no pieces, so callers handle both cases themselves.
    std::vector<std::pair<std::string, bool>> lines;
    const char* p = text;
    while (*p) {
        const std::size_t n = std::strcspn(p, "\r\n");
        const char* end = p + n;
        if (!*end) {
            lines.emplace_back(std::string(p, n), false);
            break;
        }
        lines.emplace_back(std::string(p, n), true);
        p = end + 1;
        // Only two different break characters form a pair, so "\n\n" remains two breaks. Reading
        // *p is valid because *end was not the terminator.
        if ((*end == '\r' && *p == '\n') || (*end == '\n' && *p == '\r')) ++p;
    }
    return lines;
}

}  // namespace

// Points above the first or below the last element map to the nearest one. With top 10, offset
// -40, line height 20 and y 35, the result is 65 / 20 = 3.
int HomoField::elementAt(PackedPoint p) const {
    const int lh = lineHeight();
    const int i = lh > 0 ? (p.y() - top() - yOffset_) / lh : 0;
    // The inner max keeps the upper bound at 0 for an empty model, as std::clamp needs bounds in
    // order.
    return p.y() < top() + yOffset_ ? 0 : std::clamp(i, 0, std::max(modelSize() - 1, 0));
}

// The result is a byte index into the whole line, label included, and is raised to the first byte
// after the label. The edited element is measured from edit_, which may differ from the stored
// text.
int HomoField::charAt(int element, int x) {
    const std::string text = element == currentElement_ && editing_ ? edit_ : completeLineText(element);
    const int start = positionOfChar(element, 0).x();
    const int c = currentDispDriver->computeEditCharMpEpCfontPos(text.c_str(), x, start, font_, true);
    return std::max(c, editFieldOffset());
}

std::string HomoField::completeLineText(int i) const {
    if (i < 0 || i >= modelSize()) return {};
    return labelOf(i) + formattedStringAt(i);
}

// ---- Selection

HomoField* HomoField::selectText() {
    // Both ends are inclusive, so selLast_ is one less than textEnd(). With no text it lies one
    // before selFirst_, which getSelectedText() reads as nothing selected.
    hasSelection_ = true;
    mouseSelecting_ = false;
    selFirst_ = editFieldOffset();
    selLast_ = textEnd() - 1;
    firstSelElem_ = lastSelElem_ = currentElement_;
    const PackedPoint start = positionOfChar(currentElement_, editFieldOffset());
    anchorX_ = start.x();
    dragX_ = positionOfChar(currentElement_, textEnd()).x();
    anchorY_ = dragY_ = start.y();
    return this;
}

HomoField* HomoField::clearTextSelect() {
    // The flags are cleared before repainting because paintEditLine() reads them; a selection over
    // several elements needs more than the edit line redrawn. The -1 in anchorX_ tells the mouse
    // methods that there is no anchor.
    const bool several = firstSelElem_ != lastSelElem_;
    hasSelection_ = mouseSelecting_ = false;
    anchorX_ = dragX_ = anchorY_ = dragY_ = -1;
    several ? static_cast<void>(repaint()) : static_cast<void>(repaintEditLine());
    return this;
}

HomoField* HomoField::clearTextIfSelected() {
    if (hasSelection_ || mouseSelecting_) clearTextSelect();
    return this;
}

// Only the highlight goes; the text itself stays.
HomoField* HomoField::clearSelectedText() { return clearTextIfSelected(); }

// Where the anchor and the drag point lie, first before last; the last character is
// the one before the later point.
void HomoField::computeSelection() {
    // Dragging from element 2, character 5, back to element 1, character 3, gives first 1/3 and
    // last 2/4 after the swap. Equal points give selLast_ = selFirst_ - 1, an empty selection.
    int ae = elementAt({anchorX_, anchorY_}), de = elementAt({dragX_, dragY_});
    int ac = charAt(ae, anchorX_), dc = charAt(de, dragX_);
    if (de < ae || (de == ae && dc < ac)) std::swap(ae, de), std::swap(ac, dc);
    firstSelElem_ = ae, selFirst_ = std::max(ac, editFieldOffset());
    lastSelElem_ = de, selLast_ = dc - 1;
}

std::string HomoField::getSelectedText() {
    if (!hasSelection_) return {};
    if (firstSelElem_ == lastSelElem_) {
        const int last = std::min(selLast_, textEnd() - 1);
        if (last < selFirst_ || selFirst_ >= textEnd()) return {};
        return edit_.substr(std::size_t(selFirst_), std::size_t(last - selFirst_ + 1));
    }
    // Labels are skipped in each element, and the parts are joined with CR LF. If the selection
    // ends right at the start of the last element, that element adds only its line break.
    const std::size_t label = std::size_t(editFieldOffset());
    std::string out;
    for (int l = firstSelElem_; l <= lastSelElem_; ++l) {
        const std::string text = editing_ && l == currentElement_ ? edit_ : completeLineText(l);
        const std::size_t from = l == firstSelElem_ ? std::size_t(selFirst_) : label;
        const std::size_t to = l == lastSelElem_ ? std::size_t(std::max(selLast_ + 1, int(label))) : text.size();
        if (l > firstSelElem_) out += "\r\n";
        if (from < text.size()) out += text.substr(from, std::min(to, text.size()) - std::min(from, to));
    }
    return out;
}

HomoField* HomoField::deleteSelectedText() {
    cursorOff();
    hasSelection_ = mouseSelecting_ = false;
    const std::size_t label = std::size_t(editFieldOffset());
    // Within one element just the edit buffer changes; the container is written only when the
    // selection spans several elements.
    if (firstSelElem_ == lastSelElem_) {
        const int last = std::min(selLast_, textEnd() - 1);
        if (last >= selFirst_) edit_.erase(std::size_t(selFirst_), std::size_t(last - selFirst_ + 1));
        caret_ = selFirst_;
        clampCaret();
        repaintEditLine();
        cursorOn();
        return this;
    }
    Container* c = container();
    std::vector<std::string> texts;
    for (int l = 0; l < modelSize(); ++l)
        texts.push_back(editing_ && l == currentElement_ ? editText() : formattedStringAt(l));
    // Selection positions count the label, the element texts do not. With a label of 4 bytes,
    // selFirst_ 6 and selLast_ 8 become the half-open range 2 to 5.
    const std::size_t first = std::size_t(selFirst_) - label;
    const std::size_t last = std::size_t(std::max(selLast_ + 1, int(label))) - label;
    // Emptied elements get "0" where accepting evaluates the text, and an empty string otherwise.
    const std::string blank = acceptWillEvaluate() ? "0" : "";
    std::vector<std::string> pieces;
    // A fixed size keeps the element count: the first element keeps its head, the last its tail,
    // and those between become blank. Cutting abc, def, ghi from offset 1 to offset 2 of the last
    // leaves a, blank, i.
    if (sizeFixed_) {
        pieces = texts;
        pieces[std::size_t(firstSelElem_)].resize(std::min(first, texts[std::size_t(firstSelElem_)].size()));
        for (int l = firstSelElem_ + 1; l < lastSelElem_; ++l) pieces[std::size_t(l)] = blank;
        std::string& tail = pieces[std::size_t(lastSelElem_)];
        tail.erase(0, std::min(last, tail.size()));
    } else {
        // The joined text loses the span and is split again into elements.
        std::string joined;
        // The same cut on a resizable array joins "abc\ndef\nghi\n", erases bytes 1 to 9 and
        // leaves the single element "ai".
        std::size_t from = 0, to = 0;
        for (std::size_t l = 0; l < texts.size(); ++l) {
            if (int(l) == firstSelElem_) from = joined.size() + std::min(first, texts[l].size());
            if (int(l) == lastSelElem_) to = joined.size() + std::min(last, texts[l].size());
            joined += texts[l] + "\n";
        }
        joined.erase(from, to - from);
        // Each element added its own break, so the final one is surplus and would look like an
        // extra empty element.
        joined.pop_back();
        for (const auto& [piece, broken] : splitLines(joined.c_str())) pieces.push_back(piece.empty() ? blank : piece);
        // splitLines() gives nothing after a final break, so an empty last element has to be put
        // back here.
        if (!joined.empty() && joined.back() == '\n') pieces.push_back(blank);
        if (pieces.empty()) pieces.push_back(blank);
        // The container is resized before the loop below writes to the new element indices.
        c->curNumElements(std::int32_t(pieces.size()));
    }
    for (std::size_t l = 0; l < pieces.size(); ++l) {
        const auto idx = indicesOf(int(l));
        c->strAt(pieces[l].c_str(), idx.data());
    }
    currentElement_ = std::min(firstSelElem_, int(pieces.size()) - 1);
    firstSelElem_ = lastSelElem_ = currentElement_;
    // The edit buffer is set up again only after the elements are stored and currentElement_
    // points at the first selected one.
    initializeEditBuffer();
    caret_ = selFirst_;
    clampCaret();
    c->changed(Change::value);
    repaint();
    cursorOn();
    return this;
}

HomoField* HomoField::copyText() {
    if (!editing_ || !hasSelection_) return this;
    const std::string text = getSelectedText();
    // An empty result leaves the clipboard as it was.
    if (!text.empty()) currentDispDriver->setClipboardTextLength(text.c_str(), int(text.size()));
    return this;
}

HomoField* HomoField::cutText() {
    if (!editing_ || !hasSelection_) return this;
    // Copying has to come first, since deleteSelectedText() clears hasSelection_ and the text with
    // it.
    copyText();
    caret_ = selFirst_;
    return deleteSelectedText();
}

HomoField* HomoField::pasteText(const char* text) {
    if (!editing_ || !text) return this;
    if (hasSelection_) deleteChar();
    // Line breaks create elements only where the array can grow. Otherwise the paste stops at the
    // first break: "a\nb" inserts just a.
    if (growable() && std::strpbrk(text, "\r\n")) {
        pasteLines(text);
    } else {
        const std::size_t n = std::strcspn(text, "\r\n");
        insertStr(std::string(text, n).c_str());
    }
    if (!editing_) return this;
    includeCursor();
    startEditSessionCursorPos(false, caret_);
    return this;
}

// Each line break moves the paste on into a new element; what followed the caret ends
// the last pasted line.
void HomoField::pasteLines(const char* text) {
    // Pasting "X\nY" between ab and cd makes the elements abX and Ycd, with the caret after Y.
    const std::string rest = edit_.substr(std::size_t(caret_));
    edit_.resize(std::size_t(caret_));
    modified_ = true;
    const int start = caret_, startElement = currentElement_;
    const auto moveOn = [&] {
        const bool last = currentElement_ == modelSize() - 1;
        const int count = modelSize();
        if (!nextLineLeavePosition(false) || !focusIsMine()) return false;
        // Moving on from the last element may already have added one, which the changed count
        // reveals; in the other cases an element is inserted for the next line.
        if (!last || modelSize() == count) insertLine();
        if (!focusIsMine()) return false;
        cursorOff();
        caret_ = editFieldOffset();
        return true;
    };
    const auto lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [line, broken] = lines[i];
        const bool lastLine = i + 1 == lines.size();
        insertStr((lastLine && !broken ? line + rest : line).c_str());
        if (broken && !moveOn()) return;
        // If the pasted text ended in a break, the remainder forms the new element, and the caret
        // goes in front of it because lastLength is 0.
        if (lastLine && broken) insertStr(rest.c_str());
    }
    const int lastLength = lines.empty() || lines.back().second ? 0 : int(lines.back().first.size());
    caret_ = lastLength + (currentElement_ == startElement ? start : editFieldOffset());
    clampCaret();
}

// ---- Mouse

bool HomoField::leftButtonDown() {
    if (!editEnabled_) return false;
    DispDriver* d = currentDispDriver;
    const PackedPoint p = currentEvent.position;
    // Mouse events stay with this field until leftButtonUp() releases them, so a drag may leave
    // its area.
    d->setMouseFocus(this);
    if (d->getFocus() == this) {
        clearTextIfSelected();
        if (isArrayModel()) {
            const bool added = addLineIfNeeded();
            const int clicked = added ? currentElement_ : elementAt(p);
            if (clicked != currentElement_) hOffset_ = 0;
            // The pending edit is accepted while currentElement_ still names its element.
            // Accepting can cost the focus, so the move to the clicked element depends on
            // focusIsMine().
            acceptChanges();
            if (focusIsMine()) {
                makeLineVisible(clicked);
                currentElement_ = clicked;
                startEditSessionCursorPos(false, 0);
            }
        } else {
            if (!editing_) startEdit();
            cursorOff();
            caret_ = charAt(currentElement_, p.x());
            cursorOn();
            mouseSelecting_ = true;
        }
    } else {
        // The view that has the focus is asked to give it up first; if any view still holds it,
        // the click goes no further.
        d->setFocus(nullptr);
        if (d->getFocus()) return true;
        addLineIfNeeded();
        d->setFocus(this);
    }
    if (editing_) {
        anchorX_ = dragX_ = p.x();
        anchorY_ = dragY_ = p.y();
        firstSelElem_ = lastSelElem_ = currentElement_;
        // A press starts with an empty selection at the caret, from which cursorMove() extends.
        selFirst_ = caret_, selLast_ = caret_ - 1;
        mouseSelecting_ = true;
        setStartPos(caret_);
    }
    if (superView()) superView()->superViewNotifyCode(this, notifyTookFocus);
    repaintEditLine();
    return true;
}

bool HomoField::cursorMove() {
    if (!editEnabled_) return TextView::cursorMove();
    DispDriver* d = currentDispDriver;
    d->setCursorReally(stdCursors[textCursor]);
    if (!mouseSelecting_ || !editing_ || anchorX_ < 0) return true;
    // The old bounds serve twice: a pointer still within the same character causes no repaint, and
    // on a change of element the lines of both the old and new selection are redrawn.
    const int oldFirst = firstSelElem_, oldLast = lastSelElem_, oldFirstChar = selFirst_, oldLastChar = selLast_;
    dragX_ = currentEvent.position.x(), dragY_ = currentEvent.position.y();
    const int dragElement = elementAt(currentEvent.position);
    computeSelection();
    if (firstSelElem_ == oldFirst && lastSelElem_ == oldLast && selFirst_ == oldFirstChar && selLast_ == oldLastChar)
        return true;
    cursorOff();
    if (dragElement != currentElement_) {
        // The edit follows the pointer into another element.
        repaintLines(std::min(oldFirst, firstSelElem_), std::max(oldLast, lastSelElem_));
        currentElement_ = dragElement;
        initializeEditBuffer();
    }
    // charAt() bounds the index only from below, so the end of the text is enforced here.
    caret_ = std::clamp(charAt(currentElement_, dragX_), editFieldOffset(), textEnd());
    repaintEditLine();
    cursorOn();
    return true;
}

bool HomoField::leftButtonUp() {
    currentDispDriver->setMouseFocus(nullptr);
    if (mouseSelecting_ && anchorX_ >= 0 && (dragX_ != anchorX_ || dragY_ != anchorY_)) {
        // A drag that moved the pointer without covering a character leaves no selection.
        hasSelection_ = firstSelElem_ != lastSelElem_ || selLast_ >= selFirst_;
        selFirst_ = std::max(selFirst_, editFieldOffset());
    }
    mouseSelecting_ = false;
    return true;
}

bool HomoField::doubleClick() {
    if (!editEnabled_) return false;
    DispDriver* d = currentDispDriver;
    acceptMultiLine();
    if (d->getFocus() != this) {
        d->setFocus(this);
        // Another view may keep the focus, in which case nothing is selected.
        if (d->getFocus() != this) return true;
    }
    if (!editing_) startEdit();
    selectText();
    cursorOff();
    caret_ = textEnd();
    setStartPos(caret_);
    cursorOn();
    repaintEditLine();
    return true;
}

// ---- Drawing

HomoField* HomoField::repaintEditLine() {
    if (!editing_ || !isAttachedToDisplay()) return this;
    const PackedPoint at = positionOf(*currentDispDriver, currentElement_);
    displayAtSize({origin().x(), at.y()}, {width(), lineHeight()});
    return this;
}

void HomoField::repaintLines(int from, int to) {
    if (!isAttachedToDisplay()) return;
    const int y = positionOf(*currentDispDriver, from).y();
    displayAtSize({origin().x(), y}, {width(), lineHeight() * (to - from + 1)});
}

void HomoField::displayView(DispDriver& d, Region* region) {
    // The caret is hidden while its display is painted and shown again afterwards; painting on
    // another driver leaves it alone.
    const bool caret = &d == currentDispDriver && isCursorOn();
    if (caret) d.caretHide();
    TextView::displayView(d, region);
    // The edit line is painted last so that it covers the element text drawn by the base class.
    if (editing_) paintEditLine(d, region);
    if (caret) d.caretShow();
}

void HomoField::paintEditLine(DispDriver& d, Region* region) {
    const int y = positionOf(d, currentElement_).y();
    d.fillColorIndexAtSizeRuleClipBy(background_, {origin().x(), y}, {width(), lineHeight()}, 3, region);
    const std::string text = echoMode_ ? std::string(edit_.size(), '*') : edit_;
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str(), int(text.size()),
                                                         positionOfChar(currentElement_, 0), font_, textColor_,
                                                         background_, 3, region);
    // The highlight also shows during a drag, before leftButtonUp() sets hasSelection_.
    if (!hasSelection_ && !(mouseSelecting_ && anchorX_ >= 0 && dragX_ != anchorX_)) return;
    for (int l = firstSelElem_; l <= lastSelElem_; ++l) {
        const int first = l == firstSelElem_ ? selFirst_ : editFieldOffset();
        // The huge value stands for the end of the line; paintHighlight() cuts it to the text
        // length.
        const int last = l == lastSelElem_ ? selLast_ : 1 << 30;
        paintHighlight(d, l, first, last, region);
    }
}

// Bytes first to last of line l in the highlight colours.
void HomoField::paintHighlight(DispDriver& d, int l, int first, int last, Region* region) {
    std::string text = editing_ && l == currentElement_ ? edit_ : completeLineText(l);
    // One asterisk per byte keeps the selection's byte positions valid for the masked text.
    if (echoMode_) text.assign(text.size(), '*');
    first = std::max(first, editFieldOffset());
    last = std::min(last, int(text.size()) - 1);
    // An empty line, or one with only its label, has nothing to highlight.
    if (last < first) return;
    const PackedPoint at = positionOfChar(l, first);
    const int w = d.widthOfStringLengthInFont(text.c_str() + first, last - first + 1, font_);
    d.fillColorIndexAtSizeRuleClipBy(defHighlightBgColor(), at, {w, lineHeight()}, 3, region);
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str() + first, last - first + 1, at, font_,
                                                         defHighlightTextColor(), defHighlightBgColor(), 3, region);
}

}  // namespace qel
