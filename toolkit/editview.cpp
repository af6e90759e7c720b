/*
 * Keeps a block cursor over the lines of an EditModel and turns keys and clicks into cursor moves
 * and edits of that model. Key text goes from keyboardEvent through character, keys without text
 * through specialKey, and both end in the same movement and editing methods. These share the
 * cursor's line, its byte column and the flag that says whether the block is shown. A move hides
 * the block first, changes the position, then shows the block again if it was shown. The pixels
 * come from displayView, which reads this state whenever an area is redrawn.
 */
#include "toolkit/editview.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/editmodel.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/scfile.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"

namespace qel {

QEL_DEFINE_CLASS(EditView, nullptr, QEL_METHOD("insertStr:", &EditView::insertStr),
                 QEL_METHOD("clearAllText", &EditView::clearAllText));

namespace {

// Special keys of the editor beyond those the toolkit names.
constexpr int keyInsertLine = 15, keyDeleteLine = 16, keyKillLine = 19, keyKillBuffer = 20;

int length(const char* s) { return s ? int(std::strlen(s)) : 0; }

// The start of the character holding byte c.
int charStart(const char* s, int c) {
    // Walks from the start of the line so that sc_charlen is asked only at character starts. The
    // walk stops before a character that would end beyond c: with a one-byte character at 0 and a
    // two-byte one at 1, c = 2 gives 1 and c = 3 gives 3.
    int i = 0;
    for (const int n = length(s); i < n && i + sc_charlen(s, i) <= c;) i += sc_charlen(s, i);
    return std::min(i, c);
}

// Finds the character that ends at c by remembering the last start passed on the way there. For
// "ab" and c = 2 it returns 1; for c = 0 it returns 0.
int previousCharStart(const char* s, int c) {
    int i = 0, before = 0;
    for (const int n = length(s); i < n && i < c; i += sc_charlen(s, i)) before = i;
    return before;
}

}  // namespace

Object* EditView::initialize() {
    super::initialize();
    makeEditField();
    editEnabled_ = true;
    backgroundOnlyColorIndex(defEditableBgColor());
    textColor_ = defEditableTextColor();
    enableVScrollbar();
    enableHScrollbar();
    return this;
}

void EditView::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    for (int i = 0; i < modelSize(); ++i) writer->atWriteLine(std::int16_t(level), formattedStrAt(i));
    writer->closeBlockAt(std::int16_t(level));
}

void EditView::getFrom(const char*, Stream*) { notImplemented("get:from:"); }

// Creates a private model on the first request. The result is null when the view has a model of
// another class, which is why killFocus and killBuffer test it.
EditModel* EditView::editModel() {
    if (!model()) privateModel(EditModel::new_());
    return model()->isKindOf(EditModel::classRecord()) ? static_cast<EditModel*>(model()) : nullptr;
}

// Gives an empty string for a line outside the model or one without text, so callers can measure
// the result without a test.
const char* EditView::lineText(int line) const {
    const char* s = isRealLine(line) ? formattedStrAt(line) : nullptr;
    return s ? s : "";
}

// ---- Cursor

EditView* EditView::point(int line, int column) {
    // The block has to be hidden while the fields still name its old cell, since cursorOff redraws
    // the line in cursorLine_. Moving first would leave the old block on the screen.
    const bool shown = caretShown_;
    cursorOff();
    cursorLine_ = std::clamp(line, 0, modelSize());
    column = std::max(column, 0);
    // Only a real line limits the column. On the row below the text a positive column is kept as
    // given.
    if (column > 0 && isRealLine(cursorLine_)) {
        const char* s = lineText(cursorLine_);
        column = charStart(s, std::min(column, length(s)));
    }
    cursorColumn_ = std::int16_t(column);
    if (shown) cursorOn();
    return this;
}

// Past the last line the cursor stays at the end of the text.
void EditView::clampToEnd() {
    const int last = modelSize() - 1;
    if (cursorLine_ <= last) return;
    cursorLine_ = std::max(last, 0);
    cursorColumn_ = std::int16_t(length(lineText(cursorLine_)));
}

