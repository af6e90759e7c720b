/*
 * Measures and draws a single line of text that the label owns as its own heap copy. Most setters
 * only store state; changing the text with str() or the greyed state also redraws. Drawing places
 * the text from its measured width and height, takes the background from the container, and may go
 * through the ellipsis helper when the text is too wide. The default font is looked up once and
 * shared by the labels.
 */
#include "toolkit/stringview.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/view3d.h"

namespace qel {

QEL_DEFINE_CLASS(StringView, "*iisCCCCC",
                 QEL_METHOD("str:", static_cast<StringView* (StringView::*)(const char*)>(&StringView::str)),
                 QEL_METHOD("leftJustify", &StringView::leftJustify),
                 QEL_METHOD("rightJustify", &StringView::rightJustify),
                 QEL_METHOD("centerJustify", &StringView::centerJustify));

namespace {

// -1 means not looked up yet. The lookup waits until a driver with a font table exists; labels
// initialized before that get font 0 and keep it until told otherwise.
FontIndex stringviewDefaultFont = -1;

}  // namespace

Object* StringView::initialize() {
    super::initialize();
    if (stringviewDefaultFont == -1 && currentDispDriver && currentDispDriver->fontTable())
        stringviewDefaultFont = currentDispDriver->allocFontByPropertyName("Dialog Box Text");
    font_ = std::max<FontIndex>(stringviewDefaultFont, 0);
    justification_ = 1;
    return this;
}

Object* StringView::copy() const {
    auto* twin = static_cast<StringView*>(super::copy());
    // The twin needs its own text because free() releases str_; a shared pointer would be released
    // twice.
    twin->str_ = sc_strdup(str_);
    return twin;
}

Object* StringView::free() {
    str_ = static_cast<char*>(sc_free(str_));
    return super::free();
}

StringView* StringView::str(const char* s) {
    strNoRepaint(s);
    if (!erased()) {
        erase();
        show();
    }
    return this;
}

StringView* StringView::strNoRepaint(const char* s) {
    str_ = sc_strassign(str_, s);
    return this;
}

View* StringView::font(FontIndex f) {
    // While the font is locked the request is dropped without notice, and nothing in this class
    // unlocks it again.
    if (!fontLocked_) font_ = f;
    return this;
}

bool StringView::lockFont(FontIndex f) {
    if (fontLocked_) return false;
    fontLocked_ = true;
    font_ = f;
    return true;
}

StringView* StringView::lockFont() {
    fontLocked_ = true;
    return this;
}

View* StringView::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    return this;
}

ColorIndex StringView::backgroundColorIndex() { return superView() ? superView()->backgroundColorIndex() : 0; }

StringView* StringView::leftJustify() {
    justification_ = 1;
    return this;
}
StringView* StringView::rightJustify() {
    justification_ = 2;
    return this;
}
StringView* StringView::centerJustify() {
    justification_ = 3;
    return this;
}

StringView* StringView::useEllipsis(bool flag) {
    useEllipsis_ = flag;
    return this;
}

StringView* StringView::isTransparent(bool flag) {
    transparent_ = flag;
    return this;
}

StringView* StringView::editable(bool flag) {
    flag ? enableEditing() : disableEditing();
    return this;
}

View* StringView::enableEditing() {
    grayed_ = false;
    return repaint();
}

View* StringView::disableEditing() {
    grayed_ = true;
    return repaint();
}

StringView* StringView::maxWidth(int w) {
    // Kept in 16 bits, so a width above 32767 does not survive. 0 means no fixed width.
    maxWidth_ = std::int16_t(w);
    return this;
}

int StringView::textWidth(DispDriver& d) const { return str_ ? d.widthOfStringInFont(str_, font_) : 0; }

bool StringView::isTruncated() { return width() < textWidth(*currentDispDriver); }

int StringView::charWidth() {
    DispDriver& d = *currentDispDriver;
    // With no text to measure, the average of ten sample letters stands in, rounded up: a sample
    // 61 wide gives 7.
    if (!str_ || !*str_) return (d.widthOfStringInFont("ETAOINSWXY", font_) + 9) / 10;
    int chars = 0;
    // Steps by whole characters, so one that takes several bytes counts once. The average below is
    // rounded down: 3 characters 20 wide give 6.
    for (int i = 0, n = int(std::strlen(str_)); i < n; i += sc_charlen(str_, i)) ++chars;
    return textWidth(d) / chars;
}

