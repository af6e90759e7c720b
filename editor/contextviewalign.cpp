// ContextView: lining the selected frames up. The first frame in the sort order is the
// anchor and stays; each following frame takes the anchor's edge or centre on one axis
// and, on the other, keeps its place unless it would overlap the one before, when it
// goes just past it (or always a fixed gap past it with Space Equally).

#include <algorithm>
#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "runtime/collection.h"
#include "runtime/owned.h"

namespace qel {

namespace {

bool spaceEqually = false;
constexpr int overlapGap = 5;

// The new top-left of a frame with origin o and extent w, after the frame before it at
// previous with extent before; the anchor has origin a and extent aw.
PackedPoint nextPosition(PackedPoint o, PackedPoint w, PackedPoint previous, PackedPoint before, PackedPoint a,
                         PackedPoint aw, bool column, ContextView::Align how) {
    using Align = ContextView::Align;
    // Along the line: after the previous frame when it would overlap, else where it is.
    auto along = [](int own, int prevStart, int prevSize) {
        if (spaceEqually) return prevStart + prevSize + ContextView::alignmentSpacing;
        return prevStart + prevSize < own ? own : prevStart + prevSize + overlapGap;
    };
    if (column) {
        const int x = how == Align::centre  ? a.x() + aw.x() / 2 - w.x() / 2
                      : how == Align::left  ? a.x()
                      : how == Align::right ? a.x() + aw.x() - w.x()
                                            : o.x();
        return {x, along(o.y(), previous.y(), before.y())};
    }
    const int y = how == Align::top      ? a.y()
                  : how == Align::bottom ? a.y() + aw.y() - w.y()
                  : how == Align::centre ? a.y() + aw.y() / 2 - w.y() / 2
                                         : o.y();
    return {along(o.x(), previous.x(), before.x()), y};
}

}  // namespace

namespace {

// The lines at the frames that moved run to their pins again.
void linesFollow(ContextView* area, const std::vector<DevCarrier*>& moved) {
    Owned<Collection> lines(Collection::new_());
    for (DevCarrier* f : moved) ContextView::collectLinesAt(f, lines.get());
    for (int i = lines->size() - 1; i >= 0; --i) static_cast<Connection*>(lines->at(i))->updatePosition();
    if (ContextView::autoRoute()) area->routeLines(lines.get());
}

}  // namespace

ContextView* ContextView::alignObjects(Collection* list, bool column, Align how) {
    std::vector<DevCarrier*> frames;
    for (int i = 0; list && i < list->size(); ++i)
        if (auto* f = static_cast<DevCarrier*>(list->at(i))) frames.push_back(f);
    if (frames.size() < 2) return this;
    std::stable_sort(frames.begin(), frames.end(), [column](DevCarrier* l, DevCarrier* r) {
        return column ? l->visualOrigin().y() < r->visualOrigin().y() : l->visualOrigin().x() < r->visualOrigin().x();
    });
    alignUndo_.clear();
    DevCarrier* anchor = frames.front();
    const PackedPoint a = anchor->visualOrigin(), aw = anchor->visualExtent();
    PackedPoint previous = a, before = aw;
    std::vector<DevCarrier*> moved;
    for (DevCarrier* f : frames) {
        alignUndo_.emplace_back(f, f->visualOrigin() - anchorPt_);
        if (f == anchor) continue;
        const PackedPoint o = f->visualOrigin(), w = f->visualExtent();
        const PackedPoint p = nextPosition(o, w, previous, before, a, aw, column, how);
        if (p != o) {
            f->moveTo(p);
            moved.push_back(f);
        }
        previous = p;
        before = w;
    }
    if (!moved.empty()) {
        linesFollow(this, moved);
        computeBounds();
        repaint();
        setModified();
    }
    return this;
}

namespace {

ContextView* alignSelection(ContextView* area, bool column, ContextView::Align how) {
    Owned<Collection> list(area->localSelectList());
    return area->alignObjects(list.get(), column, how);
}

}  // namespace

ContextView* ContextView::topAlignHorizontal() { return alignSelection(this, false, Align::top); }
ContextView* ContextView::bottomAlignHorizontal() { return alignSelection(this, false, Align::bottom); }
ContextView* ContextView::centerAlignHorizontal() { return alignSelection(this, false, Align::centre); }
ContextView* ContextView::leftAlignVertical() { return alignSelection(this, true, Align::left); }
ContextView* ContextView::rightAlignVertical() { return alignSelection(this, true, Align::right); }
ContextView* ContextView::centerAlignVertical() { return alignSelection(this, true, Align::centre); }

bool ContextView::alignmentSpacingWanted() { return spaceEqually; }

ContextView* ContextView::toggleAlignmentSpacing() {
    spaceEqually = !spaceEqually;
    return this;
}

bool ContextView::alignUndoPermitted() const { return alignUndo_.size() > 1 && isInContext(alignUndo_.front().first); }

// A frame deleted since the alignment is no longer one of the context's and stays out.
ContextView* ContextView::undoLastAlign() {
    std::vector<DevCarrier*> moved;
    for (const auto& [frame, origin] : alignUndo_) {
        if (!isInContext(frame)) continue;
        // Back exactly where it was, which need not be on the grid.
        frame->moveBy(anchorPt_ + origin - frame->visualOrigin());
        moved.push_back(frame);
    }
    if (moved.empty()) return this;
    alignUndo_.clear();
    linesFollow(this, moved);
    computeBounds();
    repaint();
    setModified();
    return this;
}

}  // namespace qel
