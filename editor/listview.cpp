/*
 * Draws a model's lines as a scrolling list and turns keys and mouse into a highlight, marks and
 * two owner actions. Cursor movement ends in highlight(), which redraws the old and the new line
 * and runs the change action; space, a double click or the release in a drop-down can run the
 * selected action. highlightedLine_ is the cursor, while marks_ holds the multiple selection, one
 * byte a line. The texts come from a list of texts or from an Enum, as enumModel() decides.
 * updateBecauseChangedAt() adjusts highlight and marks when the model changes.
 */
#include "editor/listview.h"

#include <algorithm>
#include <cstring>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/pixmapview.h"
#include "toolkit/sensor.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(ListView, nullptr, QEL_METHOD("highlight:", &ListView::highlight));

namespace {

// A type-ahead sequence ends after this pause, in seconds.
constexpr double typeAheadPause = 3.0;
// The longest search text: the last character goes to index 37 and the terminator to 38, which
// fits the 40 bytes of searchText_.
constexpr int searchTextMax = 38;
// Change codes of the model.

}  // namespace

Object* ListView::initialize() {
    super::initialize();
    enableVScrollbar();
    makeEditField();
    borderWidth(2);
    editEnabled_ = true;
    backgroundOnlyColorIndex(defEditableBgColor());
    textColor_ = defEditableTextColor();
    keyboardEnabled_ = true;
    xOffset_ = leftMargin();
    return this;
}

Object* ListView::copy() const {
    auto* twin = static_cast<ListView*>(super::copy());
    // free() frees the actions and the pictures, so a twin sharing them would free them a second
    // time. The actions are dropped and each picture is copied.
    twin->selectedAction_ = twin->changeAction_ = nullptr;
    for (PixmapView*& image : twin->imageList_) image = static_cast<PixmapView*>(image->copy());
    return twin;
}

Object* ListView::free() {
    if (selectedAction_) selectedAction_ = selectedAction_->free();
    if (changeAction_) changeAction_ = changeAction_->free();
    for (PixmapView* image : imageList_) image->free();
    imageList_.clear();
    return super::free();
}

namespace {

PixmapView* pictureNamed(const char* name) {
    PixmapView* image = PixmapView::new_();
    image->borderWidth(0);
    image->fileName(name);
    return image;
}

}  // namespace

int ListView::addImageNamed(const char* name) {
    PixmapView* image = pictureNamed(name);
    // The first picture sets the size at which the pictures of all lines are drawn and the indent
    // of the text after them; later or replaced pictures do not change it.
    if (imageList_.empty()) imageWidth_ = std::int16_t(image->width()), imageHeight_ = std::int16_t(image->height());
    imageList_.push_back(image);
    return int(imageList_.size()) - 1;
}

ListView* ListView::replaceImageAtWithImageNamed(int i, const char* name) {
    if (imageList_.empty()) return this;
    if (i < 0 || i >= int(imageList_.size())) boundsErrorRange(i, 0, long(imageList_.size()) - 1);
    imageList_[std::size_t(i)]->free();
    imageList_[std::size_t(i)] = pictureNamed(name);
    return this;
}

ListView* ListView::setImagesSize(int n) {
    imagesEnabled_ = true;
    // Every line starts with picture 0. A line that should show none needs an index outside the
    // picture list, such as -1.
    imageIndices_.assign(std::size_t(std::max(n, 0)), 0);
    return this;
}

ListView* ListView::disableImages() {
    imagesEnabled_ = false;
    imageIndices_.clear();
    return this;
}

ListView* ListView::keyboardEnabled(bool flag) { return keyboardEnabled_ = flag, this; }
ListView* ListView::usedAsDropDown(bool flag) { return usedAsDropDown_ = flag, this; }
ListView* ListView::kbdFindEnabled(bool flag) { return kbdFindEnabled_ = flag, this; }

