/*
 * Lays out, paints and resizes a dock on one side of the main frame: a fixed number of rows plus
 * an optional stretchable group with a splitter towards the client area. Adding the first
 * stretchable view, removing the last one or dragging the splitter sets a new size and then has
 * the main frame lay itself out again. Borders, default size, painting and hit testing all depend
 * on location_ and on whether stretchGroup_ exists, so these must be up to date before any size is
 * computed. A small container class follows that frees or merely detaches its sub-views.
 */
#include "toolkit/dockedframe.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/mdiframe.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(DockedFrame, nullptr, QEL_METHOD("setNumRows:", &DockedFrame::setNumRows),
                 QEL_METHOD("addStretchableView:", &DockedFrame::addStretchableView),
                 QEL_METHOD("removeStretchableView:", &DockedFrame::removeStretchableView));
QEL_DEFINE_CLASS(Frame, nullptr, QEL_METHOD("ownSubViews:", static_cast<Frame* (Frame::*)(bool)>(&Frame::ownSubViews)));

namespace {

// Shared by all docks; -1 means not looked up yet, and initialize() then uses index 0 if no colour
// table is available.
ColorIndex dialogBox = -1;

// The frame a dock belongs to: its super-view when that is the main frame's kind.
MDIFrame* frameOf(const View* dock) { return dynamic_cast<MDIFrame*>(dock->superView()); }

}  // namespace

Object* DockedFrame::initialize() {
    super::initialize();
    if (dialogBox == -1 && currentDispDriver && currentDispDriver->colorTable())
        dialogBox = currentDispDriver->allocColorByName("Dialog Box");
    backgroundColorIndex(std::max<ColorIndex>(dialogBox, 0));
    borderWidth(0);
    redrawOnResize(false);
    return this;
}

Object* DockedFrame::copy() const { raiseNamed(this, NamedError::frameCopyNotImplemented, "DockedFrame"); }

Object* DockedFrame::free() {
    if (stretchGroup_) stretchGroup_ = static_cast<ViewGroup*>(stretchGroup_->free());
    return super::free();
}

DockedFrame* DockedFrame::setNumRows(int n) {
    // This setter and the two below only store their value. Nothing is laid out again until the
    // extent is next set.
    numRows_ = static_cast<std::int16_t>(n);
    return this;
}

DockedFrame* DockedFrame::setOrientation(int o) {
    orientation_ = static_cast<std::int16_t>(o);
    return this;
}

DockedFrame* DockedFrame::setLocation(int l) {
    location_ = l;
    return this;
}

// An etched edge takes 2 pixels and a splitter edge 4. A top dock has 2 above, and 4 below once it
// has a stretch group; without one the lower border is 0. Side docks have 2 at both ends.
int DockedFrame::topBorder() const {
    if (location_ == dockTop || location_ == dockLeft || location_ == dockRight) return 2;
    return stretchGroup_ ? 4 : 0;
}

int DockedFrame::bottomBorder() const {
    if (location_ == dockBottom || location_ == dockLeft || location_ == dockRight) return 2;
    return stretchGroup_ ? 4 : 0;
}

// The splitter of a side dock faces the client area: on the left of a right dock, on the right of
// a left dock.
int DockedFrame::leftBorder() const { return location_ == dockRight && stretchGroup_ ? 4 : 0; }
int DockedFrame::rightBorder() const { return location_ == dockLeft && stretchGroup_ ? 4 : 0; }

// The public rectangle excludes the borders. A top dock with a stretch group and an outer
// rectangle of (0,0) by (800,66) reports origin (0,2) and extent (800,60).
PackedPoint DockedFrame::origin() const { return origin_ + PackedPoint(leftBorder(), topBorder()); }

PackedPoint DockedFrame::extent() const {
    return extent_ - PackedPoint(leftBorder() + rightBorder(), topBorder() + bottomBorder());
}

Rectangle* DockedFrame::origin(PackedPoint p) { return View::origin(p - PackedPoint(leftBorder(), topBorder())); }

