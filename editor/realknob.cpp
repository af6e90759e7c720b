/*
 * Shows a slider's value as a pointer on a round face and turns drags back into values.
 * organizeContents derives centre, radius, ring width, start angle and sweep from the extent, the
 * limits and the orientation; drawing, hit tests and dragging all read these, so the layout has to
 * come before them. fractionFromValue and valueFromRadianPos convert in opposite directions and
 * must stay in step with each other and with the start and sweep.
 */
#include "editor/realknob.h"

#include <algorithm>
#include <cmath>

#include "editor/cxfield.h"
#include "editor/spinfield.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/ticmarks.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(RealKnob, nullptr);

namespace {

constexpr int realknobSolid = 1;

}  // namespace

Object* RealKnob::initialize() {
    super::initialize();
    // The scale, not the end labels, carries the numbers around the face.
    tics_->labelMaxMin(false)->drawTicMarks(true)->drawTicLabels(true);
    minText_->rightJustify();
    makeHorizontal();
    return this;
}

RealSlider* RealKnob::doSliderTics(bool flag) {
    tics_->drawTicMarks(flag)->drawTicLabels(flag);
    repaint();
    return this;
}

// Only the flag and the label's side change here; the angles follow when organizeContents next
// runs.
RealSlider* RealKnob::makeVertical() {
    vertical_ = true;
    maxText_->rightJustify();
    return this;
}

RealSlider* RealKnob::makeHorizontal() {
    vertical_ = false;
    maxText_->leftJustify();
    return this;
}

// Hands the read-out its limits in ascending order. With a lower limit of 10 and an upper limit of
// 0, the 10 is set as the read-out's upper limit and the 0 as its lower.
void RealKnob::readOutLimitSet(bool lower) {
    const double lo = lowerLimit(), hi = upperLimit();
    if (lower)
        hi > lo ? digital_->lowerLimit(lo) : digital_->upperLimit(lo);
    else
        lo >= hi ? digital_->lowerLimit(hi) : digital_->upperLimit(hi);
}

// ---- Value and angle

double RealKnob::fractionFromValue(double v) const {
    // The fraction is measured from the smaller limit, whichever one that is: for limits 10 and 0
    // a value of 2.5 gives 0.25. Equal limits give 0 rather than a division by zero, and so does a
    // logarithmic value of 0 or less, which has no logarithm. On a logarithmic scale from 1 to
    // 1000, 10 lies at one third.
    const double lo = lowerLimit(), hi = upperLimit();
    if (hi == lo) return 0;
    double f = 0;
    if (logarithmic_) {
        if (v <= 0) return 0;
        f = hi > lo ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo))
                    : (std::log10(v) - std::log10(hi)) / (std::log10(lo) - std::log10(hi));
    } else {
        f = hi > lo ? (v - lo) / (hi - lo) : (v - hi) / (lo - hi);
    }
    return std::clamp(f, 0.0, 1.0);
}

// Not clamped: an angle in the gap gives a value beyond a limit.
double RealKnob::valueFromRadianPos(double a) const {
    const double lo = lowerLimit(), hi = upperLimit();
    // Limits 0 and 100 on a horizontal knob put 1.57 at (1.57 - 4.19) / -5.24 = 0.5, thus 50.
    // Before the first layout the sweep is 0, and the smaller limit results.
    const double f = sweep_ != 0 ? (a - start_) / sweep_ : 0;
    if (logarithmic_) {
        const double min = std::log10(std::min(lo, hi)), max = std::log10(std::max(lo, hi));
        return std::pow(10.0, min + (max - min) * f);
    }
    return hi > lo ? lo + f * (hi - lo) : hi + f * (lo - hi);
}

// ---- Geometry