ListView* ListView::useCheckMarkHighlight() {
    checkMarks_ = true;
    // leftMargin() depends on checkMarks_, so the offset taken in initialize() has to be computed
    // again: it goes from 6 to 1.
    xOffset_ = leftMargin();
    return this;
}

ListView* ListView::enableMultiSelection() { return setSelectionSize(modelSize()); }

ListView* ListView::setSelectionSize(int n) {
    multiSelection_ = true;
    // Sizing the marks also clears them, so a selection made before this call is lost.
    marks_.assign(std::size_t(std::max(n, 0)), 0);
    return this;
}

ListView* ListView::selectedAction(Object* action) {
    // The former action is freed because the list owns it; setting the same object again must not
    // free it.
    if (selectedAction_ && selectedAction_ != action) selectedAction_->free();
    selectedAction_ = action;
    return this;
}

ListView* ListView::changeAction(Object* action) {
    if (changeAction_ && changeAction_ != action) changeAction_->free();
    changeAction_ = action;
    return this;
}

ListView* ListView::dependentMessage(Object* receiver, Selector s) {
    return selectedAction(Block::new_()->receiverSelector(receiver, s));
}

SimpleText* ListView::clear() {
    // Set directly rather than through unHighlight(), so no line is redrawn and no action runs for
    // lines that are about to go.
    highlightedLine_ = -1;
    return TextView::clear();
}

ListView* ListView::addStr(const char* text) {
    if (!lines()) privateModel(StrArray::new_());
    lines()->addStr(text);
    return this;
}

ListView* ListView::sortLines() {
    if (lines()) lines()->sort();
    return this;
}

ListView* ListView::highlightStr(const char* text) {
    const int line = lines() && text ? lines()->offsetOfStr(text) : -1;
    return line < 0 ? unHighlight() : highlightAndCenter(line);
}

void ListView::redrawLine(int n) {
    if (n < 0 || !isAttachedToDisplay()) return;
    const PackedPoint p = positionOf(*currentDispDriver, n);
    displayAtSize({left(), p.y()}, {width(), lineHeight()});
}

ListView* ListView::highlight(int n) {
    if (modelSize() == 0) return this;
    if (n == highlightedLine_) {
        // Highlighting the same line again redraws nothing but still runs the change action;
        // leftButtonDown() uses this for a click on the highlighted line.
        performChangeAction();
        return this;
    }
    const int old = highlightedLine_;
    // The new index is stored before the old line is redrawn, since drawing compares with
    // highlightedLine_ and would show the old line lit again. The old index may lie past the end
    // of a shortened model and is then skipped.
    highlightedLine_ = n;
    if (old >= 0 && old < modelSize()) redrawLine(old);
    // Taking the highlight off a line ends here, so the owner gets no change action for it.
    if (n < 0) return this;
    redrawLine(n);
    performChangeAction();
    return this;
}

ListView* ListView::highlightAndShow(int n) {
    if (n >= 0) {
        makeLineVisible(n);
        if (std::abs(n - highlightedLine_) > 5) centerLine(n);
    }
    if (n != highlightedLine_) highlight(n);
    return this;
}

ListView* ListView::highlightAndCenter(int n) {
    if (highlightedLine_ >= 0 && highlightedLine_ != n) {
        // The old line is redrawn unlit at its present place, before centring can scroll it away.
        // With the index at -1, highlight() has no old line left to redraw.
        const int old = highlightedLine_;
        highlightedLine_ = -1;
        redrawLine(old);
    }
    if (!lineIsVisible(std::max(n, 0))) centerLine(std::max(n, 0));
    if (n >= 0 && n != highlightedLine_) highlight(n);
    return this;
}

ListView* ListView::modelIsEnum(bool flag) {
    modelIsEnum_ = flag;
    return this;
}