Rectangle* DockedFrame::extent(PackedPoint e) {
    MDIFrame* f = frameOf(this);
    const int frameWidth = f ? f->outsideWidth() : extent_.x();
    const int clientHeight = f ? f->mdiClientViewRect().extent.y() : extent_.y();
    // Only the depth of e counts; the length comes from the main frame, or from the present size
    // when there is none. A horizontal dock therefore ignores e.x().
    const PackedPoint size = vertical() ? PackedPoint(e.x() + leftBorder() + rightBorder(), clientHeight)
                                        : PackedPoint(frameWidth, e.y() + topBorder() + bottomBorder());
    View::extent(size);
    const PackedPoint u = outsideOrigin();
    const int rows = numRows_ * rowDepth;
    if (vertical()) {
        if (stretchGroup_) {
            // On the left the group starts after the rows, on the right at the outer edge. The 2
            // skips the etched line at the top.
            stretchGroup_->outsideOrigin({location_ == dockLeft ? u.x() + rows : u.x(), u.y() + 2});
            stretchGroup_->outsideExtent(size - PackedPoint(4, 4));
        }
        return this;
    }
    Collection* views = subViews();
    // Every other sub-view of a horizontal dock is given the full outer rectangle. Starting at -1
    // skips the loop when there is no list.
    for (int i = views ? views->size() - 1 : -1; i >= 0; --i) {
        auto* v = static_cast<View*>(views->at(i));
        if (v == stretchGroup_) continue;
        v->extent(size);
        v->origin(u);
    }
    if (stretchGroup_) {
        stretchGroup_->outsideOrigin(location_ == dockTop ? u + PackedPoint(0, rows + 2) : u);
        stretchGroup_->outsideExtent(size - PackedPoint(0, 8));
    }
    return this;
}

PackedPoint DockedFrame::defaultExtent() {
    MDIFrame* f = frameOf(this);
    const int rows = numRows_ * rowDepth;
    if (vertical()) {
        // Without a stretch group the depth is just the rows; with one whose default width is 40
        // it is the rows plus 48.
        const int w = rows + (stretchGroup_ ? stretchGroup_->defaultExtent().x() + 8 : 0);
        return {w, f ? f->mdiClientViewRect().extent.y() : extent_.y()};
    }
    const int h = rows + (stretchGroup_ ? stretchGroup_->defaultExtent().y() + 8 : 0);
    return {f ? f->outsideWidth() : extent_.x(), h};
}

void DockedFrame::relayoutFrame() {
    if (MDIFrame* f = frameOf(this)) {
        // Assigning the frame its own extent keeps its size but runs its extent setter again,
        // which is how the dock's new depth reaches the frame.
        f->extent(f->extent());
        f->repaint();
    }
}

DockedFrame* DockedFrame::addStretchableView(View* v) {
    // Later views join the existing group and share its space; the dock keeps its size, so the
    // main frame is not involved.
    if (stretchGroup_) {
        v->attachTo(stretchGroup_);
        stretchGroup_->backgroundColorIndex(background_);
        stretchGroup_->reLayout();
        stretchGroup_->repaint();
        return this;
    }
    // The direction is chosen once, here. Changing the orientation afterwards does not turn an
    // existing group.
    stretchGroup_ = vertical() ? ViewGroup::vertical() : ViewGroup::horizontal();
    v->attachTo(stretchGroup_);
    stretchGroup_->attachTo(this);
    stretchGroup_->edgeTopBottomLeftRight(5, 5, 5, 5);
    stretchGroup_->backgroundColorIndex(background_);
    stretchGroup_->redrawOnResize(false);
    const PackedPoint s = v->outsideExtent();
    const int rows = numRows_ * rowDepth;
    // The depth is the rows plus the view's outer size plus 13: a view 100 high in a horizontal
    // dock asks for the rows plus 113.
    outsideExtent(vertical() ? PackedPoint(rows + s.x() + 13, 0) : PackedPoint(0, rows + s.y() + 13));
    relayoutFrame();
    return this;
}