PackedPoint StringView::defaultExtent() {
    const PackedPoint base = View::defaultExtent();
    if (!str_) return maxWidth_ ? PackedPoint(maxWidth_, base.y()) : base;
    DispDriver& d = *currentDispDriver;
    const int tw = textWidth(d);
    const int th = d.heightOf(font_);
    // A set maxWidth_ replaces the whole width. Otherwise the text gets a tenth of its width as
    // slack, at least 4: a text 30 wide asks for 34 plus the base, one 100 wide for 110 plus the
    // base.
    const int w = maxWidth_ ? int(maxWidth_) : base.x() + tw + std::max(tw / 10, 4);
    return {w, base.y() + th};
}

void StringView::paintBackground(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    if (!transparent_ && superView())
        d.fillColorIndexAtSizeRule(superView()->backgroundColorIndex(), origin(), extent(), ruleCopy);
}

void StringView::displayView(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    if (!str_) return;
    const PackedPoint o = origin(), e = extent();
    const int tw = textWidth(d), th = d.heightOf(font_);
    // In a rectangle 100 wide, a text 40 wide starts 60 from the left when right-justified (2), 30
    // when centred (3), and 0 otherwise.
    const int x = justification_ == 2 ? o.x() + e.x() - tw : justification_ == 3 ? o.x() + (e.x() - tw) / 2 : o.x();
    const int y = o.y() + (e.y() - th - 1) / 2;
    ColorIndex c = foreground_;
    if (grayed_ && superView()) {
        View* s = superView();
        // Only a View3d container supplies a shadow colour; in other containers a greyed label
        // looks like an enabled one.
        c = s->isKindOf(View3d::classRecord()) ? static_cast<View3d*>(s)->shadowColorIndex() : foreground_;
    }
    const ColorIndex bg = backgroundColorIndex();
    if (useEllipsis_ && e.x() < tw) {
        // A null result means that not even one dot fits, and then no text is drawn. Otherwise the
        // returned buffer is ours to release.
        if (char* shortened = ellipsizeStringFontWidth(d, str_, font_, e.x())) {
            d.textWriteLengthAtFontForegroundBackgroundRule(shortened, int(std::strlen(shortened)), {x, y}, font_, c,
                                                            bg, ruleCopy);
            sc_free(shortened);
        }
        return;
    }
    d.textWriteLengthAtFontForegroundBackgroundRule(str_, int(std::strlen(str_)), {x, y}, font_, c, bg, ruleCopy);
}

// Cuts whole characters from the end, adding "...", then tries "..", then ".".
char* StringView::ellipsizeStringFontWidth(DispDriver& d, const char* text, FontIndex font, int width) {
    if (width <= 0 || !text) return nullptr;
    const int n = int(std::strlen(text));
    // Four spare bytes hold three dots and the terminator even when the text is empty.
    char* buffer = static_cast<char*>(sc_malloc(std::size_t(n) + 4));
    std::memcpy(buffer, text, std::size_t(n) + 1);
    if (d.widthOfStringInFont(buffer, font) <= width) return buffer;
    // Each round cuts one more character. If every character and dot is 10 wide and width is 50,
    // "abcdefg" is tried down to "ab...", which fits. Position 0 is still tried, as "..." alone,
    // before -1 ends the loop.
    for (int keep = sc_prevcharpos(text, n); keep >= 0; keep = keep ? sc_prevcharpos(text, keep) : -1) {
        std::memcpy(buffer + keep, "...", 4);
        if (d.widthOfStringInFont(buffer, font) <= width) return buffer;
    }
    for (const char* dots : {"..", "."}) {
        std::memcpy(buffer, dots, std::strlen(dots) + 1);
        if (d.widthOfStringInFont(buffer, font) <= width) return buffer;
    }
    sc_free(buffer);
    return nullptr;
}

}  // namespace qel
