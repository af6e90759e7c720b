// ContextView: automatic routing. Each line of a batch, shortest first, gets a path of
// horizontal and vertical segments found on a grid of one cell per grid unit that
// leaves and enters its pins in their own direction, goes round the frames, avoids
// running along other lines and may share the path of lines from the same source pin.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/lineend.h"
#include "toolkit/pushedcursor.h"
#include "editor/routinggrid.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/toolkithost.h"

namespace qel {

// Gives the lines of a batch their paths one at a time. routeLinesUpdateStatusBar brings the line
// ends up to date, sorts the batch and runs one LineRouter per line. The router turns pixels into
// grid cells, flags the used area, the frames and the lines already in place, marks a lane at both
// ends, and searches between the lanes. tracePath then turns the directions left in the grid back
// into points. Near ends, oversized areas and failed searches get a straight line or a Z instead.
// Lines routed earlier are obstacles for later ones, so the order of the batch shapes the result.
bool ContextView::autoRoute_ = true;

namespace {

constexpr int unit = ContextView::gridUnit;
// The routing area reaches this far beyond each end.
constexpr int contextviewrouteMargin = 4 * unit;
constexpr int coordinateMin = std::numeric_limits<std::int16_t>::min();
constexpr int coordinateMax = std::numeric_limits<std::int16_t>::max();

// A half unit rounds away from the anchor.
int snapped(int v, int anchor) {
    // Integer division cuts towards zero, so the half unit is added with the sign of d. With a
    // unit of 8 and anchor 0, 4 gives 8, -4 gives -8 and 3 gives 0.
    const int d = v - anchor;
    return (d > 0 ? (d + unit / 2) / unit : (d - unit / 2) / unit) * unit + anchor;
}

PackedPoint snapped(PackedPoint p, PackedPoint anchor) { return {snapped(p.x(), anchor.x()), snapped(p.y(), anchor.y())}; }

// The cast cuts towards zero, so the half carries the sign of v: 2.5 becomes 3 and -2.5 becomes
// -3.
int rounded(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

int sign(int v) { return (v > 0) - (v < 0); }

void makeStraight(Connection* line, PackedPoint start, PackedPoint end) { line->reset()->addPoint(start)->addPoint(end); }

// Start and end joined straight when they share an axis, else by a Z whose middle
// segment runs across the larger distance.
void makeZ(Connection* line, PackedPoint start, PackedPoint end) {
    line->reset()->addPoint(start);
    if (start.x() != end.x() && start.y() != end.y()) {
        // From (0,0) to (10,40) the vertical distance is larger, so m is 20 and the line runs
        // (0,0), (0,20), (10,20), (10,40).
        if (std::abs(start.y() - end.y()) > std::abs(start.x() - end.x())) {
            const int m = (start.y() + end.y()) / 2;
            line->addPoint({start.x(), m})->addPoint({end.x(), m});
        } else {
            const int m = (start.x() + end.x()) / 2;
            line->addPoint({m, start.y()})->addPoint({m, end.y()});
        }
    }
    line->addPoint(end);
}

// The rectangle is half open: a point on the right or bottom edge counts as outside, which is what
// ends the walk out of a frame in laneEnd.
bool inVisualRect(View* v, int x, int y) {
    const PackedPoint o = v->visualOrigin(), e = v->visualExtent();
    return o.x() <= x && x < o.x() + e.x() && o.y() <= y && y < o.y() + e.y();
}

// Routes one line of a sorted batch over its own grid.
class LineRouter {
public:
    // The batch is held by reference and must outlive the router. The place tells markLines which
    // lines of the batch already have their final path.
    LineRouter(ContextView* area, const std::vector<Connection*>& batch, int place)
        : area_(area), batch_(batch), place_(place), line_(batch[place]) {}

    void route();

private:
    // Valid only after route() has set scale and offset. The result may lie outside the grid, so
    // callers test or clip it before touching cells.
    GridCell cellOf(PackedPoint p) const { return {rounded(p.x() * scaleX_ + offX_), rounded(p.y() * scaleY_ + offY_)}; }
    // The inverse of cellOf up to rounding: a pixel taken to its cell and back may move by about
    // half a cell, which is why tracePath realigns its bends.
    PackedPoint pixelOf(GridCell c) const {
        return {rounded((c.x - offX_) / scaleX_), rounded((c.y - offY_) / scaleY_)};
    }
    // The area, snapped to the grid and kept inside the coordinate range.
    void setArea(PackedPoint origin, PackedPoint corner);
    void markUsedArea(PackedPoint origin, PackedPoint corner, GridCell gs, GridCell ge);
    void markFrames();
    void markLines();
    // Marks the lane out of an end pin; false, with the route end outside the grid, when
    // the lane leaves it.
    bool laneEnd(GridCell g, PackedPoint snappedPin, LineEnd* end, std::int16_t pin, bool input, GridCell& routeEnd);
    void tracePath(GridCell gs, GridCell ge, GridCell source, GridCell target);

    ContextView* area_;
    const std::vector<Connection*>& batch_;
    int place_;
    Connection* line_;
    PackedPoint start_, end_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    double scaleX_ = 1, scaleY_ = 1, offX_ = 0, offY_ = 0;
    // Empty until route() knows the size and has found it within the limit; the mark methods,
    // laneEnd and tracePath need it filled.
    std::optional<RoutingGrid> grid_;
};

void LineRouter::setArea(PackedPoint origin, PackedPoint corner) {
    const PackedPoint anchor = area_->anchorPt();
    // The visible part of the area is widened where needed so that both ends keep their margin.
    // Snapping all four sides to the same anchor makes the width and height whole numbers of
    // units.
    left_ = snapped(std::min({int(origin.x()), start_.x() - contextviewrouteMargin, end_.x() - contextviewrouteMargin}), anchor.x());
    top_ = snapped(std::min({int(origin.y()), start_.y() - contextviewrouteMargin, end_.y() - contextviewrouteMargin}), anchor.y());
    right_ = snapped(std::max({int(corner.x()), start_.x() + contextviewrouteMargin, end_.x() + contextviewrouteMargin}), anchor.x());
    bottom_ = snapped(std::max({int(corner.y()), start_.y() + contextviewrouteMargin, end_.y() + contextviewrouteMargin}), anchor.y());
    // Every cell maps back to a point a line can hold.
    while (left_ < coordinateMin) left_ += unit;
    while (top_ < coordinateMin) top_ += unit;
    while (right_ > coordinateMax) right_ -= unit;
    while (bottom_ > coordinateMax) bottom_ -= unit;
}

void LineRouter::route() {
    start_ = line_->startPt();
    end_ = line_->endPt();
    setArea(area_->origin(), area_->corner());
    // Both border lines count as cells. With a unit of 8, left -32 and right 88, the width is 121
    // / 8 + 1 = 16 columns, the scale is 15 / 120 = 1/8 and the offset 4, so -32 falls in cell 0
    // and 88 in cell 15.
    const std::int64_t columns = (right_ - left_ + 1) / unit + 1, rows = (bottom_ - top_ + 1) / unit + 1;
    scaleX_ = double(columns - 1) / (right_ - left_);
    scaleY_ = double(rows - 1) / (bottom_ - top_);
    offX_ = -left_ * scaleX_;
    offY_ = -top_ * scaleY_;
    const GridCell gs = cellOf(start_), ge = cellOf(end_);
    const std::int64_t dx = std::min(std::abs(gs.x - ge.x), 32767), dy = std::min(std::abs(gs.y - ge.y), 32767);
    // Ends at most two cells apart leave no room for lanes: offsets (2,0) and (1,1) give 4 and 2
    // and are joined directly, while (2,1) gives 5 and is routed.
    if (dx * dx + dy * dy <= 4) return makeStraight(line_, start_, end_);
    // Tested before the grid is made, so a huge area costs no memory; the 64-bit counts keep the
    // product from overflowing.
    if (columns * rows > RoutingGrid::maxCells) return makeZ(line_, start_, end_);
    grid_.emplace(static_cast<int>(columns), static_cast<int>(rows));
    // The used area goes first because it sets the flags of its cells, while the later passes add
    // to them. The lanes come last, since they clear the pin marks that markFrames puts on the two
    // ends.
    markUsedArea(area_->origin(), area_->corner(), gs, ge);
    markFrames();
    markLines();
    const PackedPoint anchor = area_->anchorPt();
    GridCell source, target;
    // laneEnd answers true when its lane ran off the grid. Then there is no cell to search from,
    // and the line is joined directly.
    if (laneEnd(gs, snapped(start_, anchor), line_->sourceDevice(), line_->sourcePin(), false, source) ||
        laneEnd(ge, snapped(end_, anchor), line_->destDevice(), line_->destPin(), true, target)) {
        makeStraight(line_, start_, end_);
    } else if (grid_->search(target, source)) {
        tracePath(gs, ge, source, target);
    } else {
        makeStraight(line_, start_, end_);
    }
    // Whatever path was built, the line must still begin and end exactly on its pins.
    if (line_->startPt() != start_) line_->startPt(start_);
    if (line_->endPt() != end_) line_->endPt(end_);
}

void LineRouter::markUsedArea(PackedPoint origin, PackedPoint corner, GridCell gs, GridCell ge) {
    RoutingGrid& g = *grid_;
    // The area in use is what is visible together with what holds data. Only one coordinate of
    // each converted point matters, so the other is 0.
    const int bx0 = cellOf({std::min<int>(area_->dataLeft(), origin.x()), 0}).x;
    const int by0 = cellOf({0, std::min<int>(area_->dataTop(), origin.y())}).y;
    const int bx1 = cellOf({std::max<int>(area_->dataRight(), corner.x()), 0}).x;
    const int by1 = cellOf({0, std::max<int>(area_->dataBottom(), corner.y())}).y;
    // Beyond the used area only the edge and the ends' own rows and columns are cheap.
    const auto band = [&](int r0, int r1, int edge, bool rowsBand) {
        for (int r = std::max(r0, 0); r <= r1 && r < (rowsBand ? g.rows() : g.columns()); ++r) {
            const int across = rowsBand ? g.columns() : g.rows();
            for (int a = 0; a < across; ++a) {
                const GridCell c = rowsBand ? GridCell{a, r} : GridCell{r, a};
                const int along = rowsBand ? c.x : c.y;
                // A band of rows is crossed along the columns of the two ends, a band of columns
                // along their rows, so an end lying out there can still reach the used area.
                const bool lane = rowsBand ? (along == gs.x || along == ge.x) : (along == gs.y || along == ge.y);
                g.setFlags(c, r == edge || lane ? RoutingGrid::ObjectEdge : RoutingGrid::ObjectInside);
            }
        }
    };
    // When the used area reaches past the grid, by0 is negative or by1 is beyond the last row, and
    // the band marks nothing. The column bands run after the row bands and so decide the corners.
    band(0, by0, by0, true);
    band(by1, g.rows() - 1, by1, true);
    band(0, bx0, bx0, false);
    band(bx1, g.columns() - 1, bx1, false);
}

void LineRouter::markFrames() {
    RoutingGrid& g = *grid_;
    for (int i = 0; i < area_->numDevices(); ++i) {
        auto* frame = dynamic_cast<DevCarrier*>(area_->deviceAt(i));
        if (!frame) continue;
        const GridCell o = cellOf(frame->visualOrigin()), c = cellOf(frame->visualCorner());
        // One cell is added around the frame as its ring. A frame over columns 5 to 8 gets ring
        // columns 4 and 9, and the loops clip what lies outside the grid.
        const GridCell a{o.x - 1, o.y - 1}, b{c.x + 1, c.y + 1};
        for (int y = std::max(a.y, 0); y <= b.y && y < g.rows(); ++y)
            for (int x = std::max(a.x, 0); x <= b.x && x < g.columns(); ++x) {
                const bool ring = x == a.x || x == b.x || y == a.y || y == b.y;
                g.addFlags({x, y}, ring ? RoutingGrid::ObjectEdge : RoutingGrid::ObjectInside);
            }
        const NPortDevice* model = frame->device();
        if (!model) continue;
        const auto pin = [&](PackedPoint p) {
            if (const GridCell cell = cellOf(p); g.contains(cell)) g.addFlags(cell, RoutingGrid::PinCell);
        };
        // Pin 0 is the sequence pin and data pins count from 1, hence the inclusive bound.
        for (std::int16_t k = 0; k <= model->numInputs(); ++k) pin(frame->locationOfInput(k));
        for (std::int16_t k = 0; k <= model->numOutputs(); ++k) pin(frame->locationOfOutput(k));
    }
}

void LineRouter::markLines() {
    RoutingGrid& g = *grid_;
    Collection* lines = area_->lineList();
    for (int i = 0; lines && i < lines->size(); ++i) {
        auto* other = static_cast<Connection*>(lines->at(i));
        if (!other || other == line_) continue;
        const auto at = std::find(batch_.begin(), batch_.end(), other);
        // Lines of the batch not routed yet will move: they do not count.
        if (at != batch_.end() && at - batch_.begin() > place_) continue;
        // Lines from the same source pin carry the same signal, so their cells get the shared
        // flags instead of the ones that mark a foreign line.
        const bool shared = other->sourceDevice() == line_->sourceDevice() && other->sourcePin() == line_->sourcePin();
        const PackedPoint* pts = other->pointList();
        for (int k = 0; k + 1 < other->numPoints(); ++k) {
            double x = pts[k].x() * scaleX_ + offX_, y = pts[k].y() * scaleY_ + offY_;
            double dx = pts[k + 1].x() * scaleX_ + offX_ - x, dy = pts[k + 1].y() * scaleY_ + offY_ - y;
            // The segment is walked in steps of about one cell along its longer side. From cell
            // (2,3) to (6,3) n is 4, the step is (1,0) and five cells are flagged. With n at 0 the
            // division is skipped and a single cell is flagged.
            const int n = rounded(std::max(std::abs(dx), std::abs(dy)));
            if (n > 0) dx /= n, dy /= n;
            // A tie, as in an exact diagonal or a segment of no length, counts as vertical.
            const bool horizontal = std::abs(dx) > std::abs(dy);
            const std::uint8_t flag = shared ? (horizontal ? RoutingGrid::SharedHorizontal : RoutingGrid::SharedVertical)
                                             : (horizontal ? RoutingGrid::LineHorizontal : RoutingGrid::LineVertical);
            for (int s = 0; s <= n; ++s, x += dx, y += dy)
                if (const GridCell c{rounded(x), rounded(y)}; g.contains(c)) g.addFlags(c, flag);
        }
    }
}

// Returns true when the lane leaves the grid and false when routeEnd is a usable cell. g is a
// copy, so the caller keeps the pin's own cell.
bool LineRouter::laneEnd(GridCell g, PackedPoint snappedPin, LineEnd* end, std::int16_t pin, bool input,
                         GridCell& routeEnd) {
    RoutingGrid& grid = *grid_;
    // A sequence pin is left downwards and entered from above; a data pin is left to
    // the right and entered from the left.
    const int sx = pin == 0 ? 0 : (input ? -1 : 1), sy = pin == 0 ? (input ? -1 : 1) : 0;
    // One direction serves both ends, because tracePath moves against it: (-1,0) makes the trace
    // go right, out of an output and into an input alike, and (0,-1) makes it go down.
    const GridCell dir{-std::abs(sx), -std::abs(sy)};
    View* object = end ? end->endView() : nullptr;
    int x = snappedPin.x(), y = snappedPin.y();
    // The cell g and the pixel position x, y advance together; the pixels are needed for the test
    // against the frame's rectangle.
    const auto markAndStep = [&] {
        grid.clearFlags(g, RoutingGrid::PinCell);
        grid.addFlags(g, RoutingGrid::LineHorizontal | RoutingGrid::LineVertical);
        grid.direction(g, dir);
        g = {g.x + sx, g.y + sy};
        x += unit * sx;
        y += unit * sy;
    };
    // The pin's own cell is always left, even when the pin lies on the frame's border or there is
    // no object. Further steps follow only while still inside the frame.
    if (grid.contains(g)) markAndStep();
    while (grid.contains(g) && object && inVisualRect(object, x, y)) markAndStep();
    // Stored before the loop below moves g on: the route ends at the first cell outside the frame,
    // and the lane covers that cell and the two after it.
    routeEnd = g;
    if (!grid.contains(g)) return true;
    for (int i = 0; i < 3 && grid.contains(g); ++i, g = {g.x + sx, g.y + sy}) {
        grid.addFlags(g, RoutingGrid::EndLane);
        grid.direction(g, dir);
    }
    return false;
}

void LineRouter::tracePath(GridCell gs, GridCell ge, GridCell source, GridCell target) {
    const RoutingGrid& g = *grid_;
    const PackedPoint anchor = area_->anchorPt();
    line_->reset()->addPoint(start_);
    PackedPoint prev = start_;
    GridCell cur = source;
    // Points from the lane back to the pin. With the pin at (10,5) and source (12,5) it is (-1,0),
    // so the first step goes on to (13,5), away from the frame.
    GridCell heading{sign(gs.x - source.x), sign(gs.y - source.y)};
    while (cur != ge) {
        if (!g.contains(cur)) return makeStraight(line_, start_, end_);
        // The trace has come back to the pin it left, so the points gathered so far form a loop
        // and are dropped.
        if (cur == gs) {
            line_->reset()->addPoint(start_);
            prev = start_;
            heading = g.direction(cur);
        }
        // Only a change of direction gives a point; cells passed straight through add none.
        if (g.direction(cur) != heading) {
            PackedPoint p = pixelOf(cur);
            if (DevCarrier::snapToGridEnabled()) p = snapped(p, anchor);
            // The segment into the bend stays straight.
            if (heading.x == 0 && heading.y != 0) p = {prev.x(), p.y()};
            if (heading.y == 0 && heading.x != 0) p = {p.x(), prev.y()};
            line_->addPoint(p);
            prev = p;
            heading = g.direction(cur);
        }
        // The lane from target to the pin runs through the frame and was not searched, so it is
        // jumped. The heading is kept for lining up the last bend.
        if (cur == target) {
            cur = ge;
            continue;
        }
        // Without a direction the next step would stay on this cell and the loop would not end.
        if (heading == GridCell{}) return makeStraight(line_, start_, end_);
        cur = {cur.x - heading.x, cur.y - heading.y};
    }
    // No bend was found, yet the ends may differ by a few pixels within one row or column; makeZ
    // takes that up with a small jog, or draws straight if they align.
    if (line_->numPoints() <= 1) return makeZ(line_, start_, end_);
    // The last bend is moved onto the end pin's row or column so that the final segment is not
    // slanted; the move runs along the segment before it.
    PackedPoint last = line_->endPt();
    if (heading.x == 0 && heading.y != 0) last = {end_.x(), last.y()};
    if (heading.y == 0 && heading.x != 0) last = {last.x(), end_.y()};
    line_->endPt(last);
    line_->addPoint(end_);
}

}  // namespace

ContextView* ContextView::routeLinesUpdateStatusBar(Collection* lines, bool show) {
    if (!lines) return this;
    // Done even with automatic routing off, and for the whole batch before sorting, because the
    // lengths and the routes depend on the current pin places.
    for (int i = 0; i < lines->size(); ++i) static_cast<Connection*>(lines->at(i))->updatePosition();
    if (!autoRoute_) return this;
    PushedCursor wait(waitCursor);
    std::vector<Connection*> batch;
    for (int i = 0; i < lines->size(); ++i) batch.push_back(static_cast<Connection*>(lines->at(i)));
    // Short lines have the least room for a detour and go first. The stable sort keeps lines of
    // equal length in the caller's order.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Connection* a, const Connection* b) { return a->compareLength(b) < 0; });
    for (int i = 0; i < static_cast<int>(batch.size()); ++i) {
        if (show) {
            char text[48];
            std::snprintf(text, sizeof text, "Routing line %d of %d", i + 1, static_cast<int>(batch.size()));
            toolkitHost().displayStatus(text);
        }
        // A fresh router per line, so its grid includes the paths just given to the lines before
        // it.
        LineRouter(this, batch, i).route();
    }
    if (show) toolkitHost().displayStatusReady();
    return this;
}

// A batch of one: lines outside it are left as they are and count as obstacles. With automatic
// routing off, only the line's ends are brought up to date.
ContextView* ContextView::routeLine(Connection* line) {
    Owned<Collection> one(Collection::new_());
    one->add(line);
    return routeLinesUpdateStatusBar(one.get(), true);
}

}  // namespace qel
