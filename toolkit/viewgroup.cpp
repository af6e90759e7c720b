/*
 * Lays out sub-views in a row or column, scrolls a data area and wraps text into columns of
 * labels. Layout takes two passes: defaultExtent asks the sub-views for their sizes and adds them
 * up on the way to the parent, then extent hands the space really available back down, and each
 * nested group lays itself out when its own extent is set. Option setters only store values, which
 * count at the next extent or reLayout. Scroll offsets shift the starting point of the layout, so
 * they survive a new one. Colours, fonts and editing state are passed on to the sub-views attached
 * at that moment.
 */
#include "toolkit/viewgroup.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stringview.h"

namespace qel {

QEL_DEFINE_CLASS(ViewGroup, "CCCCCCssssssssiissC",
                 QEL_CLASS_METHOD("horizontal", &ViewGroup::horizontal),
                 QEL_CLASS_METHOD("vertical", &ViewGroup::vertical), QEL_METHOD("reLayout", &ViewGroup::reLayout),
                 QEL_METHOD("makeHorizontal", &ViewGroup::makeHorizontal),
                 QEL_METHOD("makeVertical", &ViewGroup::makeVertical));

namespace {

// Sizes are added up as int and capped here before they go into a point; the cap lies below the
// 16-bit maximum of 32767.
constexpr int maxGroupExtent = 20000;

// Answers a copy of the list, so a loop over it keeps its footing if a called view attaches or
// removes others. The pointers are borrowed, and a group without a collection gives an empty list.
std::vector<View*> subViewsOf(const View* v) {
    std::vector<View*> list;
    if (Collection* c = v->subViews())
        for (int i = 0; i < c->size(); ++i) list.push_back(static_cast<View*>(c->at(i)));
    return list;
}

// The casts to ViewGroup further down rely on this test.
bool isGroup(const View* v) { return v->isKindOf(ViewGroup::classRecord()); }

bool vgIsSpace(char c) { return c == ' ' || c == '\t'; }

// A newline mark: a newline character or the two characters backslash and n.
int newlineMark(const char* s) {
    // The result is the number of characters to skip, 0 for no mark. The second character is read
    // only after a backslash, so the scan never passes the terminator.
    if (*s == '\n') return 1;
    if (s[0] == '\\' && s[1] == 'n') return 2;
    return 0;
}

}  // namespace

ViewGroup* ViewGroup::horizontal() { return ViewGroup::new_()->makeHorizontal(); }
ViewGroup* ViewGroup::vertical() { return ViewGroup::new_()->makeVertical(); }

Object* ViewGroup::initialize() {
    super::initialize();
    // Group borders show only while layouts are being debugged.
    if (errorState.debugLevel >= 4)
        makeFlat();
    else
        borderWidth(0);
    horizontal_ = true;
    canStretchX_ = canStretchY_ = true;
    viewsSameSize_ = false;
    stretchViewsToFill_ = true;
    spaceViewsEqually_ = true;
    edgeTop_ = edgeBottom_ = edgeLeft_ = edgeRight_ = std::int16_t(defaultBetweenSpace());
    betweenSpace_ = std::int16_t(defaultBetweenSpace());
    unitWidth_ = unitHeight_ = 20;
    xScrollOffset_ = yScrollOffset_ = 0;
    hJustify_ = vJustify_ = justifyCentre;
    doLayout_ = true;
    return this;
}

// Freeing a sub-view has to take it out of the list, since the loop runs until the list is empty;
// that is why the list is asked anew each round.
Object* ViewGroup::free() {
    while (subViews() && subViews()->size() > 0) static_cast<View*>(subViews()->lastElement())->free();
    return super::free();
}

// Resets both justifications, so a justify call has to come after the choice of direction. The
// same holds for makeVertical, which starts with left-aligned sub-views.
ViewGroup* ViewGroup::makeHorizontal() {
    horizontal_ = true;
    hJustify_ = vJustify_ = justifyCentre;
    return this;
}

ViewGroup* ViewGroup::makeVertical() {
    horizontal_ = false;
    hJustify_ = justifyLeft;
    vJustify_ = justifyCentre;
    return this;
}

// Like the setters that follow, this answers the group for chaining and does not lay out again.
ViewGroup* ViewGroup::viewsSameSize(bool flag) {
    viewsSameSize_ = flag;
    return this;
}
ViewGroup* ViewGroup::stretchViewsToFill(bool flag) {
    stretchViewsToFill_ = flag;
    return this;
}
ViewGroup* ViewGroup::spaceViewsEqually(bool flag) {
    spaceViewsEqually_ = flag;
    return this;
}
// This flag is read by the enclosing group when it shares out its space; it does not affect this
// group's own sub-views.
ViewGroup* ViewGroup::canStretchX(bool flag) {
    canStretchX_ = flag;
    return this;
}
ViewGroup* ViewGroup::canStretchY(bool flag) {
    canStretchY_ = flag;
    return this;
}
// With false, defaultExtent ignores the sub-views and extent leaves them where they are.
ViewGroup* ViewGroup::doLayout(bool flag) {
    doLayout_ = flag;
    return this;
}

ViewGroup* ViewGroup::edgeTopBottomLeftRight(int top, int bottom, int left, int right) {
    edgeTop_ = std::int16_t(top), edgeBottom_ = std::int16_t(bottom);
    edgeLeft_ = std::int16_t(left), edgeRight_ = std::int16_t(right);
    return this;
}

ViewGroup* ViewGroup::edge(bool flag) {
    const int e = flag ? defaultBetweenSpace() : 0;
    return edgeTopBottomLeftRight(e, e, e, e);
}

ViewGroup* ViewGroup::betweenSpace(int n) {
    betweenSpace_ = std::int16_t(n);
    return this;
}

ViewGroup* ViewGroup::leftJustify() {
    hJustify_ = justifyLeft;
    return this;
}
ViewGroup* ViewGroup::centerJustify() {
    hJustify_ = justifyCentre;
    return this;
}
ViewGroup* ViewGroup::rightJustify() {
    hJustify_ = justifyRight;
    return this;
}
ViewGroup* ViewGroup::topJustify() {
    vJustify_ = justifyTop;
    return this;
}
ViewGroup* ViewGroup::vcenterJustify() {
    vJustify_ = justifyCentre;
    return this;
}
ViewGroup* ViewGroup::bottomJustify() {
    vJustify_ = justifyBottom;
    return this;
}

ViewGroup* ViewGroup::unitWidth(int n) {
    unitWidth_ = std::int16_t(n);
    return this;
}
ViewGroup* ViewGroup::unitHeight(int n) {
    unitHeight_ = std::int16_t(n);
    return this;
}

// The sub-views stay put until the next layout reads the offsets.
ViewGroup* ViewGroup::resetScrollbarOffsets() {
    xScrollOffset_ = yScrollOffset_ = 0;
    return this;
}

// Sizes add up along the direction, and the largest counts across it. Widths 30, 50 and 40 in a
// row with gaps and edges of 5 need 120 + 10 + 10 = 140, plus the base extent. With viewsSameSize_
// they need 3 * 50 + 20 = 170.
PackedPoint ViewGroup::defaultExtent() {
    const PackedPoint base = View3d::defaultExtent();
    if (!doLayout_) return base;
    const std::vector<View*> subs = subViewsOf(this);
    const int count = int(subs.size());
    int w = 0, h = 0, maxW = 0, maxH = 0;
    for (View* v : subs) {
        const PackedPoint e = v->defaultExtent();
        maxW = std::max(maxW, int(e.x()));
        maxH = std::max(maxH, int(e.y()));
        if (horizontal_)
            w += e.x();
        else
            h += e.y();
    }
    if (viewsSameSize_) {
        w = horizontal_ ? count * maxW : maxW;
        h = horizontal_ ? maxH : count * maxH;
    } else if (horizontal_) {
        h = maxH;
    } else {
        w = maxW;
    }
    // Without the test an empty group would count -1 gaps and lose width.
    if (count > 0) (horizontal_ ? w : h) += (count - 1) * betweenSpace_;
    w += edgeLeft_ + edgeRight_;
    h += edgeTop_ + edgeBottom_;
    return base + PackedPoint(std::min(w, maxGroupExtent), std::min(h, maxGroupExtent));
}

// Stores the size, then sizes and places each sub-view. Default extents are asked for again on
// each call, so a sub-view whose wishes have changed is picked up by reLayout.
Rectangle* ViewGroup::extent(PackedPoint e) {
    View3d::extent(e);
    if (vScrollbar() || hScrollbar()) {
        layoutScrollbars();
        changed();
    }
    const std::vector<View*> subs = subViewsOf(this);
    if (!doLayout_ || subs.empty()) return this;

    // Read back only after the new extent has been stored, as the layout works in the inside
    // rectangle.
    const PackedPoint inside = extent(), o = origin();
    const int W = inside.x(), H = inside.y(), X = o.x(), Y = o.y();
    const int centreX = X + W / 2, centreY = Y + H / 2;
    const int count = int(subs.size());

    std::vector<PackedPoint> sizes;
    sizes.reserve(subs.size());
    int maxW = 0, maxH = 0, along = 0, across = 0, stretchSum = 0, stretchCount = 0;
    for (View* v : subs) {
        const PackedPoint d = v->defaultExtent();
        sizes.push_back(d);
        maxW = std::max(maxW, int(d.x()));
        maxH = std::max(maxH, int(d.y()));
        const int a = horizontal_ ? d.x() : d.y(), c = horizontal_ ? d.y() : d.x();
        along += a;
        across = std::max(across, c);
        // Only sub-views willing to stretch along the direction share the free space; their summed
        // sizes become the base of the factor.
        if (horizontal_ ? v->canStretchX() : v->canStretchY()) {
            ++stretchCount;
            stretchSum += a;
        }
    }
    if (viewsSameSize_) {
        along = count * (horizontal_ ? maxW : maxH);
        across = horizontal_ ? maxH : maxW;
        stretchSum = stretchCount * (horizontal_ ? maxW : maxH);
    }
    const int totalW = horizontal_ ? along : across, totalH = horizontal_ ? across : along;
    // Free space may be negative, and stretchable sub-views then shrink. An inside width of 200
    // with widths 30, 50 and 40 and gaps and edges of 5 leaves 200 - 10 - 120 - 10 = 60.
    int freeW = W - edgeLeft_ - edgeRight_ - totalW;
    int freeH = H - edgeTop_ - edgeBottom_ - totalH;
    (horizontal_ ? freeW : freeH) -= (count - 1) * betweenSpace_;
    const int freeAlong = horizontal_ ? freeW : freeH;

    // Positions are kept as double, so fractions of a step are not lost from one sub-view to the
    // next.
    double curX = X + edgeLeft_ + xScrollOffset_;
    double curY = Y + edgeTop_ + yScrollOffset_;
    // At least 1, so the division below is defined when nothing can stretch.
    const double T = std::max(stretchSum, 1);
    const bool stretching = stretchViewsToFill_ && stretchCount > 0;
    // With 60 free and stretchable widths of 120 in all, the factor is 1.5: 30, 50 and 40 become
    // 45, 75 and 60. If only the 40 can stretch, it is 2.5 and that one becomes 100.
    const double factor = (freeAlong + T) / T;
    double step = betweenSpace_;
    if (!stretching && spaceViewsEqually_ && freeAlong != 0) {
        // The gaps and the free space are pooled and split into one step per sub-view, half of it
        // before the first and half after the last. With 60 free, gaps of 5 and three sub-views,
        // the step is 70 / 3, about 23.3, and the row starts about 11.7 in. A negative step makes
        // neighbours overlap.
        step = (freeAlong + double(count - 1) * betweenSpace_) / count;
        (horizontal_ ? curX : curY) += step / 2;
    }
    // Across the direction a stretchable sub-view fills the space between the edges, whatever
    // stretchViewsToFill_ says.
    const int fullAcross = horizontal_ ? H - edgeTop_ - edgeBottom_ : W - edgeLeft_ - edgeRight_;

    for (int i = 0; i < count; ++i) {
        View* v = subs[std::size_t(i)];
        int w = viewsSameSize_ ? maxW : sizes[std::size_t(i)].x();
        int h = viewsSameSize_ ? maxH : sizes[std::size_t(i)].y();
        if (horizontal_) {
            if (stretching && v->canStretchX()) w = int(w * factor);
            if (v->canStretchY()) h = fullAcross;
        } else {
            if (stretching && v->canStretchY()) h = int(h * factor);
            if (v->canStretchX()) w = fullAcross;
        }
        // The size has to be set before the place, because the placing calls below derive the
        // origin from the current outside extent.
        v->outsideExtent({w, h});
        const int x = int(curX), y = int(curY);
        if (horizontal_) {
            // A stretched row is always centred vertically; vJustify_ counts only in a row that is
            // not stretched. Columns follow hJustify_ in both cases.
            const int justify = stretching ? int(justifyCentre) : int(vJustify_);
            if (justify == justifyCentre)
                v->outsideCenterLeft({x, centreY});
            else if (justify == justifyTop)
                v->outsideOrigin({x, Y});
            else if (justify == justifyBottom)
                v->outsideBottomLeft({x, Y + H});
            curX += stretching ? betweenSpace_ + w : w + step;
        } else {
            if (hJustify_ == justifyLeft)
                v->outsideOrigin({X + edgeLeft_, y});
            else if (hJustify_ == justifyRight)
                v->outsideTopRight({X + W - edgeRight_ - 1, y});
            else if (hJustify_ == justifyCentre)
                v->outsideTopCenter({centreX, y});
            curY += stretching ? betweenSpace_ + h : h + step;
        }
    }
    return this;
}

// Setting the present extent again runs the whole layout.
ViewGroup* ViewGroup::reLayout() {
    extent(extent());
    return this;
}

View3d* ViewGroup::backgroundColorIndex(ColorIndex c) {
    View3d::backgroundColorIndex(c);
    if (recursivelySetColorsFonts())
        for (View* v : subViewsOf(this)) v->backgroundColorIndex(c, c, c);
    return this;
}

View* ViewGroup::foregroundColorIndex(ColorIndex c) {
    View3d::foregroundColorIndex(c);
    if (recursivelySetColorsFonts())
        for (View* v : subViewsOf(this)) v->foregroundColorIndex(c);
    return this;
}

// The font is only handed on; the group keeps none itself, so the call does nothing when
// recursivelySetColorsFonts answers false.
View* ViewGroup::font(FontIndex f) {
    if (recursivelySetColorsFonts())
        for (View* v : subViewsOf(this)) v->font(f);
    return this;
}

View* ViewGroup::enableEditing() {
    for (View* v : subViewsOf(this)) v->enableEditing();
    return this;
}

View* ViewGroup::disableEditing() {
    for (View* v : subViewsOf(this)) v->disableEditingAsGrayed();
    return this;
}

Collection* ViewGroup::fieldList() {
    Collection* list = Collection::new_();
    addFieldsToList(list);
    return list;
}

// Walks depth first in attachment order. A nested group decides about itself in its own call, so
// it is not added twice. Fields a, (b, c), d come out as a, b, c, d.
ViewGroup* ViewGroup::addFieldsToList(Collection* list) {
    if (couldTakeFocus()) list->add(this);
    for (View* v : subViewsOf(this)) {
        if (isGroup(v))
            static_cast<ViewGroup*>(v)->addFieldsToList(list);
        else if (v->couldTakeFocus())
            list->add(v);
    }
    return this;
}

// Searches from the last attached to the first, so the front one of two overlapping views wins.
// Groups are searched but never answered themselves; a point in a gap gives null.
View* ViewGroup::subViewContaining(PackedPoint p) {
    const std::vector<View*> subs = subViewsOf(this);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        View* v = *it;
        if (isGroup(v)) {
            if (View* found = static_cast<ViewGroup*>(v)->subViewContaining(p)) return found;
        } else if (v->displayBoxContains(p)) {
            return v;
        }
    }
    return nullptr;
}

