/*
 * Collects views into groups, places the groups on pages and sends each full page to a print
 * driver. Between startGroup and endGroup the add methods stack views in a separate Frame, which
 * knows nothing of the page; endGroup then puts it below what is already there, starts a new page
 * or cuts it into tiles. usedHeight tells how far the current page is filled, and flushPage prints
 * only when it is above 0. Titles are recorded with their page numbers on the way, and free prints
 * the last page and the index made from them.
 */
#include "toolkit/printlayout.h"

#include <algorithm>
#include <cstdio>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dockedframe.h"
#include "toolkit/rectangle.h"
#include "toolkit/stringview.h"

namespace qel {

QEL_DEFINE_CLASS(PrintLayout, nullptr, QEL_METHOD("startGroup", &PrintLayout::startGroup),
                 QEL_METHOD("endGroup", &PrintLayout::endGroup), QEL_METHOD("addTitle:", &PrintLayout::addTitle),
                 QEL_METHOD("printLine:", &PrintLayout::printLine),
                 QEL_METHOD("addTextToBottom:", &PrintLayout::addTextToBottom));

namespace {

// Shared by all layouts; without a function the date in the header is an empty text.
PrintLayout::DateText dateTextHook = nullptr;

}  // namespace

void PrintLayout::dateText(DateText f) { dateTextHook = f; }

Object* PrintLayout::initialize() {
    super::initialize();
    printDriver_ = currentDispDriver ? currentDispDriver->createPrintDriver() : nullptr;
    if (!printDriver_) errorNumberWithStr(801, "The printer could not start the print job.");
    printDriver_->magnification(1.0);
    // Fonts, colours and the page number must be set before addHeader, which uses them to build
    // and measure the header.
    headerFont_ = printDriver_->allocFontByPropertyName("Printout Page Header Text");
    titleFont_ = printDriver_->allocFontByPropertyName("Printout Object Title Text");
    descriptionFont_ = printDriver_->allocFontByPropertyName("Printout Object Description Text");
    headerColor_ = printDriver_->allocColorByName("Printout Page Header Text");
    titleColor_ = printDriver_->allocColorByName("Printout Object Title Text");
    descriptionColor_ = printDriver_->allocColorByName("Printout Object Description Text");
    lineFont_ = printDriver_->allocFontByPropertyName("ToPrinter Printout Text");
    lineColor_ = printDriver_->allocColorByName("ToPrinter Printout Text");
    pageNumber_ = 0;
    addHeader();
    usedHeight(0);
    pageHeaderOn_ = true;
    inGroup_ = false;
    return this;
}

// The last page, then the index when the titles reached beyond page 1.
Object* PrintLayout::free() {
    if (printDriver_) {
        if (usedHeight() != 0) flushPage();
        removeSubViews();
        // The index goes out while the header still exists, because its pages are numbered too.
        // Without a page header pages are not counted, so there is no index.
        if (pageHeaderOn_ && !indexPages_.empty() && indexPages_.back() > 1) printIndex();
        removeHeader();
        attachTo(nullptr);
        printDriver_->free();
        printDriver_ = nullptr;
    }
    if (group_) group_->free();
    group_ = nullptr;
    return super::free();
}

// Font and text are set before the default extent is taken, since the size depends on them. The
// view is returned unattached.
StringView* PrintLayout::textView(const char* text, FontIndex font, ColorIndex color) {
    StringView* v = StringView::new_();
    v->isTransparent(true);
    v->font(font);
    v->str(text);
    v->setDefaultExtent();
    v->foregroundColorIndex(color);
    return v;
}

// The header views hang on the driver and not on the layout, so removeSubViews leaves them in
// place and they appear on every page. The layout takes the rest: with a page 800 high and a
// header of 14, h is 34 and 766 remain.
PrintLayout* PrintLayout::addHeader() {
    pageNumberView_ = StringView::new_();
    pageNumberView_->isTransparent(true);
    pageNumberView_->attachTo(printDriver_);
    pageNumberView_->font(headerFont_);
    // This shows 0 and leaves pageNumber_ at 1. From then on pageNumber_ is the number of the page
    // being filled, until flushPage shows it and counts on.
    setPageNumber();
    pageNumberView_->foregroundColorIndex(headerColor_);
    dateView_ = textView(dateTextHook ? dateTextHook() : "", headerFont_, headerColor_);
    dateView_->attachTo(printDriver_);
    dateView_->outsideOrigin(printDriver_->outsideOrigin());
    attachTo(printDriver_);
    const int h = std::max(pageNumberView_->outsideHeight(), dateView_->outsideHeight()) + 20;
    const PackedPoint o = printDriver_->origin(), e = printDriver_->extent();
    outsideExtent({e.x(), e.y() - h});
    outsideOrigin({o.x(), o.y() + h});
    return this;
}

// This shrinks the area for content, so it belongs before the first group or line. The page number
// is not moved here; the next setPageNumber, at the latest in flushPage, puts it below the title.
PrintLayout* PrintLayout::setMainTitle(const char* text) {
    if (!text || !pageHeaderOn_) return this;
    const PackedPoint o = printDriver_->origin(), e = printDriver_->extent();
    mainTitleView_ = textView(text, headerFont_, headerColor_);
    mainTitleView_->attachTo(printDriver_);
    const int th = mainTitleView_->outsideHeight();
    mainTitleView_->outsideOrigin({o.x() + e.x() / 2 - mainTitleView_->outsideWidth() / 2, o.y()});
    if (dateView_) dateView_->outsideOrigin({o.x(), o.y() + th + 6});
    const int headerHeight = std::max(pageNumberView_ ? int(pageNumberView_->outsideHeight()) : 0,
                                      dateView_ ? int(dateView_->outsideHeight()) : 0);
    // 26 is the gap of 6 under the title plus the 20 that addHeader also keeps under the header. A
    // title of 16 and a header of 14 give 56.
    const int k = th + headerHeight + 26;
    outsideExtent({e.x(), e.y() - k});
    outsideOrigin({o.x(), o.y() + k});
    return this;
}

PrintLayout* PrintLayout::setPageNumber() {
    // After the header is removed nothing is shown and pageNumber_ stands still.
    if (!pageNumberView_) return this;
    char text[16];
    std::snprintf(text, sizeof text, "%d", pageNumber_);
    pageNumberView_->str(text);
    pageNumberView_->setDefaultExtent();
    PackedPoint corner = printDriver_->outsideTopRight();
    if (mainTitleView_) corner = corner + PackedPoint(0, mainTitleView_->outsideHeight() + 6);
    pageNumberView_->outsideTopRight(corner);
    ++pageNumber_;
    return this;
}

PrintLayout* PrintLayout::removeHeader() {
    // The loop goes over the addresses of the pointers so that each can be cleared; the header
    // methods take null as absent.
    for (StringView** v : {&pageNumberView_, &dateView_, &mainTitleView_}) {
        if (!*v) continue;
        (*v)->attachTo(nullptr);
        (*v)->free();
        *v = nullptr;
    }
    return this;
}

PrintLayout* PrintLayout::turnOffPageHeader() {
    pageHeaderOn_ = false;
    removeHeader();
    outsideExtent(printDriver_->extent());
    outsideOrigin(printDriver_->origin());
    return this;
}

PrintLayout* PrintLayout::startGroup() {
    // A group still open is placed on the page first, so groups cannot nest.
    if (group_) endGroup();
    group_ = Frame::new_();
    inGroup_ = true;
    groupTitleCount_ = 0;
    // With no last view, the first one added to the side starts at the left.
    lastPlacedOrigin_ = lastPlacedExtent_ = PackedPoint();
    return this;
}

PrintLayout* PrintLayout::groupSharesSubViews() {
    // The setting goes to the open group only, so it has to be made after each startGroup.
    if (group_) group_->ownSubViews(false);
    return this;
}

PackedPoint PrintLayout::groupExtent() const { return group_ ? group_->outsideExtent() : PackedPoint(); }

void PrintLayout::growGroup(PackedPoint e) {
    if (group_) group_->outsideExtent(e);
}

void PrintLayout::placed(PackedPoint origin, PackedPoint extent) {
    lastPlacedOrigin_ = origin;
    lastPlacedExtent_ = extent;
}

// Sub-views of a group sit at group coordinates: the group stays at (0, 0) until placed.
PrintLayout* PrintLayout::addViewToBottomWithSpacing(View* v, int spacing) {
    if (!v || !group_) return this;
    const PackedPoint g = groupExtent();
    // Spacing separates views and is left out above the first. In a group 50 high, a view of 20
    // with a spacing of 10 goes to y 60 and the group becomes 80 high.
    const int y = g.y() + (g.y() != 0 ? spacing : 0);
    v->attachTo(group_);
    v->outsideOrigin({0, y});
    placed({0, y}, v->outsideExtent());
    growGroup({std::max<int>(g.x(), v->outsideWidth()), y + v->outsideHeight()});
    return this;
}

PrintLayout* PrintLayout::addViewToBottom(View* v) { return addViewToBottomWithSpacing(v, itemSpacing); }

PrintLayout* PrintLayout::addTextNoSpacing(const char* text) {
    return text ? addViewToBottomWithSpacing(makeStringView(text), 0) : this;
}

PrintLayout* PrintLayout::addTextToBottom(const char* text) {
    return text ? addViewToBottomWithSpacing(makeStringView(text), itemSpacing) : this;
}

PrintLayout* PrintLayout::addViewToBottomWithIndent(View* v, int indent) {
    if (!v || !group_) return this;
    const PackedPoint g = groupExtent();
    const int y = g.y() + (g.y() != 0 ? itemSpacing : 0);
    v->attachTo(group_);
    v->outsideOrigin({indent, y});
    placed({indent, y}, v->outsideExtent());
    // The indent counts toward the width, which endGroup compares with the page.
    growGroup({std::max<int>(g.x(), v->outsideWidth() + indent), y + v->outsideHeight()});
    return this;
}

PrintLayout* PrintLayout::addTextToBottomWithIndent(const char* text, int indent) {
    return text ? addViewToBottomWithIndent(makeStringView(text), indent) : this;
}

PrintLayout* PrintLayout::addViewToSideWithSpacingForceIt(View* v, int spacing, bool force) {
    if (!v || !group_) return this;
    const PackedPoint g = groupExtent();
    // A right end of 0 means that the row is still empty, so no spacing is put before the view.
    const int x = lastRightEnd() != 0 ? lastRightEnd() + spacing + 1 : 0;
    const int r = x + v->outsideWidth();
    // The margin is taken off because endGroup places the group that far to the right. On a page
    // of 600 with a margin of, say, 20, a view of 80 starting at 511 would end at 591, beyond 580,
    // and goes to the bottom instead.
    if (!force && extent().x() - margin() < r) return addViewToBottomWithSpacing(v, spacing);
    const int y = lastPlacedOrigin_.y();
    v->attachTo(group_);
    v->outsideOrigin({x, y});
    placed({x, y}, v->outsideExtent());
    growGroup({std::max<int>(g.x(), r), std::max<int>(g.y(), y + v->outsideHeight())});
    return this;
}

PrintLayout* PrintLayout::addViewToSideForceIt(View* v, bool force) {
    return addViewToSideWithSpacingForceIt(v, itemSpacing, force);
}

PrintLayout* PrintLayout::addViewToSideWithString(View* v, const char* text) {
    return addViewToSideWithStringForceIt(v, text, false);
}

PrintLayout* PrintLayout::addViewToSideWithStringForceIt(View* v, const char* text, bool force) {
    if (!text || !*text) return addViewToSideWithSpacingForceIt(v, itemSpacing, force);
    if (!v || !group_) return this;
    StringView* label = makeStringView(text);
    const PackedPoint g = groupExtent();
    const int x = lastRightEnd() != 0 ? lastRightEnd() + 11 : 0;
    const int y = lastPlacedOrigin_.y();
    const int w = std::max<int>(v->outsideWidth(), label->outsideWidth());
    const int h = label->outsideHeight() + v->outsideHeight() + 10;
    // Unlike the plain side method this tests the height as well, against a whole page and not
    // against what is left of the current one.
    const bool fits = force || (extent().x() - margin() >= x + w && extent().y() >= y + h);
    if (!fits) {
        // The label is discarded because addViewToBottomWithString makes its own. The views so far
        // are placed with the old group, and this one opens a new group.
        label->free();
        endGroup();
        startGroup();
        return addViewToBottomWithString(v, text);
    }
    label->attachTo(group_);
    label->outsideOrigin({x, y});
    v->attachTo(group_);
    v->outsideOrigin({x, y + label->outsideHeight() + 10});
    // Label and view are recorded as one block, so a view added beside them lines up with the top
    // of the label.
    placed({x, y}, {w, h});
    growGroup({std::max<int>(g.x(), x + w), std::max<int>(g.y(), y + h)});
    return this;
}

PrintLayout* PrintLayout::addViewToBottomWithString(View* v, const char* text) {
    if (!v || !group_) return this;
    const PackedPoint g = groupExtent();
    const int y = g.y() + (g.y() != 0 ? itemSpacing : 0);
    // A null text still gets a label view, which keeps the layout the same as with a text.
    StringView* label = makeStringView(text ? text : "");
    label->attachTo(group_);
    label->outsideOrigin({0, y});
    v->attachTo(group_);
    v->outsideOrigin({0, y + label->outsideHeight() + 10});
    const int w = std::max<int>(v->outsideWidth(), label->outsideWidth());
    const int h = label->outsideHeight() + v->outsideHeight() + 10;
    placed({0, y}, {w, h});
    growGroup({std::max<int>(g.x(), w), y + h});
    return this;
}

PrintLayout* PrintLayout::resetPageToLeftWithSpacing(int spacing) {
    const PackedPoint g = groupExtent();
    // With no extent at x 0 the row counts as empty, so the next view added to the side starts at
    // the left, below everything in the group.
    lastPlacedExtent_ = PackedPoint();
    lastPlacedOrigin_ = PackedPoint(0, g.y() + spacing);
    growGroup({g.x(), g.y() + spacing});
    return this;
}

StringView* PrintLayout::makeStringView(const char* text) {
    return text ? textView(text, descriptionFont_, descriptionColor_) : nullptr;
}

PrintLayout* PrintLayout::addTitle(const char* text) {
    if (!text || !group_) return this;
    StringView* title = textView(text, titleFont_, titleColor_);
    title->outsideWidth(std::min<int>(title->outsideWidth(), printDriver_->extent().x()));
    indexTitles_.emplace_back(text);
    // The two index lists run in parallel. The page is provisional: the group may still move to a
    // later one, and groupTitleCount_ tells how many entries to correct then.
    indexPages_.push_back(pageNumber_);
    ++groupTitleCount_;
    return addViewToBottom(title);
}

PrintLayout* PrintLayout::attachPageNumberToIndexEntry() {
    // The titles of the open group are the last ones in the list. If a title was added while page
    // 3 was being filled and endGroup then flushes that page, its entry changes from 3 to 4.
    const std::size_t n = std::min<std::size_t>(groupTitleCount_, indexPages_.size());
    std::fill(indexPages_.end() - static_cast<long>(n), indexPages_.end(), pageNumber_);
    return this;
}

// Puts a ruler of labels around the view, one every 100 pixels: numbers above and below, and at
// the left either numbers or letters.
PrintLayout* PrintLayout::mapViewAndAddToBottomUseLettersTerminalWidthTitleBarHeight(View* v, bool letters,
                                                                                     int terminalWidth,
                                                                                     int titleBarHeight) {
    if (!v || !group_) return this;
    const int lh = printDriver_->heightOf(descriptionFont_);
    PackedPoint g = groupExtent();
    const int top = g.y() != 0 ? g.y() + 10 : 0;
    const int vw = v->outsideWidth(), vh = v->outsideHeight();
    // Letters name the squares between the lines, so labels move back by 50 to the middle of a
    // square; otherwise they mark the multiples of 100 themselves.
    const int half = letters ? 50 : 0;
    char text[16];
    auto label = [&](int i, bool letter) {
        if (letter)
            std::snprintf(text, sizeof text, "%c", 'A' + i - 1);
        else
            std::snprintf(text, sizeof text, "%d", letters ? i : 100 * i);
        StringView* s = makeStringView(text);
        s->attachTo(group_);
        return s;
    };
    // Adding half counts a last square that is at least half there. With letters, a view 420 high
    // and a title bar of 20 give (400 + 50) / 100 = 4 rows, A to D.
    const int rows = (vh - titleBarHeight + half) / 100;
    int mw = 0;
    for (int i = 1; i <= rows; ++i) {
        StringView* s = label(i, letters);
        s->outsideOrigin({0, top + titleBarHeight + 100 * i + s->outsideHeight() - half});
        mw = std::max<int>(mw, s->outsideWidth());
    }
    // mw becomes the width of the label column and a gap of 6; the view and the labels above and
    // below are shifted right by it.
    if (rows > 0) mw += 6;
    const int columns = (vw - terminalWidth + half) / 100;
    int right = 0;
    for (int i = 1; i <= columns; ++i) {
        StringView* above = label(i, false);
        StringView* below = label(i, false);
        // Half the label's width is taken off to centre it on its mark.
        const int x = terminalWidth - above->outsideWidth() / 2 + mw + 100 * i - half;
        above->outsideOrigin({x, top});
        // This is 8 pixels below the lower edge of the view, which itself starts at top + lh + 8.
        below->outsideOrigin({x, top + lh + vh + 16});
        right = x + above->outsideWidth();
    }
    int viewTop = top;
    // The view moves down only when there are labels above it to make room for.
    if (columns > 0) {
        g = PackedPoint(std::max<int>(g.x(), right), g.y());
        viewTop = top + lh + 8;
    }
    v->attachTo(group_);
    v->outsideOrigin({mw, viewTop});
    placed({mw, viewTop}, {vw, vh + 2 * lh + 16});
    growGroup({std::max<int>(g.x(), vw + mw), viewTop + vh + lh + 8});
    return this;
}

// Lines go straight onto the page without a group.
PrintLayout* PrintLayout::printLine(const char* text) {
    if (!text) return this;
    StringView* line = textView(text, lineFont_, lineColor_);
    // The new line is attached only after the flush, so it does not go out with the old page or
    // get freed with its views. On an empty page flushPage prints nothing, even for a line that is
    // too high.
    if (extent().y() - usedHeight() < line->outsideHeight()) {
        flushPage();
        removeSubViews();
    }
    line->attachTo(this);
    line->outsideOrigin({margin(), origin().y() + usedHeight()});
    usedHeight(usedHeight() + line->outsideHeight());
    return this;
}

PrintLayout* PrintLayout::flushPage() {
    // An empty page is neither printed nor counted.
    if (usedHeight() <= 0) return this;
    // The number has to be set before rendering so that the page carries its own. The views stay
    // attached afterwards: callers that start new content call removeSubViews next, while
    // tileGroup keeps its group for the next tile.
    setPageNumber();
    // The page is the printer driver's own: it is reached by its message.
    printDriver_->perform("renderPage");
    pagePosition_ = PackedPoint();
    return this;
}

PrintLayout* PrintLayout::removeSubViews() {
    // The first element is taken until none is left, because each removal shortens the list being
    // walked.
    while (subViews() && subViews()->size() > 0) {
        auto* v = static_cast<View*>(subViews()->firstElement());
        v->removeFromSuperView();
        v->free();
    }
    return this;
}

// (x, y) in group coordinates, wherever the group is on the page.
bool PrintLayout::somethingInsideMeUsing(int x, int y) {
    if (!group_ || !group_->subViews()) return false;
    Collection* views = group_->subViews();
    for (int i = 0; i < views->size(); ++i) {
        auto* v = static_cast<View*>(views->at(i));
        const PackedPoint at = v->outsideOrigin() - group_->outsideOrigin();
        // The tile at (x, y) has the size of the layout's area, the same size that tileGroup steps
        // by.
        if (rectsIntersect(at, v->outsideExtent(), {x, y}, extent())) return true;
    }
    return false;
}

// The group goes onto the page in tiles of the page's size; tiles with nothing in them
// are not printed.
void PrintLayout::tileGroup(PackedPoint groupSize) {
    // What was on the page before is printed first, so the tiles have pages to themselves.
    flushPage();
    removeSubViews();
    group_->attachTo(this);
    // Done after the flush and before the first tile, so the titles point to the first page of the
    // group.
    if (groupTitleCount_ > 0) attachPageNumberToIndexEntry();
    // endGroup has ruled out a width or height of 0, with which the loops below would not advance.
    const PackedPoint page = extent();
    for (int y0 = 0; y0 < groupSize.y(); y0 += page.y())
        for (int x0 = -margin(); x0 < groupSize.x(); x0 += page.x()) {
            // Starting x0 at -margin puts the group at the margin on the first tile. With a margin
            // of 20, a page of 600 and a group 1000 wide, x0 is -20 and then 580, and the group
            // sits at x 20 and then at -580.
            group_->outsideOrigin({-x0, origin().y() - y0});
            if (somethingInsideMeUsing(x0, y0)) {
                // The page is declared full because flushPage skips a page with no height used.
                usedHeight(page.y());
                flushPage();
            }
        }
    // The group is freed here; one that fits on a page is left there and freed by removeSubViews.
    group_->removeFromSuperView();
    group_->free();
    group_ = nullptr;
}

PrintLayout* PrintLayout::endGroup() {
    if (!group_) return this;
    inGroup_ = false;
    const PackedPoint g = group_->outsideExtent();
    // An empty group takes no space and leaves no spacing behind.
    if (g.x() == 0 && g.y() == 0) {
        group_->free();
        group_ = nullptr;
        return this;
    }
    const PackedPoint page = extent();
    if (page.x() == 0 || page.y() == 0) return this;
    if (page.y() < g.y() || page.x() - margin() < g.x()) {
        tileGroup(g);
        return this;
    }
    int u = usedHeight();
    // On a page of 700 with 500 used and a spacing of, say, 20, a group of 180 still fits, from
    // 520 to 700; one of 181 goes to the next page.
    if (u > 0 && page.y() - u < g.y() + groupSpacing) {
        flushPage();
        removeSubViews();
        u = 0;
    }
    if (u > 0) u += groupSpacing;
    group_->attachTo(this);
    group_->outsideOrigin({margin(), origin().y() + u});
    // This comes after a possible flush, when pageNumber_ is that of the page the group really
    // lies on.
    if (groupTitleCount_ > 0) attachPageNumberToIndexEntry();
    // The page holds the group now, so the pointer is dropped without freeing.
    group_ = nullptr;
    usedHeight(u + g.y());
    return this;
}

// Replaces the parts a title shares with the one before by six spaces for each shared level, where
// a colon ends a level. After "Class X: Data", the title "Class X: Methods" becomes six spaces and
// "Methods".
std::string PrintLayout::indentedIndexTitle(const std::string& t, const std::string* prev) {
    if (!prev) return t;
    const std::string& p = *prev;
    const std::size_t shorter = std::min(t.size(), p.size());
    std::size_t k = 0;
    int levels = 0;
    std::size_t lastColon = std::string::npos;
    for (; k < shorter && t[k] == p[k]; ++k)
        if (t[k] == ':') {
            ++levels;
            lastColon = k;
        }
    // The titles differ in the middle of a part. Going back to the last shared colon keeps that
    // part whole: "Class X: Date" after "Class X: Data" gives "Date" and not just its last letter.
    if (k < shorter) {
        if (t[k] == ':')
            ++levels;
        else if (lastColon != std::string::npos)
            k = lastColon;
    }
    while (k < t.size() && (t[k] == ':' || t[k] == ' ')) ++k;
    // A title equal to the one before has nothing left after the skip and is returned whole.
    if (k >= t.size() || levels < 1) return t;
    return std::string(6 * levels, ' ') + t.substr(k);
}

PrintLayout* PrintLayout::printIndex() {
    const int w = printDriver_->extent().x();
    startGroup();
    addTitle("Index Page");
    // The heading just added has put itself into the index as its last entry, which is left out.
    const std::size_t entries = indexTitles_.size() - 1;
    char page[24];
    for (std::size_t i = 0; i < entries; ++i) {
        std::string text = indentedIndexTitle(indexTitles_[i], i > 0 ? &indexTitles_[i - 1] : nullptr);
        std::snprintf(page, sizeof page, "  %d", indexPages_[i]);
        while (printDriver_->widthOfStringInFont(text.c_str(), descriptionFont_) < w - w / 8) text += ".  ";
        StringView* line = makeStringView(text.c_str());
        // The dots end at slightly different places, so the width is fixed at seven eighths of the
        // page to align the numbers. For a width of 800 each line is 700 wide, ends at 720 with
        // its indent, and the number starts at 731.
        line->outsideExtent({w - w / 8, line->outsideHeight()});
        addViewToBottomWithIndent(line, 20);
        addViewToSideWithSpacingForceIt(makeStringView(page), 10, false);
    }
    endGroup();
    // An index too large for one page has already been printed in tiles by endGroup, which leaves
    // no used height; a smaller one is still waiting on the page.
    if (usedHeight() > 0) {
        flushPage();
        removeSubViews();
    }
    return this;
}

}  // namespace qel