DockedFrame* DockedFrame::removeStretchableView(View* v) {
    if (!stretchGroup_) return this;
    // The view is detached, not freed, so it stays with the caller.
    v->removeFromSuperView();
    if (stretchGroup_->subViews() && stretchGroup_->subViews()->size() > 0) {
        stretchGroup_->reLayout();
        stretchGroup_->repaint();
        return this;
    }
    stretchGroup_->removeFromSuperView();
    stretchGroup_ = static_cast<ViewGroup*>(stretchGroup_->free());
    // Has to follow the removal of the group, because the borders and the default depth are
    // computed from stretchGroup_.
    setDefaultExtent();
    relayoutFrame();
    return this;
}

// The splitter: a band 3 pixels deep on the edge towards the client area.
bool DockedFrame::isOverSplitter() const {
    if (!stretchGroup_) return false;
    const PackedPoint o = outsideOrigin(), s = outsideExtent(), p = currentEvent.position;
    const bool v = vertical();
    switch (location_) {
    // For a top dock at y 0 that is 66 high, the band covers y 63 to 65. Only the axis across the
    // dock is tested.
    case dockTop: return !v && p.y() >= o.y() + s.y() - 3 && p.y() <= o.y() + s.y() - 1;
    case dockBottom: return !v && p.y() >= o.y() && p.y() <= o.y() + 2;
    case dockLeft: return v && p.x() >= o.x() + s.x() - 3 && p.x() <= o.x() + s.x() - 1;
    case dockRight: return v && p.x() >= o.x() && p.x() <= o.x() + 2;
    default: return false;
    }
}

bool DockedFrame::nonClientCursorMove() {
    // Names the base method directly. cursorMove() below forwards to this function, so a virtual
    // call here would recurse without end.
    if (!isOverSplitter()) return View3d::cursorMove();
    currentDispDriver->setCursorReally(stdCursors[splitCursor]);
    return true;
}

bool DockedFrame::cursorMove() { return nonClientCursorMove(); }

bool DockedFrame::leftButtonDown() {
    if (!isOverSplitter()) return View3d::leftButtonDown();
    return dragSplitter();
}

// An exclusive-or bar follows the pointer inside the range the client area leaves;
// the release sizes the dock to it.
bool DockedFrame::dragSplitter() {
    MDIFrame* f = frameOf(this);
    // Without a main frame there is no range to drag in; the press is still reported as handled.
    if (!f) return true;
    DispDriver* d = currentDispDriver;
    const ColorIndex colour = f->defaultWorkspaceBgIndex();
    View* client = f->mdiClientView();
    const PackedPoint c = client->origin(), k = client->extent();
    const PackedPoint g = stretchGroup_->origin(), h = stretchGroup_->extent();
    int low = 0, high = 0;
    switch (location_) {
    // For a top dock whose group starts at y 40, over a client area at y 66 that is 500 high, the
    // bar may travel from 51 to 564.
    case dockTop: low = g.y() + 11, high = c.y() + k.y() - 2; break;
    case dockBottom: low = c.y() - 1, high = g.y() + h.y() - 10; break;
    case dockLeft: low = g.x() + 11, high = c.x() + k.x() - 2; break;
    default: low = c.x() - 1, high = g.x() + h.x() - 10; break;
    }
    const bool v = vertical();
    // Drawn with exclusive-or, so a second call at the same place removes the bar; each call that
    // shows it needs exactly one to match.
    const auto bar = [&](int at) {
        const PackedPoint o = v ? PackedPoint(at, c.y()) : PackedPoint(c.x(), at);
        d->fillColorIndexAtSizeRule(colour, o, v ? PackedPoint(3, k.y()) : PackedPoint(k.x(), 3), ruleXor);
    };
    d->setClipRegion(d->clipList());
    // -1 means no bar is on the screen.
    int shown = -1, p = 0;
    bool failed = false;
    escGuard(
        [&] {
            while (Sensor::anyButtonDown()) {
                p = v ? currentEvent.position.x() : currentEvent.position.y();
                // The upper limit is applied last, so it wins if the range is empty.
                p = std::min(std::max(p, low), high);
                // The bar is 3 pixels thick and starts one before p, which centres it on the
                // pointer. An unmoved pointer is skipped, or the bar would be drawn twice and
                // vanish.
                if (p - 1 == shown) continue;
                displayDisable();
                bar(p - 1);
                if (shown >= 0) bar(shown);
                displayEnable();
                shown = p - 1;
            }
        },
        [&](int) { failed = true; });
    // Runs after an error as well, so the bar is gone before the error is passed on.
    if (shown >= 0) bar(shown);
    if (failed) propagateError();
    const PackedPoint o = outsideOrigin(), s = outsideExtent();
    outsideExtent(v ? PackedPoint(p - o.x() + 1, s.y()) : PackedPoint(s.x(), p - o.y() + 1));
    relayoutFrame();
    return true;
}