// The scrolled content is the first sub-view, at the size it asks for rather than the size it was
// given.
PackedPoint ViewGroup::contentExtent() {
    Collection* subs = subViews();
    if (subs && subs->size() > 0) return static_cast<View*>(subs->at(0))->defaultExtent();
    return defaultExtent();
}

int ViewGroup::dataLeft() { return left() + xScrollOffset_; }
int ViewGroup::dataTop() { return top() + yScrollOffset_; }
// Inclusive, like the other right edges. Left 10, offset -30 and content 300 wide give 10 - 30 +
// 299 = 279. Empty content ends where it starts.
int ViewGroup::dataRight() { return left() + xScrollOffset_ + std::max(0, contentExtent().x() - 1); }
int ViewGroup::dataBottom() { return top() + yScrollOffset_ + std::max(0, contentExtent().y() - 1); }

// The offsets stay between (group - content) and 0; content narrower than the group
// does not scroll.
View* ViewGroup::scroll(int dx, int dy) {
    const PackedPoint E = extent(), C = contentExtent();
    if (dx) {
        // The lower limit comes first so that the upper one wins. Group 100, content 300 and
        // offset -50 allow -150 to 50. For content of 60 at offset 0 the lower limit is 40, and
        // the second line brings it back to 0.
        dx = std::max(dx, E.x() - C.x() - xScrollOffset_);
        dx = std::min(dx, -xScrollOffset_);
    }
    if (dy) {
        dy = std::max(dy, E.y() - C.y() - yScrollOffset_);
        dy = std::min(dy, -yScrollOffset_);
    }
    xScrollOffset_ += dx;
    yScrollOffset_ += dy;
    // Passes on the limited distances, which may be 0, not the requested ones.
    return View3d::scroll(dx, dy);
}