void RealKnob::organizeContents() {
    if (!minText_ || !currentDispDriver) return;
    auto* whole = dynamic_cast<Container*>(model());
    tics_->doIntTics(whole && whole->isLongInt());
    tics_->doLogTicMarks(logarithmic_);
    const double lo = lowerLimit(), hi = upperLimit();
    tics_->setLowerLimit(lo)->setUpperLimit(hi);
    const PackedPoint o = origin(), e = extent();
    if (e.x() <= 0 || e.y() <= 0) return;
    const int bottom = o.y() + e.y() - 1;
    const PackedPoint rd = digital_->defaultExtent();
    const PackedPoint maxExt = maxText_->defaultExtent(), minExt = minText_->defaultExtent();
    const int th = currentDispDriver->heightOf(font_);
    digital_->outsideExtent({e.x(), rd.y()});
    digital_->outsideOrigin({o.x(), bottom - rd.y()});
    // The read-out takes the bottom strip over the full width, and the face is centred in the
    // height left above it.
    const int h = bottom - readOutHeight() - o.y();
    const int width = e.x() - 1;
    center_ = PackedPoint(width / 2, h / 2);
    // The face fits the shorter side, less a label's height and a margin. With r0 = 90 and labels
    // 16 high, k is 60, the ring 12 wide and radius_ 54: radius_ is the middle of the ring, which
    // covers 48 to 60.
    const int r0 = h > width ? width / 2 : h / 2;
    const int k = r0 - maxExt.y() - 14;
    ringWidth_ = k / 5;
    radius_ = k - ringWidth_ / 2;
    // The smaller limit sits at the start: the lower limit is always lower left
    // (horizontal) or upper left (vertical).
    if (!vertical_)
        hi > lo ? (start_ = 4.19, sweep_ = -5.24) : (start_ = -1.05, sweep_ = 5.24);
    else
        hi < lo ? (start_ = -2.62, sweep_ = 5.24) : (start_ = 2.618, sweep_ = -5.24);
    const int labelRadius = radius_ + ringWidth_ / 2 + 12;
    const PackedPoint c = o + center_;
    const PackedPoint pMin = TicMarks::lineEndFromRadianPos(radianPosFromValue(lo), c, labelRadius);
    const PackedPoint pMax = TicMarks::lineEndFromRadianPos(radianPosFromValue(hi), c, labelRadius);
    int w = std::max(minExt.x(), maxExt.x());
    // Narrows both labels when the minimum's would stick out on the left: with 30 pixels free and
    // a label 40 wide, w becomes 30.
    if (pMin.x() - w < o.x()) w = pMin.x() - o.x();
    minText_->outsideExtent({w, minExt.y()});
    minText_->outsideOrigin(vertical_ ? PackedPoint(pMin.x() - w, pMin.y() - th + 2) : PackedPoint(pMin.x() - w, pMin.y() + 2));
    maxText_->outsideExtent(minText_->outsideExtent());
    maxText_->outsideOrigin(vertical_ ? PackedPoint(pMax.x() - w, pMax.y() - 2) : PackedPoint(pMax.x(), pMax.y() + 2));
    // Kept relative to the origin, as the drawing and erasing code adds the origin back.
    pointerEnd_ = TicMarks::lineEndFromRadianPos(radianPosFromValue(realValue()), c, radius_ - ringWidth_) - o;
}

PackedPoint RealKnob::defaultExtent() {
    const int th = currentDispDriver ? currentDispDriver->heightOf(font_) : 0;
    return View3d::defaultExtent() + PackedPoint(8 * th, 9 * th);
}

// ---- Drawing

void RealKnob::displayView(DispDriver& d, Region* clip) {
    // The erase paints the former pointer in the background colour, so it has to come before the
    // new pointer, which it would otherwise cut wherever the two meet.
    drawTheKnobFace(d, clip);
    eraseThePrevKnobLine(d, clip);
    drawTheKnobLine(d, clip);
    // The side labels of a narrow knob would be cut at its edge: "-0.6" read as "0.6".
    tics_->labelBounds(origin(), extent());
    tics_->drawCircularTicMarks(d, start_, sweep_, origin() + center_, ringWidth_ / 2 + radius_, foreground_, clip);
}

// A ring lit on its upper left half and shaded on its lower right, with a thin circle inside.
void RealKnob::drawTheKnobFace(DispDriver& d, Region* clip) {
    d.setClipRegion(clip);
    const PackedPoint c = origin() + center_;
    // Each half sweeps 3.15, slightly more than half a turn, so that the two arcs overlap at the
    // joints and leave no gap.
    d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(c, radius_, 1.05, 3.15, highlightColorIndex(), realknobSolid, ruleCopy,
                                                         ringWidth_);
    d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(c, radius_, 4.19, 3.15, shadowColorIndex(), realknobSolid, ruleCopy,
                                                         ringWidth_);
    d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(c, radius_ - ringWidth_ / 2 - 1, 4.19, 6.28, foreground_, realknobSolid,
                                                         ruleCopy, 1);
}

