// Drawing a trace's pixel buffers and finding the point nearest a pixel.

#include <algorithm>
#include <climits>
#include <cmath>

#include "editor/pointfield.h"
#include "editor/quietmath.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "kinds/tracecurve.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// Works on the stored 16-bit pixels. The differences are taken as long before squaring, and no
// root is taken because callers just compare distances.
long distSquared(PackedPoint a, PackedPoint b) {
    const long dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// The points are (a, b) and (c, d), in pixels as doubles, so positions far outside the 16-bit
// range keep their true distance.
double realPointDistSquared(double a, double b, double c, double d) { return (b - d) * (b - d) + (a - c) * (a - c); }

}  // namespace

// count goes in as the number of points from `from` on and comes back as the number to draw. The
// answer points into scratch, so scratch must outlive the drawing and stay unchanged until then.
const PackedPoint* XYTrace::decimated(const Points& seg, int from, int* count, Points& scratch) {
    const PackedPoint* p = seg.data() + from;
    const int n = *count;
    scratch.clear();
    for (int i = 0; i < n;) {
        int j = i + 1;
        int lo = i, hi = i;
        // A run is a stretch of consecutive points on one column. A curve that leaves the column
        // and returns starts a new run, which keeps the joins in their order.
        while (j < n && p[j].x() == p[i].x()) {
            if (p[j].y() < p[lo].y()) lo = j;
            if (p[j].y() > p[hi].y()) hi = j;
            ++j;
        }
        // Within a column every join is vertical: the run colours its lowest to highest
        // pixel whichever way it is walked, and the joins to its neighbours start at its
        // first and end at its last point.
        if (j - i <= 4) {
            scratch.insert(scratch.end(), p + i, p + j);
        } else {
            // The nearer end of the column's span first, so that little is drawn twice.
            const bool lowFirst = std::abs(p[i].y() - p[lo].y()) <= std::abs(p[i].y() - p[hi].y());
            // Rows 5, 9, 2, 7, 6 on one column give first 5, low 2, high 9, last 6. The low is
            // nearer to 5 (3 against 4), so 5, 2, 9, 6 is kept. The test against the last point
            // kept drops repeats, as when the first point is also the lowest.
            for (const PackedPoint& q : {p[i], p[lowFirst ? lo : hi], p[lowFirst ? hi : lo], p[j - 1]})
                if (scratch.empty() || scratch.back() != q) scratch.push_back(q);
        }
        i = j;
    }
    *count = static_cast<int>(scratch.size());
    return scratch.data();
}

void XYTrace::columnLines(const std::vector<TraceSummary::Run>& runs, Points& lines, Points& tail) {
    using Run = TraceSummary::Run;
    lines.clear();
    tail.clear();
    if (runs.empty()) return;
    // A join of neighbouring columns colours only rows between its ends in those two
    // columns: when each end lies within the other column's span, the spans colour it.
    const auto covers = [](const Run& r, int y) { return y >= r.lo && y <= r.hi; };
    // Say column 10 spans rows 3 to 8 and ends at 6, and column 11 spans 5 to 9. Entered at row 7,
    // column 11 needs no join, since 7 lies in 3 to 8 and 6 in 5 to 9. Entered at row 9 it does,
    // since 9 is outside 3 to 8. Columns that are not neighbours are joined whatever their spans.
    const auto joinNeeded = [&](const Run& a, const Run& b) {
        return std::abs(b.x - a.x) != 1 || !covers(a, b.first) || !covers(b, a.last);
    };
    const std::size_t n = runs.size();
    // Stops before the last run, which goes to the tail along with the join leading into it. A
    // single run therefore leaves lines empty.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Run& r = runs[i];
        if (i > 0 && joinNeeded(runs[i - 1], r)) {
            lines.emplace_back(runs[i - 1].x, runs[i - 1].last);
            lines.emplace_back(r.x, r.first);
        }
        // Down to one past the last row: a link drawn downward leaves out its end pixel.
        lines.emplace_back(r.x, r.lo);
        lines.emplace_back(r.x, r.hi + 1);
    }
    // The last column is joined as the trace ends, so that its end is drawn as the driver draws a trace's end.
    const Run& r = runs[n - 1];
    // The tail starts at the end of the run before, without asking joinNeeded, so the final
    // polyline is connected to what the lines drew.
    if (n > 1) tail.emplace_back(runs[n - 2].x, runs[n - 2].last);
    const bool lowFirst = std::abs(r.first - r.lo) <= std::abs(r.first - r.hi);
    for (const int y : {r.first, lowFirst ? r.lo : r.hi, lowFirst ? r.hi : r.lo, r.last})
        if (tail.empty() || tail.back() != PackedPoint(r.x, y)) tail.emplace_back(r.x, y);
}