// Laying out the bars can show or hide one; only then is a repaint of the whole group needed.
View* ViewGroup::scrollComplete() {
    const bool v = vScrollShowing(), h = hScrollShowing();
    layoutScrollbars();
    if (v != vScrollShowing() || h != hScrollShowing()) repaint();
    return this;
}

// The background is not used here; createTextVG... sets it for all labels through the group. The
// default extent comes last, once text and font are known.
StringView* ViewGroup::createTextSegmentFontBackgroundIndexForegroundIndex(const char* text, FontIndex font,
                                                                          ColorIndex, ColorIndex fg) {
    StringView* label = StringView::new_();
    label->foregroundColorIndex(fg);
    label->strNoRepaint(text);
    label->font(font);
    label->setDefaultExtent();
    return label;
}

void ViewGroup::createNewLineFontLineVGBackgroundIndexForegroundIndex(const char* line, FontIndex font,
                                                                     ViewGroup* group, ColorIndex bg, ColorIndex fg) {
    // An empty line becomes one blank, so the label never gets an empty string.
    createTextSegmentFontBackgroundIndexForegroundIndex(*line ? line : " ", font, bg, fg)->attachTo(group);
}

// Measures one token at the start of text: a newline mark counts 0, a space or tab is measured
// alone, and anything else runs to the next blank. The scan stops once the sum passes 4999, so a
// very long word gets only a lower bound.
int ViewGroup::widthOfWordInFont(const char* text, FontIndex font) {
    DispDriver* d = currentDispDriver;
    if (newlineMark(text)) return 0;
    if (vgIsSpace(*text)) return d->widthOfStringLengthInFont(text, 1, font);
    int width = 0;
    for (int i = 0; text[i] && !vgIsSpace(text[i]) && text[i] != '\n' && width <= 4999;) {
        const int n = std::max(sc_charlen(text, i), 1);
        width += d->widthOfStringLengthInFont(text + i, n, font);
        i += n;
    }
    return width;
}

