/*
 * Draws samples of trace markers and line types on two buttons that step to the next type when
 * pressed. Marker shapes are fixed lists of offsets indexed by point type; markerPoints scales
 * them and moves them to a centre, and displayPointAt strokes or fills the result. In both buttons
 * the type advances before the base class handles the press, so the new type is already set by
 * then.
 */
#include "editor/pointfield.h"

#include <algorithm>
#include <array>
#include <span>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(PointField, nullptr);
QEL_DEFINE_CLASS(LineField, nullptr);

namespace {

// A marker is one pen path whose points are joined in order. Shapes with separate strokes
// therefore go back over drawn parts: plus runs down its vertical, returns to the centre, then
// draws the horizontal.
struct Offset {
    int dx, dy;
};

// The marker of each point type as offsets from its centre at magnification 1, y down.
constexpr Offset dot[] = {{0, 0}, {0, 0}};
// A stroked outline has to repeat its first point to close, here {3, 0}.
constexpr Offset diamond[] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}, {3, 0}};
constexpr Offset square[] = {{3, 3}, {-3, 3}, {-3, -3}, {3, -3}, {3, 3}};
constexpr Offset cross[] = {{3, 3}, {-3, -3}, {0, 0}, {3, -3}, {-3, 3}};
constexpr Offset plus[] = {{0, 3}, {0, -3}, {0, 0}, {3, 0}, {-3, 0}};
// Each bar rises from the base line at y 4 and returns to it before the path moves 4 to the right:
// at x -8 it goes from 4 to 0 and back.
constexpr Offset bars[] = {{-16, 1}, {-16, 4}, {-12, 4}, {-12, 1}, {-12, 4}, {-8, 4}, {-8, 0}, {-8, 4}, {-4, 4},
                           {-4, -2}, {-4, 4}, {0, 4},   {0, -4},  {0, 4},   {4, 4},   {4, -2}, {4, 4},  {8, 4},
                           {8, 0},   {8, 4},  {12, 4},  {12, 1},  {12, 4},  {16, 4},  {16, 1}};
// Follows the tops of the same bars, but as an area to fill, so the first point is not repeated.
constexpr Offset filled[] = {{-16, 4}, {-16, 1}, {-12, 1}, {-8, 0}, {-4, -2}, {0, -4},
                             {4, -2},  {8, 0},   {12, 1},  {16, 1}, {16, 4}};
constexpr Offset triangle[] = {{3, 2}, {-3, 2}, {0, -3}, {3, 2}};
constexpr Offset hourglass[] = {{-3, 3}, {3, -3}, {-3, -3}, {3, 3}};
constexpr Offset star[] = {{3, 2}, {-3, 2}, {0, -3}, {3, 2}, {2, 0}, {0, 3}, {-3, -2}, {3, -2}, {0, 3}};
constexpr Offset octagon[] = {{2, 4}, {-2, 4}, {-4, 2}, {-4, -2}, {-2, -4}, {2, -4}, {4, -2}, {4, 2}, {2, 4}};
constexpr Offset arrow[] = {{0, 3}, {0, -3}, {3, 0}, {-3, 0}, {0, -3}};
constexpr Offset asterisk[] = {{3, 3}, {-3, -3}, {0, 0}, {-3, 3}, {3, -3}, {0, 0}, {-3, 0}, {3, 0}, {0, 0}, {0, 3}, {0, -3}};
constexpr Offset ibeam[] = {{0, 3}, {1, 3}, {-1, 3}, {0, 3}, {0, -3}, {-1, -3}, {1, -3}};
constexpr Offset wye[] = {{0, 3}, {0, 0}, {-3, -3}, {0, 0}, {3, -3}};
constexpr Offset ticked[] = {{2, 2},   {3, 3},   {2, 2},   {-2, 2}, {-3, 3}, {-2, 2}, {-2, -2},
                             {-3, -3}, {-2, -2}, {2, -2},  {3, -3}, {2, -2}, {2, 2}};
constexpr Offset bowtie[] = {{3, 3}, {-3, 3}, {0, 0}, {-2, 0}, {2, 0}, {0, 0}, {3, -3}, {-3, -3}};
constexpr Offset zigzag[] = {{3, 3}, {-3, 3}, {3, -3}, {-3, -3}, {3, 3}};