void XYTrace::drawColumns(DispDriver& d, std::size_t k, Region* clip) {
    d.setClipRegion(clip);
    // Must come before the reference below is taken, since growing the vector moves its elements.
    if (columns_.size() < summaries_.size()) columns_.resize(summaries_.size());
    Columns& c = columns_[k];
    const std::int32_t m = summaries_[k].size();
    // A fresh entry has size -1, which no curve has, so it is built at its first drawing. Later
    // redraws reuse the lines until the mapping's version or the number of points differs.
    if (c.version != pixelsVersion_ || c.size != m) {
        const Curves cv = curves();
        std::vector<TraceSummary::Run> runs;
        QuietMath quiet;
        summaries_[k].columnRuns(*(*cv.xs)[k], *(*cv.ys)[k], xAxis(), yAxis(), runs);
        columnLines(runs, c.lines, c.tail);
        c.version = pixelsVersion_;
        c.size = m;
    }
    d.lockSize(origin(), extent());
    d.drawLinesCountColorIndexLineTypeRule(c.lines.data(), static_cast<int>(c.lines.size()), colorIndex_, lineType_,
                                           ruleCopy);
    d.drawTraceCountColorIndexLineTypeRule(c.tail.data(), static_cast<int>(c.tail.size()), colorIndex_, lineType_,
                                           ruleCopy);
    d.unlock();
}

// Curve k from point `from` on: a solid line through many points from its columns, the
// new points alone from their values while the pixels of every point are not made.
void XYTrace::drawCurve(DispDriver& d, std::size_t k, int from, Region* clip) {
    const std::int32_t m = summaries_[k].size();
    const Curves c = curves();
    if (k >= c.count) return;
    // Tested before makePixels, so a long solid curve is drawn whole without converting all its
    // points. On a plot 400 pixels wide this starts at 801 points; the minimum of 1 keeps the
    // threshold at 2 for a plot without width.
    if (from == 0 && displayEnabled_ && lineType_ == 1 && pointType_ == 0 && m > 2 * std::max<int>(extent().x(), 1))
        return drawColumns(d, k, clip);
    if (pixelsValid_ || from == 0) {
        makePixels();
        drawSegment(d, segments_[k], from, clip);
        return;
    }
    const TraceCurve& xk = *(*c.xs)[k];
    const TraceCurve& yk = *(*c.ys)[k];
    const TraceSummary::Axis ax = xAxis(), ay = yAxis();
    Points fresh;
    QuietMath quiet;
    // Axis::pixel clamps as the column summary does and puts NaN at the negative limit. Element 0
    // of fresh is curve point `from`, hence the start of 0 below. The join from the point before
    // `from` is not drawn, so a caller continuing a line has to start at the last point already
    // drawn.
    for (std::int32_t j = from; j < m; ++j) fresh.emplace_back(ax.pixel(xk.at(j)), ay.pixel(yk.at(j)));
    drawSegment(d, fresh, 0, clip);
}