EditView* EditView::forwardChar() {
    if (!isRealLine(cursorLine_)) return this;
    const bool shown = caretShown_;
    cursorOff();
    const char* s = lineText(cursorLine_);
    if (cursorColumn_ < length(s))
        cursorColumn_ = std::int16_t(cursorColumn_ + sc_charlen(s, cursorColumn_));
    else
        ++cursorLine_, cursorColumn_ = 0;
    clampToEnd();
    if (shown) cursorOn();
    return this;
}

EditView* EditView::backwardChar() {
    if (!isRealLine(cursorLine_)) return this;
    const bool shown = caretShown_;
    cursorOff();
    // At column 0 the step goes to the end of the line above. At the very start of the text
    // nothing moves, which deleteBackwardChar relies on.
    if (cursorColumn_ > 0) {
        cursorColumn_ = std::int16_t(previousCharStart(lineText(cursorLine_), cursorColumn_));
    } else if (cursorLine_ > 0) {
        --cursorLine_;
        cursorColumn_ = std::int16_t(length(lineText(cursorLine_)));
    }
    if (shown) cursorOn();
    return this;
}

EditView* EditView::forwardLine(int n) {
    const bool shown = caretShown_;
    cursorOff();
    cursorLine_ += n;
    if (cursorLine_ < 0) {
        cursorLine_ = cursorColumn_ = 0;
    } else if (isRealLine(cursorLine_)) {
        const char* s = lineText(cursorLine_);
        // The same byte column can lie past the end of the new line or inside one of its
        // characters, so it is cut to the length and moved back to a character start.
        cursorColumn_ = std::int16_t(charStart(s, std::min<int>(cursorColumn_, length(s))));
    } else {
        const int last = modelSize() - 1;
        cursorLine_ = std::max(last, 0);
        const char* s = lineText(cursorLine_);
        cursorColumn_ = last < 0 ? 0 : std::int16_t(charStart(s, std::min<int>(cursorColumn_, length(s))));
    }
    if (shown) cursorOn();
    return this;
}

EditView* EditView::nextLine() { return forwardLine(1)->includeCursor(); }
EditView* EditView::previousLine() { return backwardLine(1)->includeCursor(); }
// Pages overlap by two lines: a height of 200 with lines of 20 moves by 10 - 2 = 8.
EditView* EditView::nextPage() { return forwardLine(height() / lineHeight() - 2)->centerCursor(); }
EditView* EditView::previousPage() { return backwardLine(height() / lineHeight() - 2)->centerCursor(); }

EditView* EditView::beginningOfLine() {
    point(cursorLine_, 0);
    return includeCursor();
}

EditView* EditView::endOfLine() {
    point(cursorLine_, length(lineText(cursorLine_)));
    return includeCursor();
}

EditView* EditView::homeUp() {
    point(0, 0);
    return includeCursor();
}

EditView* EditView::homeDown() {
    const int last = modelSize() - 1;
    // An empty model gives line -1 here; lineText then returns an empty string and point raises
    // the line to 0.
    const char* s = lineText(last);
    const int n = length(s);
    if (n > 0 && s[n - 1] == '\n')
        point(last + 1, 0);
    else
        point(last, n);
    return centerCursor();
}

EditView* EditView::includeCursor() {
    layoutScrollbars();
    const PackedPoint p = positionOfChar(cursorLine_, cursorColumn_);
    const int fh = fontHeight() + space(), cw = charWidth();
    // A row above the view is brought to the top, one too low to the bottom edge. For a height of
    // 100, a row height of 20 and y = 95, dy is 100 - 20 - 95 = -15, which puts the row at 80.
    const int dy = p.y() < 0 ? -p.y() : p.y() > height() - fh ? height() - fh - p.y() : 0;
    const int dx = p.x() < 0 ? -p.x() : p.x() > width() - 3 * cw ? width() - 2 * cw - p.x() : 0;
    if (dx || dy) scroll(dx, dy);
    return this;
}