Enum* ListView::enumModel() const {
    Object* m = model();
    // Both the flag and the class are checked before the cast, so a list told to expect an Enum
    // still works with another model.
    return modelIsEnum_ && m && m->isKindOf(Enum::classRecord()) ? static_cast<Enum*>(m) : nullptr;
}

int ListView::modelSize() const {
    const Enum* e = enumModel();
    return e ? e->numEnumPairs() : TextView::modelSize();
}

const char* ListView::formattedStrAt(int i) const {
    const Enum* e = enumModel();
    return e ? e->enumStrAt(i) : TextView::formattedStrAt(i);
}

int ListView::defaultNumLines() const {
    const int n = enumModel() ? std::max(modelSize(), 1) : TextView::defaultNumLines();
    // Caps the height at 15 lines: an Enum of 40 pairs asks for 15, and one without pairs still
    // asks for 1.
    return std::min(n, 15);
}

void ListView::setEnumValue() {
    Enum* e = enumModel();
    if (e && highlightedLine_ >= 0 && highlightedLine_ < e->numEnumPairs())
        e->strOffset(e->enumStrAt(highlightedLine_), std::int16_t(highlightedLine_));
}

void ListView::performChangeAction() {
    setEnumValue();
    msgSend(changeAction_, "execute");
}

void ListView::performSelectedAction() {
    setEnumValue();
    msgSend(selectedAction_, "execute");
}

bool ListView::isSelected(int n) const {
    if (!multiSelection_) return n == highlightedLine_;
    // With multiple selection only the marks count, not the highlight; a line beyond the end of
    // marks_ is unselected.
    return n >= 0 && std::size_t(n) < marks_.size() && marks_[std::size_t(n)];
}

// The marks follow the lines: a line added since the marks were sized is marked too.
void ListView::setMark(int n, std::uint8_t on) {
    if (!multiSelection_ || n < 0 || n >= modelSize()) return;
    if (std::size_t(n) >= marks_.size()) marks_.resize(std::size_t(modelSize()), 0);
    marks_[std::size_t(n)] = on;
}

ListView* ListView::select(int n) {
    setMark(n, 1);
    performChangeAction();
    return this;
}

ListView* ListView::deSelect(int n) {
    setMark(n, 0);
    performChangeAction();
    return this;
}

ListView* ListView::toggleSelect(int n) {
    isSelected(n) ? deSelect(n) : select(n);
    redrawLine(n);
    return this;
}

ListView* ListView::preSelectEntry(int n) {
    // Marks the line without running the change action or redrawing, unlike select() and
    // toggleSelect().
    setMark(n, 1);
    return this;
}

ListView* ListView::selectAll() {
    if (!multiSelection_) return this;
    // Repaints the whole list once and runs no change action, as does clearAll().
    std::fill(marks_.begin(), marks_.end(), 1);
    repaint();
    return this;
}

ListView* ListView::clearAll() {
    if (!multiSelection_) return this;
    std::fill(marks_.begin(), marks_.end(), 0);
    repaint();
    return this;
}

std::vector<std::string> ListView::stringsSelected() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < marks_.size(); ++i)
        if (const char* text = marks_[i] ? formattedStrAt(int(i)) : nullptr) out.emplace_back(text);
    return out;
}

std::vector<int> ListView::indicesSelected() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < marks_.size(); ++i)
        if (marks_[i]) out.push_back(int(i));
    return out;
}

// ---- Navigation

ListView* ListView::nextLine() {
    if (highlightedLine_ < 0) return homeUp();
    if (highlightedLine_ + 1 < modelSize()) {
        // Scrolls first, so that highlight() redraws the lines at their final places.
        makeLineVisible(highlightedLine_ + 1);
        highlight(highlightedLine_ + 1);
    }
    return this;
}

ListView* ListView::prevLine() {
    if (highlightedLine_ > 0) {
        makeLineVisible(highlightedLine_ - 1);
        highlight(highlightedLine_ - 1);
    }
    return this;
}

