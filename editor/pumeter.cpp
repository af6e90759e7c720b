// The Meter's open view: its layout, its scale and needle, and the fields of the range.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "editor/cxfield.h"
#include "editor/pindicators.h"
#include "kinds/meter.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/selector.h"
#include "toolkit/dispdriver.h"
#include "toolkit/ticmarks.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(PUmeter, nullptr, QEL_METHOD("subRangeSwitched", &PUmeter::subRangeSwitched));

namespace {

// A horizontal arc runs from 140 degrees (the minimum) to 40, a vertical one from 410 to 310.
constexpr double horizontalLow = 0.6981317008, horizontalHigh = 2.4434609528;
constexpr double verticalLow = 5.410520681, verticalHigh = 7.155849933;
constexpr double meterSweep = 1.745329252;
// A zero nearer an end than this gets no mark of its own.
constexpr double zeroMarkMargin = 0.5236;
constexpr double halfOpening = 0.872664626;
constexpr int scaleDepth = 16;

}  // namespace

Object* PUmeter::initialize() {
    PIndicator::initialize();
    // A meter is horizontal; its ends are labelled by the fields, and the tic marks show
    // only when its file or template says so.
    makeHorizontal();
    ticMarks()->labelMaxMin(false)->drawTicLabels(false)->drawTicMarks(false);
    return this;
}

PackedPoint PUmeter::defaultExtent() {
    const int h = currentDispDriver ? currentDispDriver->heightOf(font()) : 13;
    if (isVertical()) {
        const int height = 8 * h + 64;
        return {static_cast<int>(height * 0.6857142857142857), height};
    }
    const int height = 5 * h + 40;
    return {static_cast<int>(height * 1.4583333333333333), height};
}

Rectangle* PUmeter::extent(PackedPoint e) {
    Rectangle* r = PIndicator::extent(e);
    layOut();
    return r;
}

// The fields in the top corners at their own widths (shared out when they do not fit),
// the read-out at the bottom, and the radius as large as the room between them allows.
void PUmeter::layOut() {
    if (!currentDispDriver || !ends_[0]) return;
    DispDriver& d = *currentDispDriver;
    const PackedPoint o = origin(), e = extent();
    const int w = e.x(), h = e.y();
    prepareTics();
    const int labelWidth = std::max(ticMarks()->widthOfValue(minValue(), d), ticMarks()->widthOfValue(maxValue(), d));
    CXField* lo = ends_[0];
    CXField* hi = ends_[1];
    PackedPoint loSize = lo->defaultExtent(), hiSize = hi->defaultExtent();
    const int loTics = showsTics() ? loSize.y() : 0;
    if (isVertical()) {
        lo->rightJustify(), hi->rightJustify();
        if (w / 3 < loSize.x()) loSize = {w / 3, loSize.y()}, hiSize = {w / 3, hiSize.y()};
        const int readOut = readOutHeight(d);
        lo->outsideOrigin(o + PackedPoint(w - 2 - loSize.x(), 2));
        hi->outsideOrigin(o + PackedPoint(w - 2 - hiSize.x(), h - hiSize.y() - readOut - 2));
        scaleRadius_ = static_cast<int>((h / 2) / std::sin(halfOpening) - loSize.x() / 2 - scaleDepth - readOut / 2) - loTics;
        barStart_ = {w - scaleRadius_ - loSize.x() - scaleDepth - 4, (h - readOut) / 2};
    } else {
        lo->leftJustify(), hi->rightJustify();
        if (loSize.x() + hiSize.x() > w - 6) loSize = {(w - 6) / 2, loSize.y()}, hiSize = {loSize.x(), hiSize.y()};
        lo->outsideOrigin(o + PackedPoint(2, 2));
        hi->outsideOrigin(o + PackedPoint(w - 2 - hiSize.x(), 2));
        // The read-out's room is kept in brief mode too, so the scale does not jump.
        scaleRadius_ = static_cast<int>((w / 2) / std::sin(halfOpening) - scaleDepth - digitalHeight(d) - 2) -
                       (showsTics() ? labelWidth : 0);
        barStart_ = {w / 2, scaleRadius_ + scaleDepth + 2 + loSize.y() + loTics + 4};
    }
    lo->outsideExtent(loSize);
    hi->outsideExtent(hiSize);
}

double PUmeter::angleOf(double v) const {
    const double min = minValue(), max = maxValue();
    double f = 0;
    if (max != min) {
        if (isLogarithmic())
            f = v <= 0 ? 0 : (std::log10(v) - std::log10(min)) / (std::log10(max) - std::log10(min));
        else
            f = (v - min) / (max - min);
    }
    f = std::clamp(std::isnan(f) ? 0.0 : f, 0.0, 1.0);
    return (isVertical() ? verticalHigh : horizontalHigh) - meterSweep * f;
}

void PUmeter::displayView(DispDriver& d, Region* clip) {
    const PackedPoint o = origin(), e = extent();
    d.fillColorIndexAtSizeRuleClipBy(backgroundColorIndex(), o, e, ruleCopy, clip);
    const int readOut = readOutHeight(d);
    drawReadOut(d, {0, e.y() - readOut}, {e.x(), readOut}, clip);
    prepareTics();
    d.setClipRegion(clip);
    drawScale(d, clip);
    showLine(d, clip);
}