EditView* EditView::centerCursor() {
    scroll(0, height() / 2 - positionOfChar(cursorLine_, cursorColumn_).y());
    return this;
}

PackedPoint EditView::positionOfChar(DispDriver& d, int line, int column) {
    const int y = space() / 2 + (fontHeight() + space()) * line + yOffset_;
    const int x = xOffset_ + (isRealLine(line) ? widthOfStringLength(d, lineText(line), column) : 0);
    return {x, y};
}

// The block is drawn by displayView, so showing or hiding it repaints its cell.
EditView* EditView::cursorOn() {
    if (caretShown_) return this;
    caretShown_ = true;
    redrawLine(cursorLine_);
    return this;
}

EditView* EditView::cursorOff() {
    if (!caretShown_) return this;
    caretShown_ = false;
    redrawLine(cursorLine_);
    return this;
}

SimpleText* EditView::scrollDownLines(int n) {
    SimpleText::scrollDownLines(n);
    const PackedPoint probe = n < 0 ? PackedPoint(centerX(), top()) : PackedPoint(centerX(), bottom());
    // The cursor is carried along once its line has passed the edge the text moves towards: the
    // top for negative n, the bottom for positive n.
    const int edge = lineNearest(probe);
    if (n < 0 && cursorLine_ < edge) forwardLine(edge - cursorLine_);
    if (n > 0 && cursorLine_ > edge) backwardLine(cursorLine_ - edge);
    return this;
}

// ---- Editing

void EditView::redrawLine(int line) {
    const int y = top() + lineHeight() * line + yOffset_ + space() / 2;
    if (y + lineHeight() > top() && y < top() + height()) displayAtSize({left(), y}, {width(), lineHeight()});
}

void EditView::redrawFrom(int line) {
    const int y = std::max<int>(top(), top() + lineHeight() * line + yOffset_ + space() / 2);
    if (y < top() + height()) displayAtSize({left(), y}, {width(), top() + height() - y});
}

EditView* EditView::insertStr(const char* text) {
    EditModel* m = editModel();
    const bool shown = caretShown_;
    cursorOff();
    // Takes runs without a newline and single newlines in turn. Inserting "ab", a newline and "cd"
    // between "xx" and "yy" first gives "xxabyy" with the column at 4. The newline then leaves
    // "xxab" and moves "yy" to the next line, where "cd" makes it "cdyy" with the column at 2.
    for (const char* p = text; *p;) {
        if (*p != '\n') {
            const char* end = std::strchr(p, '\n');
            const std::string run(p, end ? std::size_t(end - p) : std::strlen(p));
            m->atOffsetInsert(cursorLine_, cursorColumn_, run.c_str());
            redrawLine(cursorLine_);
            cursorColumn_ = std::int16_t(cursorColumn_ + run.size());
            p += run.size();
            continue;
        }
        if (isRealLine(cursorLine_)) {
            // The tail is copied because the calls below change the text that lineText points to.
            // After the cut the line ends at the cursor, so forwardChar steps to the new line and
            // not over a character.
            const std::string rest(lineText(cursorLine_) + cursorColumn_);
            m->atInsert(cursorLine_ + 1, rest.c_str());
            m->atClearAfter(cursorLine_, cursorColumn_);
        } else {
            m->addStr("");
        }
        redrawFrom(cursorLine_);
        forwardChar();
        ++p;
    }
    includeCursor();
    if (shown) cursorOn();
    return this;
}

EditView* EditView::deleteChar() {
    if (!isRealLine(cursorLine_)) return this;
    const bool shown = caretShown_;
    cursorOff();
    // A deletion may also take away a line. With the count unchanged one row is redrawn; otherwise
    // the rows below have moved and are redrawn too.
    const int before = modelSize();
    editModel()->deleteCharAtOffset(cursorLine_, cursorColumn_);
    before == modelSize() ? redrawLine(cursorLine_) : redrawFrom(cursorLine_);
    if (shown) cursorOn();
    return this;
}

