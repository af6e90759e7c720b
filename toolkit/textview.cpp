/*
 * Draws the lines of a model at positions worked out from line height, scroll offsets and
 * justification, and keeps the picture in step with the model. A full redraw and a redraw of one
 * line both end in displayLineByIndexClipBy, which asks positionOf for the place. Changes arrive
 * in updateBecauseChangedAt, which turns them into the smallest redraw or scroll that fits; print
 * only appends to the model.
 */
#include "toolkit/textview.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(TextView, nullptr, QEL_METHOD("print:", &TextView::print),
                 QEL_METHOD("leftJustify", &TextView::leftJustify),
                 QEL_METHOD("rightJustify", &TextView::rightJustify),
                 QEL_METHOD("centerJustify", &TextView::centerJustify));

namespace {

// Change codes of the line model.

}  // namespace

Object* TextView::initialize() {
    super::initialize();
    justification_ = 1;
    return this;
}

TextView* TextView::enableLogging() {
    logging_ = true;
    return this;
}
TextView* TextView::disableLogging() {
    logging_ = false;
    return this;
}
TextView* TextView::leftJustify() { return justification(1); }
TextView* TextView::rightJustify() { return justification(2); }
TextView* TextView::centerJustify() { return justification(3); }
TextView* TextView::justification(int j) {
    // 1 is left, 2 right and 3 centre; another value draws as left, because positionOf tests for 2
    // and 3 alone.
    justification_ = std::uint8_t(j);
    return this;
}
TextView* TextView::echoMode(bool flag) {
    echoMode_ = flag;
    return this;
}

// Lines wider than the view start at the left whatever the justification.
PackedPoint TextView::positionOf(DispDriver& d, int i) {
    const int y = lineHeight() * i + yOffset_ + space() / 2 + origin().y();
    int x = origin().x() + xOffset_;
    const char* s = formattedStrAt(i);
    const int free = width() - (s ? widthOf(d, s) : 0);
    // In a view 100 wide a line of 60 leaves 40 free: it moves 40 to the right, or 20 when
    // centred. A line of 130 leaves -30, and max keeps x where it was.
    if (justification_ == 2) x = std::max(x, x + free);
    if (justification_ == 3) x = std::max(x, x + free / 2);
    return {x, y};
}

void TextView::displayView(DispDriver& d, Region* region) {
    const int lh = lineHeight();
    // A line height of zero would break the division below.
    if (lh <= 0 || xOffset_ >= width() - 1) return;
    int i = std::max(0, -yOffset_ / lh);
    for (int y = lh * i + space() / 2 + yOffset_ + origin().y(); i < maxNumOfLines() && y < origin().y() + height() - 1;
         ++i, y += lh)
        displayLineByIndexClipBy(d, i, region);
}

void TextView::displayLineByIndexClipBy(DispDriver& d, int i, Region* clip) {
    // Measured before the text is fetched: a model may hand out its lines in one buffer
    // that the next fetch reuses.
    const PackedPoint at = positionOf(d, i);
    const char* s = formattedStrAt(i);
    if (!s) return;
    const int n = std::min<int>(int(std::strlen(s)), 32767);
    // One star stands for each byte; the string has to outlive the write call, which gets a
    // pointer into it.
    const std::string stars = echoMode_ ? std::string(std::size_t(n), '*') : std::string();
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(echoMode_ ? stars.c_str() : s, n, at, font_,
                                                         textColor_, background_, 3, clip);
}

void TextView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != model()) return SimpleText::updateBecauseChangedAt(sender, change, index);
    const PackedPoint o = origin();
    const int y = o.y() + lineHeight() * index + yOffset_ + space() / 2;
    // The size covers everything from the changed line to the bottom of the view, and is 0 high
    // when the line lies below it.
    const PackedPoint from{o.x(), y}, size{width(), std::max(o.y() + height() - y, 0)};
    switch (change) {
    case Change::newModel: return;
    case Change::lineChanged:
        displayAtSize(from, {width(), lineHeight()});
        if (logging_) makeLineVisible(index);
        return;
    case Change::lineInserted:
        scrollAtSizeBy(from, size, 0, lineHeight());
        if (logging_) makeLineVisible(index);
        return;
    case Change::lineRemoved:
        // The source starts one line lower, so the lines after the removed one move up over it.
        scrollAtSizeBy({o.x(), y + lineHeight()}, size, 0, -lineHeight());
        return;
    default:
        repaint();
        // Any number of lines may have changed, so log mode goes to the last; the count is tested
        // because an empty model would give index -1.
        if (logging_ && maxNumOfLines() > 0) makeLineVisible(maxNumOfLines() - 1);
        changed();
    }
}

TextView* TextView::print(const char* text) { return printLength(text, int(std::strlen(text))); }

TextView* TextView::printLength(const char* text, int n) {
    // The first print to a view without lines makes it a private model.
    if (!lines()) privateModel(StrArray::new_());
    lines()->addStrLength(text, n);
    return this;
}

}  // namespace qel