ListView* ListView::homeUp() {
    makeLineVisible(0);
    return highlight(0);
}

ListView* ListView::homeDown() {
    makeLineVisible(modelSize() - 1);
    return highlight(modelSize() - 1);
}

ListView* ListView::nextPage() {
    centerLine(lineNearest({centerX(), centerY() + lineHeight() / 2}) + numLines());
    return this;
}

ListView* ListView::prevPage() {
    centerLine(lineNearest({centerX(), centerY() + lineHeight() / 2}) - numLines());
    return this;
}

int ListView::lineIndexFromKeyboardSearch(char c) {
    StrArray* m = lines();
    const Enum* e = enumModel();
    if ((!m && !e) || modelSize() == 0) return -1;
    const double now = DispDriver::eventSeconds();
    const std::size_t n = std::strlen(searchText_);
    if (lastKeyTime_ == 0 || now - lastKeyTime_ > typeAheadPause) {
        searchStart_ = 0;
        searchText_[0] = c;
        searchText_[1] = '\0';
    } else if (n < std::size_t(searchTextMax)) {
        searchText_[n] = c;
        searchText_[n + 1] = '\0';
    }
    lastKeyTime_ = now;
    const int start = std::max(searchStart_, 0), length = int(std::strlen(searchText_));
    return e ? e->indexOfStrStartingWith(searchText_, start, length)
             : m->indexOfStrStartingWithStartIndexNumChars(searchText_, start, length);
}

// ---- Geometry and drawing

PackedPoint ListView::positionOf(DispDriver& d, int n) {
    const int y = origin().y() + yOffset_ + n * lineHeight();
    int x = checkMarks_       ? checkBoxOriginAt(n).x() + checkBoxSide() + 1
            : imagesEnabled_ ? imageOriginAt(n).x() + imageWidth_ + 1
                             : origin().x();
    const char* s = formattedStrAt(n);
    // The room left beside the text: with a width of 100 and a text of 40 it is 60, so
    // justification 2 shifts by 60 and 3 by 30. For a text wider than the list it is negative, and
    // max() keeps the start where it was.
    const int free = width() - (s ? widthOf(d, s) : 0);
    if (justification_ == 2) x = std::max(x, x + free);
    if (justification_ == 3) x = std::max(x, x + free / 2);
    return {x, y};
}

// The side is always odd: a line height of 16 gives 15, and 15 stays 15. For even heights
// checkBoxOriginAt() moves the box down by the pixel left over.
int ListView::checkBoxSide() const { return lineHeight() % 2 == 0 ? lineHeight() - 1 : lineHeight(); }

PackedPoint ListView::checkBoxOriginAt(int n) const {
    const int y = origin().y() + yOffset_ + n * lineHeight() + (lineHeight() % 2 == 0 ? 1 : 0);
    return {origin().x() + 1, y};
}

PackedPoint ListView::imageOriginAt(int n) const {
    const int lh = lineHeight();
    const int y = origin().y() + yOffset_ + n * lh + lh / 2 - imageHeight_ / 2 + (imageWidth_ % 2 == 0 ? 1 : 0);
    return {origin().x() + 1, y};
}

Rectangle* ListView::extent(PackedPoint e) {
    TextView::extent(e);
    layoutScrollbars();
    return this;
}