// Reaches only the labels attached directly, not those in nested groups.
ViewGroup* ViewGroup::lockSubViewFonts() {
    for (View* v : subViewsOf(this))
        if (v->isStringView()) static_cast<StringView*>(v)->lockFont();
    return this;
}

// Takes one token per round: it joins the current line if it fits, else the line is ended and the
// token tried again on an empty one. With characters 10 wide and maxWidth 60, "one two six" gives
// "one ", "two " and "six". Null text is treated as empty and gives a group without labels.
ViewGroup* ViewGroup::createTextVGStrMaxWidthBackgroundIndexForegroundIndex(FontIndex font, const char* text,
                                                                           int maxWidth, ColorIndex bg, ColorIndex fg) {
    ViewGroup* group = vertical();
    group->canStretchY(false)->leftJustify()->edge(false)->stretchViewsToFill(false)->spaceViewsEqually(false);
    DispDriver* d = currentDispDriver;
    // A line never outgrows the buffer: a full buffer ends the line.
    constexpr int bufferSize = 1024;
    char line[bufferSize];
    int length = 0, lineWidth = 0;
    auto endLine = [&] {
        line[length] = '\0';
        createNewLineFontLineVGBackgroundIndexForegroundIndex(line, font, group, bg, fg);
        length = lineWidth = 0;
    };
    auto append = [&](const char* s, int n) {
        // The >= keeps one byte free for the terminator that endLine writes.
        if (length + n >= bufferSize) endLine();
        std::memcpy(line + length, s, std::size_t(n));
        length += n;
    };
    const char* p = text ? text : "";
    while (*p) {
        if (const int mark = newlineMark(p)) {
            // Also runs on an empty line, so two marks in a row give a blank line.
            endLine();
            p += mark;
            continue;
        }
        const int wordWidth = widthOfWordInFont(p, font);
        if (lineWidth + wordWidth <= maxWidth) {
            if (vgIsSpace(*p)) {
                append(p++, 1);
            } else {
                while (*p && !vgIsSpace(*p) && !newlineMark(p)) {
                    const int n = std::max(sc_charlen(p, 0), 1);
                    append(p, n);
                    p += n;
                }
            }
            lineWidth += wordWidth;
        } else if (length > 0) {
            endLine();
            // A blank that did not fit is dropped, so the next line does not start with it.
            if (vgIsSpace(*p)) ++p;
        } else {
            // A word wider than a whole line is cut where the width runs out.
            // At least one character goes, so that no width makes the scan stand still.
            int width = 0;
            // The width is tested after the append, so the last character may reach past maxWidth:
            // with characters 10 wide and a limit of 35, four are taken.
            do {
                const int n = std::max(sc_charlen(p, 0), 1);
                width += d->widthOfStringLengthInFont(p, n, font);
                append(p, n);
                p += n;
            } while (*p && !newlineMark(p) && width < maxWidth);
            endLine();
        }
    }
    if (length > 0) endLine();
    // Has to follow the attaching of the labels, as colours and the default extent take in only
    // the sub-views present.
    group->backgroundColorIndex(bg);
    group->setDefaultExtent();
    return group;
}

}  // namespace qel