EditView* EditView::deleteBackwardChar() {
    const std::int32_t was = cursorPosition();
    backwardChar();
    // If the step back did not move the cursor, as at the start of the text, deleting now would
    // remove the character after it.
    if (cursorPosition() != was) {
        deleteChar();
        includeCursor();
    }
    return this;
}

EditView* EditView::killLine() {
    if (!isRealLine(cursorLine_)) return this;
    const bool shown = caretShown_;
    cursorOff();
    editModel()->atClearAfter(cursorLine_, cursorColumn_);
    redrawLine(cursorLine_);
    if (shown) cursorOn();
    return this;
}

EditView* EditView::insertLine() {
    const bool shown = caretShown_;
    cursorOff();
    editModel()->atInsert(cursorLine_, "");
    cursorColumn_ = 0;
    redrawFrom(cursorLine_);
    if (shown) cursorOn();
    return this;
}

EditView* EditView::deleteLine() {
    if (!isRealLine(cursorLine_)) return this;
    const bool shown = caretShown_;
    cursorOff();
    // The line number is kept, so it now names the line that followed, or the row below the text
    // when the last line went.
    editModel()->deleteAt(cursorLine_);
    cursorColumn_ = 0;
    redrawFrom(cursorLine_);
    if (shown) cursorOn();
    return this;
}

EditView* EditView::killBuffer() {
    // The caution has to come before the clearing: its Abort button raises an escape out of this
    // call, which leaves the text as it was.
    if (EditModel* m = editModel(); m && m->modified()) errCaution("Changes will be lost");
    return clearAllText();
}

EditView* EditView::clearAllText() {
    cursorOff();
    clear();
    cursorLine_ = cursorColumn_ = 0;
    return this;
}

EditView* EditView::insertTextFrom(const char* path) {
    if (!sc_fileexists(path)) errorNumberWithStr(700, path);
    editModel()->readFromInsertAtLine(path, cursorLine_);
    layoutScrollbars();
    repaint();
    return this;
}

View* EditView::disableEditing() {
    if (!editEnabled_) return this;
    editEnabled_ = false;
    backgroundOnlyColorIndex(border_);
    textColor_ = nonEditableTextColor_;
    display();
    return this;
}

EditView* EditView::centerJustify() {
    // The shift of a centred line is known to displayView alone. positionOfChar and moveCursorTo
    // count from the left edge, so a cursor in centred text would not match what is drawn.
    if (editEnabled_) raiseNamed(this, NamedError::centerWhileEditing);
    centered_ = true;
    return this;
}

EditView* EditView::leftJustify() {
    centered_ = false;
    return this;
}

EditView* EditView::rightJustify() { raiseNamed(this, NamedError::rightJustifyUnsupported); }

View* EditView::font(FontIndex f) { return fontLocked_ ? this : SimpleText::font(f); }

bool EditView::lockFont(FontIndex f) {
    // The first lock wins; false tells the caller that its font was not set.
    if (fontLocked_) return false;
    SimpleText::font(f);
    fontLocked_ = true;
    return true;
}

EditView* EditView::lockFont() {
    fontLocked_ = true;
    return this;
}

EditView* EditView::useSlowDefaultExtent(bool flag) {
    useSlowDefaultExtent_ = flag;
    return this;
}

bool EditView::hasLinesWiderThan(int w) {
    for (int i = 0; i < modelSize(); ++i)
        if (widthOfStringLength(lineText(i), length(lineText(i))) > w) return true;
    return false;
}

int EditView::widthOfStringLength(DispDriver& d, const char* text, int n) const {
    return widthOfTabbedText(d, text, n, tabWidth());
}

int EditView::defaultWidth() {
    // The quick answer is an estimate: 80 columns of width 8 give 81 * 8 + 4 = 652. The slow one
    // measures each line and gives 0 for an empty model.
    if (!useSlowDefaultExtent_) return (maxNumOfColumns() + 1) * charWidth() + 4;
    int widest = 0;
    for (int i = 0; i < modelSize(); ++i) widest = std::max(widest, widthOf(*currentDispDriver, lineText(i)));
    return widest;
}