void ListView::displayLineByIndexClipBy(DispDriver& d, int n, Region* clip) {
    const PackedPoint p = positionOf(d, n);
    const int lh = lineHeight();
    // With check boxes the box shows the selection, so only the cursor line is lit; otherwise the
    // selected lines are lit.
    const bool lit = checkMarks_ ? n == highlightedLine_ : isSelected(n);
    const ColorIndex bg = lit ? defHighlightBgColor() : background_;
    const ColorIndex fg = lit ? defHighlightTextColor() : textColor_;
    d.fillColorIndexAtSizeRuleClipBy(bg, p, {origin().x() + width() - p.x(), lh}, 3, clip);
    const char* s = formattedStrAt(n);
    if (!s) return;
    if (checkMarks_) {
        const PackedPoint box = checkBoxOriginAt(n);
        const int side = checkBoxSide();
        // Covers the box with one pixel on either side, up to where unshifted text starts: a side
        // of 15 fills 17 pixels, and positionOf() puts the text at 1 + 15 + 1 = 17.
        d.fillColorIndexAtSizeRuleClipBy(background_, {origin().x(), box.y()}, {side + 2, lh}, 3, clip);
        // The box stands outside the highlight: its mark takes the plain text colour, which
        // shows on the box's inside where the highlight's text colour may not.
        d.drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
            box, {side, side}, background_, shadow_, shadow_, background_, background_, textColor_, isSelected(n),
            clip);
    } else if (imagesEnabled_ && n < int(imageIndices_.size())) {
        // An index outside the picture list draws no picture, but the text keeps its indent.
        const std::int32_t i = imageIndices_[std::size_t(n)];
        if (ImageHandle image = i >= 0 && i < int(imageList_.size()) ? imageList_[std::size_t(i)]->image() : nullptr)
            d.drawImageAtSizeFromAtRuleClipByMask(imageOriginAt(n), {imageWidth_, imageHeight_}, image, {0, 0}, 3, clip,
                                                  nullptr);
    }
    const PackedPoint at{p.x() + leftMargin(), p.y() + space() / 2 - (checkMarks_ ? 1 : 0)};
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(s, int(std::strlen(s)), at, font_, fg, bg, 3, clip);
    // The frame shows the cursor only while the list has the focus, which is why setFocus() and
    // killFocus() repaint.
    if (n == highlightedLine_ && d.getFocus() == this)
        d.drawMarqueeAtCornerColorClipBy(p, {p.x() + width() - 1, p.y() + lh - 1}, fg, clip);
}

// ---- Input

void ListView::takeFocusOnClick() {
    DispDriver* d = currentDispDriver;
    if (keyboardEnabled_ && d->getFocus() != this) d->setFocus(this);
}

bool ListView::keyboardEvent() {
    if (!editEnabled_) return false;
    const InputEvent& e = currentEvent;
    const bool shift = e.modifiers & modifierShift;
    if (e.keyTextLength == 0) {
        switch (e.keyCode) {
        // With shift the arrow keys scroll and leave the highlight where it is.
        case keyUp: shift ? scrollDownLines(-1) : prevLine(); return true;
        case keyDown: shift ? scrollDownLines(1) : nextLine(); return true;
        case keyHome: shift ? homeDown() : homeUp(); return true;
        case keyPageUp: prevPage(); return true;
        case keyPageDown: nextPage(); return true;
        case keyDelete:
        case 16: lastKeyTime_ = 0; return false;
        default: return false;
        }
    }
    if (e.keyTextLength != 1) return false;
    const char c = e.keyText[0];
    if (c == 14) return nextLine(), true;
    if (c == 16) return prevLine(), true;
    if (c == ' ') {
        // Space is handled before the type-ahead and so never becomes part of a search text typed
        // here.
        multiSelection_ ? static_cast<void>(toggleSelect(highlightedLine_)) : performSelectedAction();
        if (!currentDispDriver->getFocus()) currentDispDriver->setFocus(this);
        return true;
    }
    if (kbdFindEnabled_) {
        searchStart_ = lineIndexFromKeyboardSearch(c);
        if (searchStart_ >= 0) highlightAndShow(searchStart_);
    }
    // A key used for the search is still reported as not handled.
    return false;
}

