#pragma once

// A drawable chain of points: the connection lines of the work area. Where a
// horizontal segment meets a vertical one the corner is cut by a short diagonal; a
// thick line is drawn twice, one pixel apart. Also the distance functions used for hit
// tests of lines.

#include <cstdint>

#include "toolkit/dispobject.h"
#include "toolkit/drawingtypes.h"

namespace qel {

// Squared distance in 32-bit arithmetic; a difference of 32767 or more counts as 32767.
std::int32_t pointDistSquared(PackedPoint a, PackedPoint b);
// Distance from p to the segment a-b, truncated toward zero.
std::int32_t pointToSegmentDist(PackedPoint a, PackedPoint b, PackedPoint p);

class View;

class PolyLine : public DispObject {
    QEL_CLASS(PolyLine, DispObject)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Points. A point that continues the last segment in a straight line replaces its
    // end instead of adding a vertex.
    PolyLine* addPoint(PackedPoint p);
    PolyLine* atInsertPoint(int i, PackedPoint p);
    // Replaces point i; nothing for an index outside the list.
    PolyLine* atPutPoint(int i, PackedPoint p);
    PolyLine* capacity(int n);
    int capacity() const { return capacity_; }
    PolyLine* startPt(PackedPoint p);
    PackedPoint startPt() const;
    PolyLine* endPt(PackedPoint p);
    PackedPoint endPt() const;
    int numPoints() const { return numPoints_; }
    const PackedPoint* pointList() const { return points_; }
    PolyLine* reset();
    PolyLine* reverseDirection();
    Rectangle* moveBy(PackedPoint d) override;
    PolyLine* resetBounds();

    PolyLine* colorIndex(ColorIndex c);
    ColorIndex colorIndex() const { return color_; }
    PolyLine* backgroundColorIndex(ColorIndex c);
    ColorIndex backgroundColorIndex() const { return background_; }
    PolyLine* lineType(int t);
    int lineType() const { return lineType_; }
    PolyLine* thickLine(bool flag);
    bool thickLine() const { return thick_; }

    // Drawing.
    void displayOffsetColorIndexRuleOn(PackedPoint d, ColorIndex c, std::uint8_t rule, DispDriver* driver);
    PolyLine* displayAt(PackedPoint p);
    DispObject* displayAtSizeRuleClipByOn(PackedPoint o, PackedPoint s, std::uint8_t rule, Region* clip,
                                          DispDriver* driver) override;

    // Hit testing and ordering.
    std::int32_t distanceFrom(PackedPoint p) const;
    std::int32_t length2() const;
    int compareLength(const PolyLine* l) const;
    int compare(Object* other) override;
    int compareYPosition(const PolyLine* l) const;

    // Highlighting in the detail view v: an exclusive-or double of the line and boxes
    // on its ends. One line at a time is highlighted.
    PolyLine* highlight(View* v);
    PolyLine* unHighlight(View* v);
    static bool anyHighlighted();
    void setRealClipRegion(View* v);

    // An 11 by 11 box in the line's background colour travels from its first point to
    // its last, segment by segment at the torpedo rate, clipped by clip (nil: the
    // driver's); the data-flow display shows values moving this way. Returns when the
    // box has arrived, leaving nothing drawn.
    PolyLine* animateClipBy(Region* clip);
    // Speed of the box that travels along a line, 1 to 10.
    static void torpedoRate(int n);
    static int torpedoRate();

private:
    void grow(int n);

    ColorIndex color_ = 0;
    ColorIndex background_ = 0;
    std::int16_t lineType_ = lineSolid;
    std::int16_t numPoints_ = 0;
    std::int16_t capacity_ = 0;
    PackedPoint* points_ = nullptr;
    bool thick_ = false;
    bool coolEndPoints_ = false;
};

}  // namespace qel