int EditView::dataRight() {
    return useSlowDefaultExtent_ ? left() + defaultWidth() + xOffset_ : SimpleText::dataRight() + charWidth();
}

Rectangle* EditView::extent(PackedPoint e) {
    SimpleText::extent(e);
    layoutScrollbars();
    return this;
}

// ---- Focus and input

void EditView::killFocus() {
    cursorOff();
    layoutScrollbars();
    if (auto* m = editModel()) m->changed(Change::value);
}

bool EditView::leftButtonDown() {
    if (!editEnabled_) return false;
    DispDriver* d = currentDispDriver;
    if (d->getFocus() != this) {
        d->setFocus(this);
        // The focus may not have changed hands, so it is read again. The click then counts as
        // handled but does not move the cursor.
        if (d->getFocus() != this) return true;
    }
    moveCursorTo(currentEvent.position);
    return true;
}

EditView* EditView::moveCursorTo(PackedPoint p) {
    const int line = (p.y() - yOffset_ - origin().y()) / lineHeight();
    int column = 0;
    if (isRealLine(line)) {
        const char* s = lineText(line);
        const int n = length(s);
        column = n;
        // Picks the first character whose right edge reaches the click. With characters 10 wide, x
        // = 25 passes 10 and 20 and stops at 30, so the column is 2. A click beyond the text keeps
        // the line's end.
        for (int i = 0; i < n; i += sc_charlen(s, i))
            if (origin().x() + widthOfStringLength(s, i + sc_charlen(s, i)) + xOffset_ >= p.x()) {
                column = i;
                break;
            }
    }
    point(line, column);
    return includeCursor();
}

void EditView::character(const char* c, int n) {
    // A character of several bytes is never a command, and it goes in whole so that the column
    // stays at a character start.
    if (n > 1) {
        insertStr(std::string(c, std::size_t(n)).c_str());
        return;
    }
    switch (c[0]) {
    case 1: beginningOfLine(); break;
    case 2: backwardChar()->includeCursor(); break;
    case 4:
    case 127: deleteChar(); break;
    case 5: endOfLine(); break;
    case 6: forwardChar()->includeCursor(); break;
    case 8:
    case '\xff': deleteBackwardChar(); break;
    case 11: killLine(); break;
    case 12: centerCursor()->repaint(); break;
    case 13: insertStr("\n"); break;
    case 14: nextLine(); break;
    // The newline carries the cursor to the next line and the step back returns it to the end of
    // the shortened one, so it ends where it began.
    case 15: insertStr("\n")->backwardChar()->includeCursor(); break;
    case 16: previousLine(); break;
    case 22: nextPage(); break;
    // Other bytes are text, tab and line feed included. A zero byte makes an empty string here and
    // inserts nothing.
    default: insertStr(std::string(c, 1).c_str());
    }
}

bool EditView::specialKey(int code, bool shift) {
    switch (code) {
    case keyLeft: shift ? beginningOfLine() : backwardChar()->includeCursor(); break;
    case keyRight: shift ? endOfLine() : forwardChar()->includeCursor(); break;
    case keyUp: shift ? scrollUpLines(1) : previousLine(); break;
    case keyDown: shift ? scrollDownLines(1) : nextLine(); break;
    case keyHome: shift ? endOfLine() : beginningOfLine(); break;
    case keyPageUp: previousPage(); break;
    case keyPageDown: nextPage(); break;
    case keyInsertLine: insertLine(); break;
    case keyDeleteLine: deleteLine(); break;
    case keyInsert: break;  // typing always inserts
    case keyDelete: deleteChar(); break;
    case keyKillLine: killLine(); break;
    case keyKillBuffer: killBuffer(); break;
    default: break;
    }
    return true;
}