// A value outside the range has no pointer.
void RealKnob::drawTheKnobLine(DispDriver& d, Region* clip) {
    d.setClipRegion(clip);
    const double v = realValue(), lo = lowerLimit(), hi = upperLimit();
    // Needed because fractionFromValue clamps: without this test a value beyond a limit would be
    // drawn as if it were that limit.
    if (v < std::min(lo, hi) || v > std::max(lo, hi)) return;
    const PackedPoint c = origin() + center_;
    const PackedPoint end = TicMarks::lineEndFromRadianPos(radianPosFromValue(v), c, radius_ - ringWidth_);
    d.drawLineFromToColorIndexLineTypeRule(c, end, foreground_, realknobSolid, ruleCopy);
    pointerEnd_ = end - origin();
    pointerDrawn_ = true;
}

void RealKnob::eraseThePrevKnobLine(DispDriver& d, Region* clip) {
    if (!pointerDrawn_) return;
    d.setClipRegion(clip);
    d.drawLineFromToColorIndexLineTypeRule(origin() + center_, origin() + pointerEnd_, backgroundColorIndex(), realknobSolid,
                                           ruleCopy);
}

// Only the pointer moves: the box round the old and the new pointer is drawn again,
// through the views, so that a window over the knob stays whole.
void RealKnob::updateBecauseChangedAt(Object* sender, Change change, int index) {
    View3d::updateBecauseChangedAt(sender, change, index);
    if (!currentDispDriver || !isAttachedToDisplay()) return;
    const PackedPoint c = origin() + center_;
    // With no pointer drawn yet the old end falls on the centre and adds nothing to the box.
    const PackedPoint old = pointerDrawn_ ? origin() + pointerEnd_ : c;
    const PackedPoint now = TicMarks::lineEndFromRadianPos(radianPosFromValue(realValue()), c, radius_ - ringWidth_);
    const PackedPoint from = PackedPoint::min(PackedPoint::min(c, old), now);
    const PackedPoint to = PackedPoint::max(PackedPoint::max(c, old), now);
    // Both corners belong to the box, hence the extra pixel: from (10,10) to (30,25) is 21 by 16.
    displayAtSize(from, to - from + PackedPoint(1, 1));
}

// ---- Mouse

bool RealKnob::pressTakesHandle() const {
    const PackedPoint c = origin() + center_, p = currentEvent.position;
    // Tests a square, not a circle, that reaches half a ring width past the ring's outer edge.
    const int reach = radius_ + ringWidth_;
    return std::abs(p.x() - c.x()) <= reach && std::abs(p.y() - c.y()) <= reach;
}

bool RealKnob::isInHotArea() const {
    const PackedPoint o = origin(), e = extent(), p = currentEvent.position;
    return p.x() >= o.x() && p.x() <= o.x() + e.x() && p.y() >= o.y() && p.y() <= o.y() + e.y();
}

// The angle's cut lies inside the gap, and a drag across the gap keeps the limit it
// reached rather than jumping to the other end.
void RealKnob::updateSliderPosition() {
    const PackedPoint c = origin() + center_;
    // Screen y grows downwards, so dy is flipped to make angles run counter-clockwise.
    const double dx = currentEvent.position.x() - c.x(), dy = c.y() - currentEvent.position.y();
    double a = 0;
    // A zero dx is handled apart to avoid the division. The atan form yields angles from -1.57 to
    // 4.71, cut straight down; atan2 cuts at the left, where the vertical knob has its gap.
    if (dx == 0)
        a = dy > 0 ? 1.57079 : -1.57079;
    else if (vertical_)
        a = std::atan2(dy, dx);
    else
        a = std::atan(dy / dx) + (dx < 0 ? 3.14159 : 0);
    double v = valueFromRadianPos(a);
    const double now = realValue(), lo = lowerLimit(), hi = upperLimit();
    if (v != now) {
        if (hi > lo) {
            // With limits 0 and 100 and the value at 100, an angle of 4.5 gives about -5.9; the
            // value then stays 100.
            if (v < lo && now == hi) v = hi;
            if (v > hi && now == lo) v = lo;
        } else {
            if (v < hi && now == lo) v = lo;
            if (v > lo && now == hi) v = hi;
        }
        realValue(v);
    }
    // Told at every call in continuous mode, even when the value did not change.
    if (continuous_) tellDependent(aspectOf(Change::value));
}

}  // namespace qel