// The whole arc with its tic marks, the shown sub-ranges over it (later ones over
// earlier ones), the marks at both ends and at zero.
void PUmeter::drawScale(DispDriver& d, Region* clip) {
    const double min = minValue(), max = maxValue();
    if (max == min) return;
    drawSubRange(d, min, max, 0, foregroundColorIndex(), clip, true);
    auto* meter = dynamic_cast<Meter*>(device());
    const ColorIndex bands[Meter::subRanges] = {hiColor(), midColor(), lowColor()};
    for (int k = 0; meter && k < Meter::subRanges; ++k)
        if (const Meter::SubRange& s = meter->subRange(k); s.shown) drawSubRange(d, s.min, s.max, 5, bands[k], clip, false);
    const bool v = isVertical();
    drawMark(d, v ? verticalLow : horizontalLow);
    drawMark(d, v ? verticalHigh : horizontalHigh);
    const double zero = angleOf(0);
    const double low = (v ? verticalLow : horizontalLow) + zeroMarkMargin;
    const double high = (v ? verticalHigh : horizontalHigh) - zeroMarkMargin;
    if (zero > low && zero < high) drawMark(d, zero);
}

void PUmeter::drawSubRange(DispDriver& d, double from, double to, int width, ColorIndex c, Region* clip, bool tics) {
    const bool v = isVertical();
    const double lowEnd = v ? verticalLow : horizontalLow, highEnd = v ? verticalHigh : horizontalHigh;
    const double aTo = std::clamp(angleOf(to), lowEnd, highEnd), aFrom = std::clamp(angleOf(from), lowEnd, highEnd);
    double sweep = aFrom - aTo;
    // Even a very narrow sub-range shows.
    if (scaleRadius_ >= 1) {
        const double least = std::asin(2.0 / (scaleRadius_ + 4));
        if (std::fabs(sweep) < least) sweep = least;
    }
    const PackedPoint centre = origin() + barStart_;
    const int radius = scaleRadius_ + scaleDepth / 2;
    d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, radius, aTo, sweep, c, 1, ruleCopy, width, clip);
    if (!tics || !showsTics()) return;
    const double s = std::fabs(sweep);
    if (minValue() < maxValue())
        ticMarks()->drawCircularTicMarks(d, aTo + s, -s, centre, radius, foregroundColorIndex(), clip);
    else
        ticMarks()->drawCircularTicMarks(d, aTo, s, centre, radius, foregroundColorIndex(), clip);
}

void PUmeter::drawMark(DispDriver& d, double angle) {
    const PackedPoint centre = origin() + barStart_;
    d.drawLineFromToColorIndexLineTypeRule(TicMarks::lineEndFromRadianPos(angle, centre, scaleRadius_ + 2),
                                           TicMarks::lineEndFromRadianPos(angle, centre, scaleRadius_ + scaleDepth),
                                           foregroundColorIndex(), 1, ruleCopy);
}

// The needle with its shadow; a horizontal one is cut where the read-out begins.
void PUmeter::showLine(DispDriver& d, Region* clip) {
    auto* meter = dynamic_cast<Meter*>(device());
    if (maxValue() == minValue()) return;
    if (!meter || !meter->container() || meter->isCleared()) {
        fillEnd_ = barStart_;
        return;
    }
    const double a = angleOf(realValue());
    const PackedPoint e = extent();
    const int bottom = isBrief() ? e.y() - 1 : e.y() - readOutHeight(d) - 1;
    fillEnd_ = {rounded(std::cos(a) * scaleRadius_ + barStart_.x()), rounded(barStart_.y() - std::sin(a) * scaleRadius_)};
    PackedPoint from = barStart_, shadowFrom = barStart_ + PackedPoint(0, 2), shadowTip = fillEnd_ + PackedPoint(0, 2);
    if (!isVertical()) {
        if (fillEnd_.y() == barStart_.y() || fillEnd_.y() >= bottom) return;
        if (barStart_.y() > bottom)
            from = {barStart_.x() + (fillEnd_.x() - barStart_.x()) * (bottom - barStart_.y()) / (fillEnd_.y() - barStart_.y()), bottom};
        shadowFrom = from + PackedPoint(2, 0), shadowTip = fillEnd_ + PackedPoint(2, 0);
    }
    const PackedPoint o = origin();
    d.drawLineFromToColorIndexLineTypeRuleClipBy(o + shadowFrom, o + shadowTip, shadowColorIndex(), 1, ruleCopy, clip);
    d.drawLineFromToColorIndexLineTypeRuleClipBy(o + from, o + fillEnd_, foregroundColorIndex(), 1, ruleCopy, clip);
}

// ---- The range's fields

// With tic marks, the end's field leaves the view and the tic marks label that end.
void PUmeter::disableEnd(int end) {
    if (!showsTics()) return PIndicator::disableEnd(end);
    CXField* f = ends_[end];
    f->disableEditing();
    endState_[end] = EndState::removed;
    end ? ticMarks()->labelMax(true) : ticMarks()->labelMin(true);
    removeField(f);
    f->removeFromSuperView();
    if (superView()) repaint();
}

void PUmeter::enableEnd(int end) {
    end ? ticMarks()->labelMax(false) : ticMarks()->labelMin(false);
    PIndicator::enableEnd(end);
}

// A field fed by a pin moves between taken out and left in place with the tic marks.
PIndicator* PUmeter::showTics(bool flag) {
    PIndicator::showTics(flag);
    for (int end = 0; end < 2 && ends_[end]; ++end) {
        const EndState from = flag ? EndState::disabled : EndState::removed;
        if (endState_[end] == from) enableEnd(end), disableEnd(end);
    }
    layOut();
    return this;
}

}  // namespace qel
