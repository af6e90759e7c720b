#pragma once

// A real number shown as the direction of a pointer on a round face with a circular
// scale, turned by dragging around the centre or by typing into the read-out below.
// Value, limits, snapping and the dependent's notices are the slider's; the face,
// the scale and the mouse are the knob's own. The scale spans about 300 degrees with
// its gap at the bottom (horizontal) or at the left (vertical); values grow clockwise
// for ordered limits.

#include "editor/realslider.h"

namespace qel {

class RealKnob : public RealSlider {
    QEL_CLASS(RealKnob, RealSlider)
public:
    Object* initialize() override;

    using RealSlider::doSliderTics;
    RealSlider* doSliderTics(bool flag) override;
    RealSlider* makeVertical() override;
    RealSlider* makeHorizontal() override;

    // ---- Value and angle (radians, counter-clockwise from the x axis, y up)
    double fractionFromValue(double v) const;
    double radianPosFromValue(double v) const { return fractionFromValue(v) * sweep_ + start_; }
    double valueFromRadianPos(double a) const;
    double startAngle() const { return start_; }
    double sweep() const { return sweep_; }

    // ---- Geometry and drawing
    void organizeContents() override;
    PackedPoint center() const { return center_; }
    int radius() const { return radius_; }
    int ringWidth() const { return ringWidth_; }
    // The end of the pointer last drawn, relative to the origin.
    PackedPoint pointerEnd() const { return pointerEnd_; }
    void displayView(DispDriver& d, Region* clip) override;
    void drawTheKnobFace(DispDriver& d, Region* clip);
    void drawTheKnobLine(DispDriver& d, Region* clip);
    void eraseThePrevKnobLine(DispDriver& d, Region* clip);
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    PackedPoint defaultExtent() override;

    // ---- Mouse
    bool pressTakesHandle() const override;
    bool isInHotArea() const override;
    void updateSliderPosition() override;

protected:
    // Only the limit set reaches the read-out, in the place its order gives it.
    void readOutLimitSet(bool lower) override;

private:
    PackedPoint center_;
    PackedPoint pointerEnd_;
    bool pointerDrawn_ = false;
    int radius_ = 0;
    int ringWidth_ = 0;
    double start_ = 0;
    double sweep_ = 0;
};

}  // namespace qel
