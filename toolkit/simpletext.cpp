/*
 * The place of the text is held as two pixel offsets from the view's origin: yOriginOf turns a
 * line number into a y coordinate with them, and lineAt and its kin go the other way. Moves go
 * through scroll, which limits the offsets and hands the distance really moved to View3d; only
 * initialize and clear set them directly. Line height rests on the font height that font caches.
 * Colours are looked up once for all views, and the editable state chooses which are in use.
 */
#include "toolkit/simpletext.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"

namespace qel {

// Its font by name too: font: measures the font with the current driver, and a printout
// has it measured again.
QEL_DEFINE_CLASS(SimpleText, nullptr, QEL_METHOD("clear", &SimpleText::clear),
                 QEL_METHOD("font", static_cast<FontIndex (SimpleText::*)() const>(&SimpleText::font)));

namespace {

struct ClassLook {
    bool allocated = false;
    ColorIndex editableText = 0, editableBg = 0, highlightText = 0, highlightBg = 0, nonEditable = 0;
    FontIndex font = 0;
};
ClassLook look;

// The look is filled on the first call that finds a driver with a font table. Until then every
// index is 0 and the next call tries again.
const ClassLook& classLook() {
    DispDriver* d = currentDispDriver;
    if (!look.allocated && d && d->fontTable()) {
        look.allocated = true;
        look.editableText = d->allocColorByName("Edit Field Text");
        look.editableBg = d->allocColorByName("Edit Field");
        look.highlightText = d->allocColorByName("Highlighted Edit Field Text");
        look.highlightBg = d->allocColorByName("Highlighted Edit Field");
        look.nonEditable = d->allocColorByName("Red");
        look.font = d->allocFontByPropertyName("Dialog Box Text");
    }
    return look;
}

}  // namespace

ColorIndex SimpleText::defEditableTextColor() { return classLook().editableText; }
ColorIndex SimpleText::defEditableBgColor() { return classLook().editableBg; }
ColorIndex SimpleText::defHighlightTextColor() { return classLook().highlightText; }
ColorIndex SimpleText::defHighlightBgColor() { return classLook().highlightBg; }
ColorIndex SimpleText::defNonEditableTextColor() { return classLook().nonEditable; }
ColorIndex SimpleText::defNonEditableBgColor() { return classLook().nonEditable; }

Object* SimpleText::initialize() {
    super::initialize();
    const ClassLook& l = classLook();
    backgroundOnlyColorIndex(l.nonEditable);
    borderColorIndex(l.nonEditable);
    textColor_ = nonEditableTextColor_ = l.nonEditable;
    canBeEditEnabled_ = true;
    // -1 means that no size was asked for, and defaultExtent then derives one from the model.
    numLines_ = numColumns_ = -1;
    font(l.font);
    xOffset_ = leftMargin();
    yOffset_ = topMargin();
    return this;
}

// The kind is tested before the cast, so a model of another kind counts as no lines, and the size,
// width and string queries answer 0 or nil.
StrArray* SimpleText::lines() const {
    Object* m = model();
    return m && m->isKindOf(StrArray::classRecord()) ? static_cast<StrArray*>(m) : nullptr;
}

int SimpleText::modelSize() const { return lines() ? lines()->size() : 0; }
int SimpleText::maxNumOfColumns() const { return lines() ? lines()->maxWidth() : 0; }
const char* SimpleText::formattedStrAt(int i) const { return lines() ? lines()->strAt(i) : nullptr; }

// An average over ten letters, rounded up: a string 73 pixels wide gives (73 + 9) / 10 = 8.
int SimpleText::charWidth() const { return (widthOf(*currentDispDriver, "ETAOINSWXY") + 9) / 10; }
int SimpleText::widthOf(DispDriver& d, const char* text) const { return d.widthOfStringInFont(text, font_); }

int SimpleText::yOriginOf(int i) const { return top() + i * lineHeight() + space() / 2 + yOffset_; }

bool SimpleText::lineIsVisible(int i) const {
    const int y = yOriginOf(i);
    return y > top() && y + lineHeight() < bottom();
}

int SimpleText::widthOfTabbedText(DispDriver& d, const char* text, int n, int tabWidth) const {
    int sum = 0;
    for (int start = 0, i = 0; i <= n; ++i) {
        const char c = i < n ? text[i] : '\0';
        if (c == '\n') return sum;
        if (c != '\t' && i < n) continue;
        const int w = d.widthOfStringLengthInFont(text + start, i - start, font_);
        // Each run that ends in a tab is widened to a multiple of tabWidth, so the sum stays on a
        // tab stop: with tabWidth 32, a run of 20 pixels counts 32 and one of 32 counts 64.
        sum += c == '\t' && tabWidth > 0 ? tabWidth * ((w + tabWidth) / tabWidth) : w;
        start = i + 1;
    }
    return sum;
}

int SimpleText::lineAt(PackedPoint p) const {
    const int i = lineAtAbsolute(p);
    return i >= 0 && i < maxNumOfLines() ? i : -1;
}

// The number is not checked against the model, so a point below the text gives a line past the
// end; lineAt adds that check.
int SimpleText::lineAtAbsolute(PackedPoint p) const {
    if (p.x() < left() || p.x() > right() || lineHeight() <= 0) return -1;
    return (p.y() - top() - yOffset_) / lineHeight();
}

int SimpleText::lineNearest(PackedPoint p) const {
    const int i = lineHeight() > 0 ? (p.y() - top() - yOffset_) / lineHeight() : 0;
    // An empty model also gives 0, a line that does not exist.
    return std::clamp(i, 0, std::max(maxNumOfLines() - 1, 0));
}

int SimpleText::dataRight() {
    const int w = charWidth() * maxNumOfColumns();
    return dataLeft() + (w >= 2 ? w - 1 : 0);
}

int SimpleText::dataBottom() {
    const int h = lineHeight() * maxNumOfLines();
    return dataTop() + (h >= 2 ? h - 1 : 0);
}

int SimpleText::numLines() const { return lineHeight() > 0 ? height() / lineHeight() : 0; }
int SimpleText::numColumns() const { return charWidth() > 0 ? width() / charWidth() : 0; }

int SimpleText::defaultWidth() { return ((lines() ? maxNumOfColumns() : 18) + 1) * charWidth(); }

int SimpleText::defaultNumLines() const {
    if (numLines_ >= 0) return numLines_;
    return lines() ? std::clamp(modelSize(), 1, 1000) : 1;
}

PackedPoint SimpleText::defaultExtent() {
    const PackedPoint base = View3d::defaultExtent();
    const int w = base.x() + (numColumns_ >= 0 ? numColumns_ * charWidth() : defaultWidth());
    const int h = base.y() + (numLines_ >= 0 ? numLines_ : defaultNumLines()) * lineHeight();
    return {std::min(w, 32767), std::min(h, 32767)};
}

// Without a driver the height is 0, which is why the line-number functions test lineHeight()
// before they divide.
View* SimpleText::font(FontIndex f) {
    font_ = f;
    fontHeight_ = std::int16_t(currentDispDriver ? currentDispDriver->heightOf(f) : 0);
    return this;
}

// Only records a wish for defaultExtent, whereas numColumns below changes the width of the view at
// once.
SimpleText* SimpleText::numLines(int n) {
    numLines_ = std::int16_t(n);
    return this;
}

SimpleText* SimpleText::numColumns(int n) {
    width(charWidth() * std::max(n, 0));
    return this;
}

SimpleText* SimpleText::textSize(int columns, int lines) {
    numColumns_ = std::int16_t(std::max(columns, 0));
    numLines_ = std::int16_t(std::max(lines, 0));
    return this;
}

Rectangle* SimpleText::extent(PackedPoint e) {
    View3d::extent(e);
    changed();
    return this;
}

SimpleText* SimpleText::clear() {
    if (StrArray* m = lines()) m->clear();
    xOffset_ = leftMargin();
    yOffset_ = topMargin();
    repaint();
    return this;
}

SimpleText* SimpleText::homeVertically() {
    scroll(0, -yOffset_);
    return this;
}

SimpleText* SimpleText::homeHorizontally() {
    scroll(-xOffset_, 0);
    return this;
}

// Text shorter than the view cannot scroll; the last line stops at the bottom edge.
View* SimpleText::scroll(int dx, int dy) {
    const PackedPoint e = extent();
    if (dx != 0) {
        const int low = e.x() - charWidth() * (maxNumOfColumns() + 1);
        const int to = std::min(std::max(xOffset_ + dx, low), leftMargin());
        dx = to - xOffset_;
    }
    if (dy != 0) {
        // With a view 100 high and ten lines of 14, low is 100 - 140 = -40, so from offset -30 a
        // dy of -20 becomes -10. For shorter text low is positive, and the minimum with
        // topMargin() pins the text there.
        const int low = e.y() - lineHeight() * maxNumOfLines();
        const int to = std::min(std::max(yOffset_ + dy, low), topMargin());
        dy = to - yOffset_;
    }
    if (dx == 0 && dy == 0) return this;
    xOffset_ += dx;
    yOffset_ += dy;
    return View3d::scroll(dx, dy);
}

// Drawing goes through the damage the scroll records, so the move is one step.
SimpleText* SimpleText::scrollDownLines(int n) {
    int t = lineNearest(origin()) - n;
    t = std::clamp(t, 0, std::max(maxNumOfLines() - 1, 0));
    scroll(0, origin().y() - yOriginOf(t));
    return this;
}

// With no space, a line that ends 35 below the bottom moves up by 35, and one that starts 28 above
// the top moves down by 28.
SimpleText* SimpleText::makeLineVisible(int i) {
    const int y = yOriginOf(i);
    const int below = lineHeight() + y - bottom();
    const int up = top() + std::max(below, 0) + space() - y;
    if (up >= 1)
        scroll(0, up);
    else if (below >= 1)
        scroll(0, -below);
    return this;
}

SimpleText* SimpleText::centerLine(int i) {
    const int y = yOriginOf(i) - centerY();
    if (y != lineHeight() / 2) scroll(0, lineHeight() / 2 - y);
    return this;
}

SimpleText* SimpleText::editable(bool flag) {
    flag ? enableEditing() : disableEditing();
    return this;
}

View* SimpleText::enableEditing() {
    if (editEnabled_) return this;
    if (canBeEditEnabled_) {
        editEnabled_ = true;
        backgroundOnlyColorIndex(defEditableBgColor());
        textColor_ = defEditableTextColor();
        makeEditField();
    } else {
        textColor_ = nonEditableTextColor_;
    }
    repaintNonClientArea();
    return repaint();
}

View* SimpleText::disableEditing() {
    if (!editEnabled_) return this;
    editEnabled_ = false;
    // backgroundColorIndex sets the border colour even while the view is editable, so a background
    // chosen meanwhile takes effect here.
    backgroundOnlyColorIndex(border_);
    look_ = lookStatusField;
    textColor_ = nonEditableTextColor_;
    repaintNonClientArea();
    return repaint();
}

// Unlike disableEditing, this also acts on a view that is already plain, so plain text can be
// grayed.
SimpleText* SimpleText::disableEditingAsGrayed() {
    editEnabled_ = false;
    backgroundOnlyColorIndex(border_);
    textColor_ = shadow_;
    display();
    return this;
}

SimpleText* SimpleText::canBeEditEnabled(bool flag) {
    canBeEditEnabled_ = flag;
    return this;
}

// On an editable view the colour waits for disableEditing.
View* SimpleText::foregroundColorIndex(ColorIndex c) {
    // Text grayed by disableEditingAsGrayed differs from nonEditableTextColor_ and so keeps its
    // gray.
    if (!editEnabled_ && textColor_ == nonEditableTextColor_) textColor_ = c;
    nonEditableTextColor_ = c;
    return this;
}

View3d* SimpleText::backgroundColorIndex(ColorIndex c) {
    // Read before borderColorIndex, which can change shadow_: gray text is recognised by the old
    // shadow colour and moved to the new one.
    const ColorIndex oldShadow = shadow_;
    borderColorIndex(c);
    if (!editEnabled_) {
        backgroundOnlyColorIndex(c);
        if (textColor_ == oldShadow) textColor_ = shadow_;
    }
    return this;
}

// The text follows the mouse while the pointer is held where it was pressed.
bool SimpleText::leftButtonDown() {
    DispDriver* d = currentDispDriver;
    d->cursorOff();
    const PackedPoint p0 = currentEvent.position;
    PackedPoint last = p0;
    do {
        const PackedPoint p = currentEvent.position;
        if (p != last) {
            scroll(p.x() - last.x(), p.y() - last.y());
            // Puts both the pointer and the event position back to p0. Because last is taken after
            // this step, the jump back does not count as a drag, and the next distance is measured
            // from p0.
            Sensor::origin(p0);
        }
        last = currentEvent.position;
    } while (Sensor::leftButtonDown());
    d->cursorOn();
    return true;
}

}  // namespace qel