// Etched edges: a shadow line over a highlight line.
void DockedFrame::paintViewport(DispDriver& d, Region* region) {
    const PackedPoint o = outsideOrigin(), s = outsideExtent();
    // The range test relies on dockTop being the lowest and dockRight the highest of the dock
    // locations.
    if (s.x() <= 0 || s.y() <= 0 || location_ < dockTop || location_ > dockRight) return;
    d.setClipRegion(region);
    const auto line = [&](ColorIndex c, int x, int y, int w, int h) { d.fillColorIndexAtSizeRule(c, {x, y}, {w, h}, ruleCopy); };
    switch (location_) {
    case dockTop:
        line(shadow_, o.x(), o.y(), s.x(), 1);
        line(highlight_, o.x(), o.y() + 1, s.x(), 1);
        // In a dock 66 high this is row 62, the first of the 4 border rows below the inner
        // rectangle.
        if (stretchGroup_) line(highlight_, o.x(), o.y() + s.y() - 4, s.x(), 1);
        break;
    case dockBottom:
        line(shadow_, o.x(), o.y() + s.y() - 2, s.x(), 1);
        line(highlight_, o.x(), o.y() + s.y() - 1, s.x(), 1);
        if (stretchGroup_) {
            line(highlight_, o.x(), o.y() + 2, s.x(), 1);
            line(background_, o.x(), o.y() - 1, s.x(), 3);
        }
        break;
    default: {
        line(shadow_, o.x(), o.y(), s.x(), 1);
        line(highlight_, o.x(), o.y() + 1, s.x(), 1);
        line(shadow_, o.x(), o.y() + s.y() - 2, s.x(), 1);
        line(highlight_, o.x(), o.y() + s.y() - 1, s.x(), 1);
        if (stretchGroup_) {
            // For a left dock at x 0 that is 66 wide, the highlight is column 62 and the
            // background covers 63 to 65, the columns isOverSplitter() accepts. The height leaves
            // out the two etched lines at each end.
            const int x = location_ == dockLeft ? o.x() + s.x() - 4 : o.x() + 2;
            line(highlight_, x, o.y() + 2, 1, s.y() - 4);
            line(background_, x + 1, o.y() + 2, 3, s.y() - 4);
        }
        break;
    }
    }
}

Object* Frame::initialize() {
    super::initialize();
    ownSubViews_ = true;
    return this;
}

Object* Frame::free() {
    // Takes the first view until none is left, so the loop depends on both free() and
    // removeFromSuperView() taking the view out of the list. Views that are not owned are detached
    // before the base class is freed, and so outlive this container.
    while (subViews() && subViews()->size() > 0) {
        auto* v = static_cast<View*>(subViews()->firstElement());
        if (ownSubViews_)
            v->free();
        else
            v->removeFromSuperView();
    }
    return super::free();
}

Frame* Frame::ownSubViews(bool flag) {
    ownSubViews_ = flag;
    return this;
}

}  // namespace qel