void XYTrace::drawSegment(DispDriver& d, const Points& seg, int from, Region* clip) {
    d.setClipRegion(clip);
    int n = static_cast<int>(seg.size()) - from;
    if (n <= 0 || !displayEnabled_) return;
    const int xoff = static_cast<int>(scale_->xoffset()), yoff = static_cast<int>(scale_->yoffset());
    if (pointType_ != 5 && pointType_ != 6) {
        const PackedPoint* points = seg.data() + from;
        Points scratch;
        // Joining more points than the plot has columns draws most of them on top of
        // each other: a solid line without marks needs only the run ends of each column.
        if (lineType_ == 1 && pointType_ == 0 && n > 2 * std::max<int>(extent().x(), 1))
            points = decimated(seg, from, &n, scratch);
        d.lockSize(origin(), extent());
        d.drawTraceCountColorIndexLineTypeRule(points, n, colorIndex_, lineType_, ruleCopy);
        d.unlock();
        if (pointType_ == 0) return;
        const PackedPoint o = origin(), e = extent();
        for (int i = from; i < static_cast<int>(seg.size()); ++i) {
            const PackedPoint p = seg[static_cast<std::size_t>(i)];
            // A mark is larger than its point, so points up to 50 pixels outside the plot are
            // still passed on. With origin 100 and width 400, x from 50 to 549 qualifies.
            if (p.x() >= o.x() - 50 && p.x() < o.x() + e.x() + 50 && p.y() >= o.y() - 50 && p.y() < o.y() + e.y() + 50)
                PointField::displayPointAt(d, p, pointType_, colorIndex_);
        }
        return;
    }
    const bool polar = scale_->isPolar();
    // On a linear range the offset is the row of value zero, where bars and fills start. On a log
    // range it would be the row of value 1, so the base moves to just past the bottom of the trace
    // area.
    int baseY = yoff;
    if (scale_->range().map == logMap) baseY = scale_->traceOrigin().y() + scale_->traceExtent().y() + 1;
    if (pointType_ == 5) {
        d.lockSize(origin(), extent());
        for (int i = from; i < static_cast<int>(seg.size()); ++i) {
            const PackedPoint p = seg[static_cast<std::size_t>(i)];
            d.drawLineFromToColorIndexLineTypeRule({polar ? xoff : p.x(), baseY}, p, colorIndex_, lineType_, ruleCopy);
        }
        d.unlock();
        return;
    }
    // Two places are kept for the base corners that close the polygon. The driver's limit has to
    // be at least 4, because a pass moves on by k - 1 points and a chunk of 1 would never advance.
    const int chunk = d.maxNumFillTracePoints() - 2;
    int first = from;
    while (n > 1) {
        const int k = std::min(n, chunk);
        Points polygon;
        polygon.reserve(static_cast<std::size_t>(k) + 2);
        const PackedPoint a = seg[static_cast<std::size_t>(first)], b = seg[static_cast<std::size_t>(first + k - 1)];
        polygon.emplace_back(polar ? xoff : a.x(), baseY);
        polygon.insert(polygon.end(), seg.begin() + first, seg.begin() + first + k);
        polygon.emplace_back(polar ? xoff : b.x(), baseY);
        d.lockSize(origin(), extent());
        d.fillTraceCountColorIndexRule(polygon.data(), k + 2, colorIndex_, ruleCopy);
        d.unlock();
        n -= k;
        // The next polygon begins at the point this one ended on, or a gap would show between
        // them. With 25 points and a chunk of 10 the pieces are points 0 to 9, 9 to 18 and 18 to
        // 24.
        if (n > 0) {
            ++n;
            first += k - 1;
        }
    }
}

