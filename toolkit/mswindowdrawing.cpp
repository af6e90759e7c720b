// MSWindow: the device colours and the primitives: clipping, lines, traces, polygons,
// arcs, rectangles, and moving the window's contents.

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/colortable.h"
#include "toolkit/devicecontext.h"
#include "toolkit/mswindow.h"
#include "toolkit/region.h"
#include "toolkit/straightlines.h"

namespace qel {

namespace {

// The dashes of the cosmetic pens, in pixels on and off.
QList<qreal> dashPattern(int lineType) {
    // Qt counts dash lengths in pen widths, so the numbers are pixels only for pens of width 0 or
    // 1; a dotted arc of width 2 gets dashes and gaps of 6.
    switch (lineType) {
    case lineDotted: return {3, 3};
    case lineDashDot: return {9, 6, 3, 6};
    case lineDashDotDot: return {9, 3, 3, 3, 3, 3};
    case lineAlternate: return {1, 1};
    case lineDashed:
    case lineDashed2:
    case lineDashed3: return {18, 6};
    // An empty pattern makes setDashPattern do nothing, so a line type not listed here is drawn
    // solid.
    default: return {};
    }
}

// linePoints counts as solid because its marks are separate segments one pixel long, which a dash
// pattern could swallow.
bool isSolid(int lineType) { return lineType == lineSolid || lineType == linePoints; }

// Expects red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the result is opaque whatever
// the top byte held.
QColor rgb(std::uint32_t c) { return QColor::fromRgb(static_cast<QRgb>(c | 0xFF000000u)); }

// Ends are left open, as the window system's lines leave their last pixel.
QPen linePen(int lineType, QColor color, int width) {
    QPen pen(color);
    pen.setWidth(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (!isSolid(lineType)) pen.setDashPattern(dashPattern(lineType));
    return pen;
}

QPoint qpoint(PackedPoint p) { return {p.x(), p.y()}; }

// Exclusive-or while it lives, plain drawing after.
class RuleScope {
public:
    // XOR puts the picture back when the same shape is drawn twice: 0xFFFFFF over 0x123456 gives
    // 0xEDCBA9, then 0x123456 again. Pens and brushes used in the scope must take their colour
    // from colorFor with the same rule.
    RuleScope(QPainter& p, std::uint8_t rule) : painter_(p) {
        if (isXorRule(rule)) painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    }
    // Plain mode is set outright, not the mode found at the start, so scopes on one painter must
    // not be nested: the inner one would end the XOR of the outer.
    ~RuleScope() { painter_.setCompositionMode(QPainter::CompositionMode_SourceOver); }
    RuleScope(const RuleScope&) = delete;
    RuleScope& operator=(const RuleScope&) = delete;

private:
    QPainter& painter_;
};

// The area the points span becomes damage where the device keeps it (a window); an
// image or a page keeps none, so the points are not read again.
void damagedOver(DeviceContext& dc, const PackedPoint* points, std::size_t count) {
    // The count is tested before points[0] is read.
    if (!dc.window() || count == 0) return;
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (std::size_t i = 1; i < count; ++i) {
        const int x = points[i].x(), y = points[i].y();
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // A QRect made from two corners contains both, so the points (2,5) and (7,5) damage an area 6
    // wide and 1 high.
    dc.damaged({QPoint(left, top), QPoint(right, bottom)});
}

}  // namespace

// Colours.

void MSWindow::updateHwColorTable() {
    ColorTable* t = colorTable_;
    if (!t) return;
    // Entries sit at the colour's own index, so the table must reach the size of the colour table
    // before the loop writes; it is never shrunk here.
    if (static_cast<int>(hwColorTable_->size()) < t->size()) hwColorTable_->resize(t->size());
    // Both lists are chained by index through next(), and a negative index ends the chain.
    for (int list : {ColorTable::installedList, ColorTable::pendingList})
        for (ColorIndex i = t->colorList(list); i >= 0; i = t->colorAt(i)->next()) {
            std::uint8_t r = 0, g = 0, b = 0;
            // A colour that cannot be mapped keeps the entry it had.
            if (!mapColorIndexToRGB(i, &r, &g, &b)) continue;
            // The XOR value is white except for 0x808080, which stands for itself: on a pixel of
            // that same grey, white would give 0x7F7F7F, hardly a change, while 0x808080 gives
            // black.
            const std::uint32_t c = (r << 16) | (g << 8) | b;
            (*hwColorTable_)[i] = {c, c == 0x808080 ? 0x808080u : 0xFFFFFFu};
        }
    if (t->repaintNeeded() && windowHandle_) recordDamagedOriginSize(PackedPoint(), extent());
}

// Returns 0xRRGGBB, or -1 for an index outside the table, which no stored colour can equal since
// those use 24 bits.
std::int32_t MSWindow::colorRefAtIndex(ColorIndex i) const {
    if (i < 0 || i >= numHWColors()) return -1;
    return static_cast<std::int32_t>((*hwColorTable_)[i].color);
}

std::uint32_t MSWindow::colorFor(ColorIndex c, std::uint8_t rule) const {
    // An unknown index gives 0: black when copying, and no change at all under XOR.
    if (c < 0 || c >= numHWColors()) return 0;
    const HwColor& hw = (*hwColorTable_)[c];
    return isXorRule(rule) ? hw.xorColor : hw.color;
}

// Clipping: nil draws on the whole device, so a clip left by an earlier drawing cannot
// hide what comes next; a region without rectangles lets nothing be drawn.
void MSWindow::setClipRegion(Region* region) {
    if (!deviceContext_) return;
    if (!region) {
        deviceContext_->painter().setClipping(false);
        return;
    }
    // The rectangles are united into one clip in the painter's logical coordinates, so they are
    // read with the window origin in force at this call.
    QRegion clip;
    for (int i = 0; i < region->size(); ++i) {
        const RegionRect& r = region->rectList()[i];
        clip += QRect(r.x, r.y, r.width, r.height);
    }
    QPainter& painter = deviceContext_->painter();
    // An empty region must clip everything even after clipping was switched off.
    painter.setClipping(true);
    painter.setClipRegion(clip);
}

void MSWindow::setWindowOrigin(PackedPoint p) {
    if (!deviceContext_) return;
    QPainter& painter = deviceContext_->painter();
    const QRect window = painter.window();
    // Width and height are passed back unchanged so that only the origin moves and nothing is
    // scaled: after an origin of (100,50), the logical point (100,50) falls on the viewport's
    // upper left corner.
    painter.setWindow(p.x(), p.y(), window.width(), window.height());
}

// Lines and traces.

// Thin dashes stay one device pixel wide off the screen.
int MSWindow::lineWidth(int lineType) const { return isPlotter_ || (!isSolid(lineType) && !windowHandle_) ? 0 : 1; }

// Single lines and traces both end here. Fewer than two points span no segment and draw nothing,
// which is why callers turn a lone point into a segment.
void MSWindow::drawPolyline(const std::vector<PackedPoint>& points, ColorIndex c, int lineType, std::uint8_t rule) {
    if (!deviceContext_ || points.size() < 2) return;
    std::vector<QPoint> line(points.size());
    std::transform(points.begin(), points.end(), line.begin(), qpoint);
    QPainter& painter = deviceContext_->painter();
    RuleScope scope(painter, rule);
    painter.setPen(linePen(lineType, rgb(colorFor(c, rule)), lineWidth(lineType)));
    painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    damagedOver(*deviceContext_, points.data(), points.size());
}

void MSWindow::drawLineFromToColorIndexLineTypeRule(PackedPoint p1, PackedPoint p2, ColorIndex c, int lineType,
                                                    std::uint8_t rule) {
    if (!lineTypeDraws(lineType)) return;
    // Since a line leaves out its last pixel, a step of one down marks exactly the pixel it starts
    // from: the point (4,7) is drawn as the line from (4,7) to (4,8).
    const PackedPoint below(0, 1);
    // In this line type only p1 is marked; p2 is not used.
    if (lineType == linePoints)
        drawPolyline({p1, p1 + below}, c, lineType, rule);
    else if (windowHandle_)
        drawPolyline({p1, p2, p2 + below}, c, lineType, rule);  // the end pixel too
    else
        drawPolyline({p1, p2}, c, lineType, rule);
}

// Splits a trace into runs that share their joining point, so no segment is lost between them.
// With traceChunkPoints at 4, ten points give runs starting at 0, 3 and 6, each of 4 points. A
// count below 2 gives no runs.
std::vector<MSWindow::TraceChunk> MSWindow::traceChunks(int count) {
    std::vector<TraceChunk> chunks;
    for (int first = 0; count - first > 1;) {
        const int n = std::min(traceChunkPoints, count - first);
        chunks.push_back({first, n});
        // Stepping by n - 1 makes the last point of this run the first of the next. It needs
        // traceChunkPoints to be at least 2, or the loop would not advance.
        first += n - 1;
    }
    return chunks;
}

void MSWindow::drawTraceCountColorIndexLineTypeRule(const PackedPoint* points, int count, ColorIndex c,
                                                    int lineType, std::uint8_t rule) {
    if (!lineTypeDraws(lineType) || count < 1) return;
    const PackedPoint below(0, 1);
    if (lineType == linePoints) {
        for (int i = 0; i < count; ++i) drawPolyline({points[i], points[i] + below}, c, lineType, rule);
        return;
    }
    const std::vector<TraceChunk> chunks = traceChunks(count);
    for (const TraceChunk& chunk : chunks) {
        std::vector<PackedPoint> line(points + chunk.first, points + chunk.first + chunk.count);
        // The address comparison finds the last run, which works because the loop holds references
        // into the vector. Inner runs get no end pixel: the next run starts on it, and under XOR
        // drawing it twice would erase it.
        if (windowHandle_ && &chunk == &chunks.back()) line.push_back(line.back() + below);
        drawPolyline(line, c, lineType, rule);
    }
}

void MSWindow::drawLinesCountColorIndexLineTypeRule(const PackedPoint* ends, int count, ColorIndex c, int lineType,
                                                    std::uint8_t rule) {
    if (!deviceContext_ || !lineTypeDraws(lineType) || count < 2) return;
    if (lineType == linePoints) return DispDriver::drawLinesCountColorIndexLineTypeRule(ends, count, c, lineType, rule);
    // The points are taken in pairs and an odd one at the end is ignored: a count of 5 draws two
    // lines, and the damage below covers only their four ends.
    const int n = count / 2;
    QPainter& painter = deviceContext_->painter();
    RuleScope scope(painter, rule);
    painter.setPen(linePen(lineType, rgb(colorFor(c, rule)), lineWidth(lineType)));
    // Lines straight down or across go into the image's pixels where they can; the rest
    // the painter draws. One colour copied: the order does not change the picture.
    StraightLines straight(painter);
    std::vector<QLine> slanted;
    for (int i = 0; i < n; ++i) {
        const PackedPoint a = ends[2 * i], b = ends[2 * i + 1];
        if (!straight.fill(a, b)) slanted.emplace_back(a.x(), a.y(), b.x(), b.y());
    }
    if (!slanted.empty()) painter.drawLines(slanted.data(), static_cast<int>(slanted.size()));
    damagedOver(*deviceContext_, ends, static_cast<std::size_t>(2 * n));
}

void MSWindow::fillTraceCountColorIndexRule(const PackedPoint* points, int count, ColorIndex c, std::uint8_t) {
    if (!deviceContext_ || count < 1) return;
    std::vector<QPoint> polygon(count);
    std::transform(points, points + count, polygon.begin(), qpoint);
    QPainter& painter = deviceContext_->painter();
    // The rule argument is not used: the polygon is always copied, so the plain colour is asked
    // for.
    const QColor color = rgb(colorFor(c, ruleCopy));
    QPen pen(color);
    pen.setWidth(isPlotter_ ? 0 : 1);
    // The outline has the colour of the filling, so the pixels along the edge belong to the shape.
    painter.setPen(pen);
    painter.setBrush(color);
    // Qt closes the polygon from the last point to the first. With the odd-even rule, parts the
    // trace encloses twice stay unfilled.
    painter.drawPolygon(polygon.data(), count, Qt::OddEvenFill);
    // The painter is shared by later drawings, and a brush left set would fill shapes meant to be
    // outlined.
    painter.setBrush(Qt::NoBrush);
    damagedOver(*deviceContext_, points, static_cast<std::size_t>(count));
}

// Arcs and pies: counter-clockwise from the start point's direction to the end point's.
namespace {

// An arc as Qt takes it: the box around the full circle, and angles counted counter-clockwise from
// three o'clock.
struct ArcGeometry {
    QRect box;
    int start16, span16;  // sixteenths of a degree
};

// Takes radians. The ends are first cut to whole pixels and the angles measured back from those
// pixels, so the arc runs between the directions of real pixels. Radius 100 around (0,0), start 0
// and sweep pi/2 give the ends (100,0) and (0,-100), hence start16 0 and span16 1440.
ArcGeometry arcGeometry(PackedPoint c, int r, double start, double sweep) {
    // A negative sweep is turned round to start at its other end: start pi/2 with sweep -pi/2
    // becomes start 0 with sweep pi/2.
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    const auto pointAt = [&](double a) {
        return QPoint(static_cast<int>(c.x() + r * std::cos(a)), static_cast<int>(c.y() - r * std::sin(a)));
    };
    const QPoint from = pointAt(start), to = pointAt(start + sweep);
    const auto degrees = [&](QPoint p) { return std::atan2(c.y() - p.y(), p.x() - c.x()) * 180 / std::numbers::pi; };
    const double a = degrees(from);
    // The difference of two atan2 results is at least -360, so adding 720 keeps fmod's argument
    // positive: from 170 to -170 degrees gives 380, and so a span of 20.
    double span = std::fmod(degrees(to) - a + 720, 360);
    // Ends on the same pixel mean the whole circle, 5760 sixteenths, even when the sweep was
    // merely too short to leave that pixel.
    if (from == to) span = 360;
    return {QRect(c.x() - r, c.y() - r, 2 * r, 2 * r), static_cast<int>(std::lround(a * 16)),
            static_cast<int>(std::lround(span * 16))};
}

}  // namespace

void MSWindow::drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int radius, double start,
                                                                  double sweep, ColorIndex c, int lineType,
                                                                  std::uint8_t rule, int width) {
    if (!lineTypeDraws(lineType) || !deviceContext_) return;
    const ArcGeometry arc = arcGeometry(centre, radius, start, sweep);
    QPainter& painter = deviceContext_->painter();
    RuleScope scope(painter, rule);
    painter.setPen(linePen(lineType, rgb(colorFor(c, rule)), width));
    painter.drawArc(arc.box, arc.start16, arc.span16);
    // The pen straddles the circle, so part of its width falls outside the box. The whole circle
    // is damaged, however short the arc.
    deviceContext_->damaged(arc.box.adjusted(-width, -width, width, width));
}

void MSWindow::fillArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int radius, double start,
                                                                  double sweep, ColorIndex c, int lineType,
                                                                  std::uint8_t rule, int) {
    if (!lineTypeDraws(lineType) || !deviceContext_) return;
    const ArcGeometry arc = arcGeometry(centre, radius, start, sweep);
    QPainter& painter = deviceContext_->painter();
    RuleScope scope(painter, rule);
    // Otherwise the pen of an earlier drawing would outline the pie.
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(colorFor(c, rule)));
    painter.drawPie(arc.box, arc.start16, arc.span16);
    painter.setBrush(Qt::NoBrush);
    deviceContext_->damaged(arc.box);
}