bool EditView::keyboardEvent() {
    if (currentDispDriver->getFocus() != this) return false;
    const InputEvent& e = currentEvent;
    if (e.keyTextLength == 0) return specialKey(e.keyCode, e.modifiers & modifierShift);
    for (int i = 0; i < e.keyTextLength;) {
        // At least one byte is taken, since a length of 0 would keep the loop from ending.
        const int n = std::max(1, int(sc_charlen(e.keyText, i)));
        character(e.keyText + i, n);
        i += n;
    }
    return true;
}

void EditView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != model()) return SimpleText::updateBecauseChangedAt(sender, change, index);
    const int lh = lineHeight();
    const int y = top() + lh * index + yOffset_ + space() / 2;
    const PackedPoint size{width(), std::max(top() + height() - y, 0)};
    switch (change) {
    case Change::lineChanged: redrawLine(index); break;
    case Change::lineInserted: scrollAtSizeBy({left(), y}, size, 0, lh); break;
    case Change::lineRemoved: scrollAtSizeBy({left(), y + lh}, size, 0, -lh); break;
    default:
        layoutScrollbars();
        repaint();
    }
}

// ---- Drawing

void EditView::displayView(DispDriver& d, Region* region) {
    const int lh = fontHeight() + space(), tw = tabWidth();
    if (lh <= 0) return;
    const PackedPoint o = origin();
    // The first row that is at least partly visible: yOffset_ -50 and rows of 20 give 50 / 20 = 2,
    // a row that starts at -50 + 40 = -10.
    int i = std::max(0, -yOffset_ / lh);
    for (int y = o.y() + yOffset_ + lh * i + space() / 2; i < modelSize() && y < o.y() + height(); ++i, y += lh) {
        const char* s = lineText(i);
        if (centered_) {
            int a = 0, b = length(s);
            while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
            while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
            const int w = d.widthOfStringLengthInFont(s + a, b - a, font_);
            // A width of 200 and a text of 99 give 50. A text wider than the view makes this
            // negative, and it is then raised to 0 so that the line's start stays visible.
            const int shift = (width() - w - 1) / 2;
            d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(s + a, b - a,
                                                                  {o.x() + xOffset_ + std::max(shift, 0), y}, font_,
                                                                  textColor_, background_, 3, region);
            continue;
        }
        int x = o.x() + xOffset_;
        for (int start = 0, k = 0;; ++k) {
            const char c = s[k];
            if (c != '\0' && c != '\t' && c != '\n') continue;
            const int n = k - start;
            if (n > 0)
                d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(s + start, n, {x, y}, font_, textColor_,
                                                                      background_, 3, region);
            if (c != '\t') break;
            // Goes to the next tab stop beyond the run. With stops 32 apart, a run of 40 gives 32
            // * (72 / 32) = 64, and so does a run of exactly 32. widthOfStringLength has to agree
            // with this, or the block would be drawn away from its character.
            x += tw * ((tw + d.widthOfStringLengthInFont(s + start, n, font_)) / tw);
            start = k + 1;
            if (x >= o.x() + width()) break;
        }
    }
    if (!caretShown_) return;
    // The block cursor: the character under it in the background colour on the text colour.
    const char* s = lineText(cursorLine_);
    // A tab, a newline and the end of the line have no glyph to repeat, so the block covers a
    // space there.
    const bool inText = isRealLine(cursorLine_) && cursorColumn_ < length(s) && s[cursorColumn_] != '\t' &&
                        s[cursorColumn_] != '\n';
    const std::string under = inText ? std::string(s + cursorColumn_, std::size_t(sc_charlen(s, cursorColumn_))) : " ";
    int w = d.widthOfStringInFont(under.c_str(), font_);
    // A glyph of almost no width would make the block too thin to see, so it takes the width of an
    // N.
    if (w <= 1) w = d.widthOfStringInFont("N", font_);
    const PackedPoint at = o + positionOfChar(d, cursorLine_, cursorColumn_);
    d.fillColorIndexAtSizeRuleClipBy(textColor_, at, {w, fontHeight()}, 3, region);
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(under.c_str(), int(under.size()), at, font_, background_,
                                                          textColor_, 3, region);
}

}  // namespace qel