bool ListView::leftButtonDown() {
    if (!editEnabled_) return false;
    takeFocusOnClick();
    bool first = true, toggled = false;
    // Runs as long as the button is held. Above or below the list each pass scrolls by one line
    // and highlights the line at that edge, so dragging outside keeps scrolling.
    do {
        const PackedPoint p = currentEvent.position;
        int line;
        if (p.y() < top()) {
            unHighlight();
            scrollDownLines(-1);
            line = lineNearest({centerX(), top()});
        } else if (p.y() > bottom()) {
            unHighlight();
            scrollDownLines(1);
            line = lineNearest({centerX(), bottom()});
        } else {
            line = lineNearest(p);
        }
        // The first pass calls highlight() even for the line already highlighted, so each press
        // runs the change action; later passes do so only when the line changes.
        if (line != highlightedLine_ || first) highlight(line);
        if (multiSelection_ && !toggled) {
            const PackedPoint box = checkBoxOriginAt(line);
            const bool onBox = p.x() >= box.x() && p.x() < box.x() + checkBoxSide();
            // One press toggles at most one line, however far it is dragged, and with check boxes
            // only when the pointer is on the box.
            if (!checkMarks_ || onBox) toggleSelect(line), toggled = true;
        }
        first = false;
    } while (Sensor::leftButtonDown());
    if (usedAsDropDown_) performSelectedAction();
    return true;
}

bool ListView::doubleClick() {
    if (!editEnabled_ || highlightedLine_ < 0) return true;
    const PackedPoint p = currentEvent.position;
    if (multiSelection_ && checkMarks_) {
        const int line = lineNearest(p);
        // Right of the box a double click toggles the line; on the box it does nothing more,
        // because a press there is already toggled by leftButtonDown().
        if (p.x() >= checkBoxOriginAt(line).x() + checkBoxSide()) toggleSelect(line);
        return true;
    }
    performSelectedAction();
    if (keyboardEnabled_ && !currentDispDriver->getFocus()) currentDispDriver->setFocus(this);
    return true;
}

void ListView::killFocus() {
    lastKeyTime_ = 0;
    repaint();
}

void ListView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != model()) return TextView::updateBecauseChangedAt(sender, change, index);
    // The last hit is an index into the old lines and means nothing after a change.
    searchStart_ = -1;
    int next = highlightedLine_;
    switch (change) {
    case Change::value:
    case Change::newModel: {
        xOffset_ = leftMargin();
        yOffset_ = topMargin();
        // An Enum's own value is shown, not chosen: the owner hears of it neither way.
        const bool quiet = change == Change::value || enumModel();
        Object* action = quiet ? changeAction_ : nullptr;
        // The pointer is set aside by hand because changeAction(nullptr) would free the block. It
        // is put back once the highlight has been set.
        if (quiet) changeAction_ = nullptr;
        if (const Enum* e = enumModel())
            highlightAndCenter(e->offsetOfEnumOrdinal(e->enumValue()));
        else if (modelSize() > 0)
            highlight(0);
        else
            highlightedLine_ = -1;
        if (quiet) changeAction_ = action;
        if (multiSelection_) marks_.assign(std::size_t(modelSize()), 0);
        break;
    }
    case Change::lineInserted:
        highlightedLine_ = -1;
        if (next >= index) ++next;
        // The marks shift with their lines, and the new line starts unmarked. An index equal to
        // the size is allowed, for a line added at the end.
        if (multiSelection_ && index >= 0 && std::size_t(index) <= marks_.size())
            marks_.insert(marks_.begin() + index, std::uint8_t(0));
        break;
    case Change::lineRemoved:
        highlightedLine_ = -1;
        if (next > 0 && next > index) --next;
        if (multiSelection_ && index >= 0 && std::size_t(index) < marks_.size()) marks_.erase(marks_.begin() + index);
        break;
    default: break;
    }
    TextView::updateBecauseChangedAt(sender, change, index);
    layoutScrollbars();
    if (change == Change::newModel) changed();
    // Comes after the base class update and the scroll bar layout, so that the line is redrawn in
    // its new place.
    if (change == Change::lineInserted || change == Change::lineRemoved) highlight(next);
}

}  // namespace qel