// The position in this table is the point type, so reordering entries changes the mark a given
// type draws. The size ties it to lastPointType: 18 shapes for types 0 to 17.
constexpr std::array<std::span<const Offset>, PointField::lastPointType + 1> shapes = {
    dot,   diamond, square,   cross,     plus,  bars,     filled, triangle, hourglass,
    star,  octagon, arrow,    asterisk,  ibeam, wye,      ticked, bowtie,   zigzag};

// Has to match the position of filled in the table above.
constexpr int filledType = 6;

}  // namespace

// PointField

PointField* PointField::pointType(std::int16_t t) {
    pointType_ = t;
    return this;
}

Button* PointField::selectEdit() {
    pointType_ = pointType_ >= lastPointType ? 0 : static_cast<std::int16_t>(pointType_ + 1);
    return super::selectEdit();
}

PackedPoint PointField::defaultExtent() {
    const double m = currentDispDriver ? currentDispDriver->magnification() : 1;
    return {static_cast<int>(20 * m), defaultHeight()};
}

int PointField::defaultHeight() {
    const double m = currentDispDriver ? currentDispDriver->magnification() : 1;
    return static_cast<int>(9 * m);
}

std::vector<PackedPoint> PointField::markerPoints(PackedPoint c, int type, double m) {
    // The range is checked before indexing, since pointType stores whatever number it is given.
    const std::span<const Offset> shape = type >= 0 && type <= lastPointType ? shapes[std::size_t(type)] : dot;
    std::vector<PackedPoint> points;
    points.reserve(shape.size());
    // The cast cuts towards zero, which keeps shapes symmetric: at magnification 1.5, offsets 3
    // and -3 become 4 and -4.
    for (const Offset& o : shape)
        points.emplace_back(c.x() + static_cast<int>(o.dx * m), c.y() + static_cast<int>(o.dy * m));
    return points;
}

void PointField::displayPointAt(DispDriver& d, PackedPoint c, int type, ColorIndex colour) {
    const std::vector<PackedPoint> points = markerPoints(c, type, d.magnification());
    const int n = static_cast<int>(points.size());
    if (type == filledType)
        d.fillTraceCountColorIndexRule(points.data(), n, colour, ruleCopy);
    else
        d.drawTraceCountColorIndexLineTypeRule(points.data(), n, colour, 1, ruleCopy);
}

void PointField::displayPointAt(DispDriver& d, PackedPoint c, int type, ColorIndex colour, Region* clip) {
    d.setClipRegion(clip);
    displayPointAt(d, c, type, colour);
}

void PointField::displayView(DispDriver& d, Region* region) {
    const PackedPoint o = origin(), e = extent();
    displayPointAt(d, {o.x() + e.x() / 2, o.y() + e.y() / 2}, pointType_, foregroundColorIndex(), region);
    super::displayView(d, region);
}

// LineField

LineField* LineField::lineType(std::int16_t t) {
    lineType_ = t;
    return this;
}

LineField* LineField::numLines(int n) {
    // For example, 12 becomes 9 and 0 becomes 1.
    numLines_ = static_cast<std::int16_t>(std::clamp<int>(n, 1, maxLineTypes));
    return this;
}

Button* LineField::selectEdit() {
    // Line types start at 1, not 0. With numLines 4, type 4 is followed by 1, as is a type set
    // above the limit.
    lineType_ = lineType_ >= numLines_ ? 1 : static_cast<std::int16_t>(lineType_ + 1);
    return super::selectEdit();
}

void LineField::displayView(DispDriver& d, Region* region) {
    super::displayView(d, region);
    const PackedPoint o = origin(), e = extent();
    // The sample runs through the middle with 5 units free at each end: a 20 by 7 field at the
    // origin gets a line from x 5 to 15 at y 3.
    const int y = o.y() + e.y() / 2;
    d.drawLineFromToColorIndexLineTypeRuleClipBy({o.x() + 5, y}, {o.x() + e.x() - 5, y}, foregroundColorIndex(),
                                                 lineType_, ruleCopy, region);
}

}  // namespace qel