void MSWindow::fillColorIndexAtSizeRule(ColorIndex c, PackedPoint o, PackedPoint s, std::uint8_t rule) {
    if (!deviceContext_ || s.x() <= 0 || s.y() <= 0) return;
    QPainter& painter = deviceContext_->painter();
    RuleScope scope(painter, rule);
    const QRect area(o.x(), o.y(), s.x(), s.y());
    painter.fillRect(area, rgb(colorFor(c, rule)));
    deviceContext_->damaged(area);
}

View* MSWindow::flush() {
    if (deviceContext_) deviceContext_->flush();
    return this;
}

// The area moves within itself; the strips it uncovers are the caller's to draw. Parts
// whose source lies outside the window are drawn again at once.
void MSWindow::copyImageAtSizeToRule(PackedPoint o, PackedPoint s, PackedPoint dest, std::uint8_t) {
    if (!deviceContext_) return;
    // Only a device that is a QImage can have its pixels read back; on others the move does
    // nothing.
    auto* image = dynamic_cast<QImage*>(deviceContext_->device());
    if (!image || s.x() <= 0 || s.y() <= 0) return;
    const QRect area(o.x(), o.y(), s.x(), s.y());
    const QPoint d(dest.x() - o.x(), dest.y() - o.y());
    const QRect client = image->rect();
    const QRect source = area & client;
    // The pixels are copied out first because source and destination usually overlap.
    const QImage moving = image->copy(source);
    QPainter& painter = deviceContext_->painter();
    // The clip and composition mode set for the move must not reach later drawings; restore brings
    // back the previous ones.
    painter.save();
    painter.setClipRect(area);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(source.topLeft() + d, moving);
    painter.restore();
    deviceContext_->damaged(area);
    if (!windowHandle_) return;
    // Starts with all of the area that received no pixels, then takes away the strips left to the
    // caller. With a window 100 high, an area of rows 0 to 119 and a move up by 10, rows 90 to 119
    // receive nothing, the caller's strip is 110 to 119, and of the rest rows 90 to 99 are visible
    // and redrawn.
    QRegion left = QRegion(area) - QRegion(source.translated(d) & area);
    if (d.x() < 0) left -= QRect(area.right() + 1 + d.x(), area.top(), -d.x(), area.height());
    if (d.x() > 0) left -= QRect(area.left(), area.top(), d.x(), area.height());
    if (d.y() < 0) left -= QRect(area.left(), area.bottom() + 1 + d.y(), area.width(), -d.y());
    if (d.y() > 0) left -= QRect(area.left(), area.top(), area.width(), d.y());
    for (const QRect& r : left & client) displayAtSize({r.x(), r.y()}, {r.width(), r.height()});
}

}  // namespace qel
