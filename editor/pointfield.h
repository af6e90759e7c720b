#pragma once

// Two buttons of a trace's settings: the point field shows a point (marker) type and the
// line field a line type, each moving on to the next type when pressed. The marker
// shapes are the point field's, so that a graph's traces draw the same marks.

#include <cstdint>
#include <vector>

#include "toolkit/button.h"

namespace qel {

class PointField : public Button {
    QEL_CLASS(PointField, Button)
public:
    static constexpr std::int16_t lastPointType = 17;

    std::int16_t pointType() const { return pointType_; }
    PointField* pointType(std::int16_t t);
    // The next type, after the last the first, then the button's own press.
    Button* selectEdit() override;
    PackedPoint defaultExtent() override;
    // The height a point field asks for, which rows of samples leave for its marks.
    static int defaultHeight();
    void displayView(DispDriver& d, Region* region) override;

    // The marker of a type centred on c, scaled by m (each offset cut to a whole number);
    // a type without a shape is a single dot.
    static std::vector<PackedPoint> markerPoints(PackedPoint c, int type, double m);
    // Draws it with the driver's magnification: filled for the one filled shape, else as
    // one joined line.
    static void displayPointAt(DispDriver& d, PackedPoint c, int type, ColorIndex colour);
    static void displayPointAt(DispDriver& d, PackedPoint c, int type, ColorIndex colour, Region* clip);

private:
    std::int16_t pointType_ = 0;
};

class LineField : public Button {
    QEL_CLASS(LineField, Button)
public:
    static constexpr std::int16_t maxLineTypes = 9;

    std::int16_t lineType() const { return lineType_; }
    LineField* lineType(std::int16_t t);
    std::int16_t numLines() const { return numLines_; }
    // Kept between 1 and the most line types.
    LineField* numLines(int n);
    // The next type, after the last of numLines the first, then the button's own press.
    Button* selectEdit() override;
    PackedPoint defaultExtent() override { return {20, 7}; }
    void displayView(DispDriver& d, Region* region) override;

private:
    std::int16_t lineType_ = 1;
    std::int16_t numLines_ = maxLineTypes;
};

}  // namespace qel