// Pixels are brought up to date first, since the search compares them. Both ax and ay are written
// on all paths and must not be null. For pieces, the search remembers the end values of the best
// one and works out the exact place once, at the end.
PackedPoint XYTrace::findPointNearest(PackedPoint P, double* ax, double* ay, bool interpolate) {
    if (needsRescale_) rescale();
    makePixels();
    const double ux = scale_->xUserCoordAt(P.x()), uy = scale_->yUserCoordAt(P.y());
    // Shared by all curves and compared with a strict less-than, so of equally near candidates the
    // first found wins.
    long best = LONG_MAX;
    PackedPoint answer = P;
    enum { none, point, piece } found = none;
    double piece4[4] = {};
    const Curves c = curves();
    // The nearest point of one piece in user values, and its squared pixel distance.
    const auto onLine = [&](double x1, double y1, double x2, double y2, double* fx, double* fy) {
        // Unclamped pixel positions are used, because the stored pixels of a far end may have been
        // cut to the limit, which would bend the line.
        const double X1 = realScaleXValue(x1), Y1 = realScaleYValue(y1), X2 = realScaleXValue(x2),
                     Y2 = realScaleYValue(y2), PX = realScaleXValue(ux), PY = realScaleYValue(uy);
        double Fx, Fy;
        if (Y2 - Y1 == 0) Fx = PX, Fy = Y1;
        else if (X2 - X1 == 0) Fx = X1, Fy = PY;
        else {
            const double s = (Y2 - Y1) / (X2 - X1);
            // The foot of the perpendicular from the pointer. For a line from (0, 0) with slope 1
            // and the pointer at (4, 0), Fx is 4 / 2 = 2 and Fy is 2.
            Fx = (PX + s * (PY - Y1) + s * s * X1) / (s * s + 1);
            Fy = s * (Fx - X1) + Y1;
        }
        *fx = scale_->xUserCoordAtReal(Fx);
        *fy = scale_->yUserCoordAtReal(Fy);
        // Keeps the foot between the piece's ends, whichever end is larger. Value and pixel are
        // replaced together, so the distance returned belongs to the values reported.
        const auto clampTo = [](double* v, double* F, double v1, double v2, double F1, double F2) {
            if (v1 < v2) {
                if (*v < v1) *v = v1, *F = F1;
                if (*v > v2) *v = v2, *F = F2;
            } else {
                if (*v > v1) *v = v1, *F = F1;
                if (*v < v2) *v = v2, *F = F2;
            }
        };
        clampTo(fx, &Fx, x1, x2, X1, X2);
        clampTo(fy, &Fy, y1, y2, Y1, Y2);
        return realPointDistSquared(Fx, Fy, PX, PY);
    };
    for (std::size_t k = 0; k < c.count && k < segments_.size(); ++k) {
        const TraceCurve& xk = *(*c.xs)[k];
        const TraceCurve& yk = *(*c.ys)[k];
        const Points& seg = segments_[k];
        const int n = static_cast<int>(seg.size());
        // A curve of one point has no pieces, so it competes by its point even when interpolating.
        if (!interpolate || n <= 1) {
            for (int j = 0; j < n; ++j) {
                const long dd = distSquared(P, seg[static_cast<std::size_t>(j)]);
                if (dd < best) {
                    best = dd;
                    answer = seg[static_cast<std::size_t>(j)];
                    *ax = xk.at(j);
                    *ay = yk.at(j);
                    found = point;
                }
            }
            continue;
        }
        for (int j = 0; j + 1 < n; ++j) {
            const PackedPoint A = seg[static_cast<std::size_t>(j)], B = seg[static_cast<std::size_t>(j + 1)];
            long dd;
            const auto clipped = [](PackedPoint q) {
                return std::abs(q.x()) >= pixelLimit || std::abs(q.y()) >= pixelLimit;
            };
            if (clipped(A) || clipped(B)) {
                double sx, sy;
                const double r = onLine(xk.at(j), yk.at(j), xk.at(j + 1), yk.at(j + 1), &sx, &sy);
                // Capped before the conversion, so that a huge distance still fits a 32-bit long.
                dd = r > 2147483647.0 ? 2147483647 : static_cast<long>(r);
            } else {
                // The dot product tells where the pointer projects: below 0 it is before A, above
                // len past B, otherwise beside the piece. For A (0, 0), B (10, 0) and P (4, 3),
                // dot is 40 and len 100, so the distance is cross squared over len, 900 / 100 = 9.
                // A zero len is caught first, which avoids dividing by it.
                const long dot = long(B.x() - A.x()) * (P.x() - A.x()) + long(B.y() - A.y()) * (P.y() - A.y());
                const long len = distSquared(A, B);
                if (dot < 0 || len == 0) dd = distSquared(P, A);
                else if (len < dot) dd = distSquared(P, B);
                else {
                    const double cross = double(B.y() - A.y()) * (P.x() - A.x()) - double(B.x() - A.x()) * (P.y() - A.y());
                    dd = static_cast<long>(cross * cross / static_cast<double>(len));
                }
            }
            if (dd < best) {
                best = dd;
                piece4[0] = xk.at(j), piece4[1] = yk.at(j), piece4[2] = xk.at(j + 1), piece4[3] = yk.at(j + 1);
                found = piece;
            }
        }
    }
    if (found == piece) {
        onLine(piece4[0], piece4[1], piece4[2], piece4[3], ax, ay);
        // The pixel is converted from the values found, so it matches them, and is clamped because
        // a PackedPoint holds 16 bits.
        return {scaleXValue(*ax, true), scaleYValue(*ay, true)};
    }
    // Without any point to choose, the caller gets the pointer's own values and pixel back.
    if (found == none) {
        *ax = ux;
        *ay = uy;
    }
    return answer;
}

// Needs just the trace's style and the two ends, no scale or curves. The clip region goes along
// with the drawing calls instead of being set on the driver beforehand.
void XYTrace::drawSample(DispDriver& d, PackedPoint a, PackedPoint z, Region* clip) const {
    const PackedPoint m((a.x() + z.x()) / 2, (a.y() + z.y()) / 2);
    if (lineType_ == 2) d.drawLineFromToColorIndexLineTypeRuleClipBy(m, m, colorIndex_, lineType_, ruleCopy, clip);
    else if (lineType_ != 0) d.drawLineFromToColorIndexLineTypeRuleClipBy(a, z, colorIndex_, lineType_, ruleCopy, clip);
    if (pointType_ != 5 && pointType_ != 6) PointField::displayPointAt(d, m, pointType_, colorIndex_, clip);
}

}  // namespace qel
