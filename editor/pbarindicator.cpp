// The bar kinds' common layout, drawing and redrawing, and the Fill Bar's and Tank's own.

#include <algorithm>
#include <cmath>

#include "editor/cxfield.h"
#include "editor/pindicators.h"
#include "kinds/indicator.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"
#include "toolkit/ticmarks.h"
#include "toolkit/visibleregion.h"

namespace qel {

QEL_DEFINE_CLASS(PBarIndicator, nullptr);
QEL_DEFINE_CLASS(PFillBar, nullptr);
QEL_DEFINE_CLASS(PTank, nullptr);

// ---- Common to the bar kinds

Rectangle* PBarIndicator::extent(PackedPoint e) {
    Rectangle* r = PIndicator::extent(e);
    layOut();
    return r;
}

// The fields' width is what the scale's widest label needs; a view of no size keeps the
// places it had.
void PBarIndicator::layOut() {
    if (!currentDispDriver || !minField()) return;
    DispDriver& d = *currentDispDriver;
    minField()->font(font());
    maxField()->font(font());
    prepareTics();
    const int fw = ticMarks()->computeFieldWidth(maxValue(), minValue(), d);
    const PackedPoint e = extent();
    if (e.x() <= 0 || e.y() <= 0) return;
    turnByAspect(e.x(), e.y());
    const PackedPoint lo(fw, minField()->defaultExtent().y());
    place(d, e.x(), e.y(), lo, {fw, maxField()->defaultExtent().y()});
    // Lying down, the fields stand over the scale's label row at its ends: a label they
    // would cover is left out, as one the end labels would.
    int left = 0, right = 0;
    if (!isVertical()) {
        left = minField()->outsideOrigin().x() + minField()->outsideExtent().x() - (origin().x() + ticOrigin_.x());
        right = origin().x() + ticOrigin_.x() + ticExtent_.x() - maxField()->outsideOrigin().x();
    }
    ticMarks()->labelsClearOf(std::max(left, 0), std::max(right, 0));
}

void PBarIndicator::placeReadOut(int w, int h, int readOut) {
    if (isVertical())
        readOutAt_ = {0, h - readOut}, readOutSize_ = {w, readOut};
    else
        readOutAt_ = {w / 2 - (w / 4) / 2, h - readOut}, readOutSize_ = {w / 4, readOut};
}

void PBarIndicator::placeField(View* f, PackedPoint at, PackedPoint size) {
    f->outsideOrigin(origin() + at);
    f->outsideExtent(size);
}

ColorIndex PBarIndicator::startZoneColor() const {
    auto* bar = dynamic_cast<Indicator*>(device());
    const double min = minValue();
    if (bar && min > bar->highSplitValue()) return hiColor();
    if (bar && bar->lowSplitValue() < min) return midColor();
    return lowColor();
}

void PBarIndicator::displayView(DispDriver& d, Region* clip) {
    const PackedPoint o = origin();
    d.fillColorIndexAtSizeRuleClipBy(backgroundColorIndex(), o, extent(), ruleCopy, clip);
    if (!isBrief()) drawReadOut(d, readOutAt_, readOutSize_, clip);
    prepareTics();
    d.setClipRegion(clip);
    drawOutline(d, clip);
    TicMarks* tics = ticMarks();
    if (tics->drawingTicMarks() || tics->drawingTicLabels())
        tics->drawTicMarksAt(d, o, ticExtent_, ticOrigin_, foregroundColorIndex(), clip);
    showLine(d, clip);
}

void PBarIndicator::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model())
        pending_ = std::max(pending_, change == Change::limits ? Redraw::zones : Redraw::whole);
    PIndicator::updateBecauseChangedAt(sender, change, index);
}

// Drawn straight onto the screen where the view can be seen: a fall erases the fill
// beyond the value, a rise adds the piece up to it; new limits redraw what shows the
// zones.
void PBarIndicator::refresh() {
    // A view not on the screen is drawn whole when it gets there.
    const Redraw what = pending_;
    pending_ = Redraw::fillEnd;
    if (!currentDispDriver || !isAttachedToDisplay()) return;
    if (what == Redraw::whole) return PIndicator::refresh();
    const PackedPoint o = origin();
    Owned<Region> visible(visibleRegionOf(this));
    Owned<Region> clip(visible->copyAreaWithin(o, corner()));
    if (!clip) return;
    DispDriver& d = *currentDispDriver;
    d.lockSize(o, extent());
    d.setClipRegion(clip.get());
    if (!isBrief()) drawReadOut(d, readOutAt_, readOutSize_, clip.get());
    if (realValue() < drawnValue_) erasePieceOfLine(d, clip.get());
    if (what == Redraw::zones) {
        fillAuxiliaryColor(d, clip.get());
        showLine(d, clip.get());
    } else {
        drawFill(d, clip.get(), drawnValue_);
    }
    d.unlock();
}

// ---- Fill Bar

PackedPoint PFillBar::defaultExtent() {
    const int h = (currentDispDriver ? currentDispDriver->heightOf(font()) : 13) + 8;
    if (isVertical()) return {static_cast<int>(12 * h * 0.36666666666666664), 12 * h};
    return {static_cast<int>(5 * h * 2.4), 5 * h};
}

void PFillBar::turnByAspect(int w, int h) {
    if (isVertical() && 2 * h < w) makeHorizontal();
    else if (!isVertical() && 2 * w < h) makeVertical();
}

void PFillBar::place(DispDriver& d, int w, int h, PackedPoint lo, PackedPoint hi) {
    const int b = bevelWidth, readOut = digitalHeight(d);
    const int shown = isBrief() ? 0 : readOut;
    const bool tank = roundEnds();
    placeReadOut(w, h, readOut);
    if (isVertical()) {
        minField()->rightJustify(), maxField()->rightJustify();
        if (w / 2 < lo.x()) lo = {w / 2 - 2, lo.y()}, hi = {w / 2 - 2, hi.y()};
        const int m = lo.x();
        barWidth_ = (w - m - 2 * b - 12) / 2 * 2;
        const int top = h - shown;
        barStart_ = {b + barWidth_ / 2 + m + 10, top - lo.y() / 2 - (tank ? 14 : 2)};
        barLength_ = tank ? barStart_.y() - 2 * b - 16 : barStart_.y() - hi.y() / 2 - b;
        const int x = barStart_.x() - barWidth_ / 2 - b - hi.x() - 8;
        placeField(maxField(), {x, barStart_.y() - barLength_ - hi.y() / 2}, hi);
        placeField(minField(), {x, barStart_.y() - lo.y() / 2}, lo);
        ticOrigin_ = {2, barStart_.y() - barLength_};
        ticExtent_ = {barStart_.x() - barWidth_ / 2 - b, barLength_};
    } else {
        minField()->leftJustify(), maxField()->rightJustify();
        if (lo.x() + hi.x() > w) lo = {w / 2 - 6, lo.y()}, hi = {w / 2 - 6, hi.y()};
        barWidth_ = (h - 2 * b - 12 - lo.y() - shown) / 2 * 2;
        barStart_ = {lo.x() / 4 + (tank ? 12 : 0), (readOut - shown) / 2 + h / 2 + 3};
        barLength_ = tank ? w - hi.x() / 4 - barStart_.x() - 12 : w - hi.x() / 2 - barStart_.x();
        placeField(minField(), {tank ? 14 : 2, 2}, lo);
        placeField(maxField(), {w - hi.x() - 2, 2}, hi);
        ticOrigin_ = {barStart_.x(), 2};
        ticExtent_ = {barLength_, barStart_.y() - barWidth_ / 2 - b};
    }
}

void PFillBar::drawSides(DispDriver& d, std::initializer_list<Side> sides) {
    for (const Side& side : sides)
        for (int i = 0; i < bevelWidth; ++i) {
            const PackedPoint from(side.from.x() + i * side.fromStep.x(), side.from.y() + i * side.fromStep.y());
            const PackedPoint to(side.to.x() + i * side.toStep.x(), side.to.y() + i * side.toStep.y());
            d.drawLineFromToColorIndexLineTypeRule(from, to, side.color, 1, ruleCopy);
        }
}

// A bevel: the shadow sides (right and bottom) first, then the highlight sides, whose
// moving ends draw the corners' diagonals.
void PFillBar::drawOutline(DispDriver& d, Region* clip) {
    const int b = bevelWidth, w2 = barWidth_ / 2, L = barLength_;
    const int X = origin().x() + barStart_.x(), Y = origin().y() + barStart_.y();
    const ColorIndex shadow = shadowColorIndex(), light = highlightColorIndex();
    d.setClipRegion(clip);
    if (isVertical())
        drawSides(d, {{{X + w2, Y + 1}, {1, 0}, {X + w2, Y - L - b}, {1, 0}, shadow},
                      {{X - w2 - b, Y + 1}, {0, 1}, {X + w2 + b - 1, Y + 1}, {0, 1}, shadow},
                      {{X - w2 - 1, Y + 1}, {-1, 1}, {X - w2 - 1, Y - L - 1}, {-1, 0}, light},
                      {{X - w2 - b, Y - L - 1}, {0, -1}, {X + w2, Y - L - 1}, {1, -1}, light}});
    else
        drawSides(d, {{{X - b, Y + w2}, {0, 1}, {X + L, Y + w2}, {0, 1}, shadow},
                      {{X + L + 1, Y - w2 - b}, {1, 0}, {X + L + 1, Y + w2 + b - 1}, {1, 0}, shadow},
                      {{X - 1, Y - w2 - 1}, {0, -1}, {X + L + 1, Y - w2 - 1}, {1, -1}, light},
                      {{X - 1, Y - w2 - b}, {-1, 0}, {X - 1, Y + w2}, {-1, 1}, light}});
}

// ---- Tank

namespace {

// The rounded base's rows narrow by these fractions of the tank's width.
constexpr double tankBaseTable[6] = {0.03, 0.05, 0.13, 0.21, 0.30, 0.42};

int roundedHalfAway(double x) { return static_cast<int>(x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5)); }

}  // namespace

PackedPoint PTank::defaultExtent() {
    const int h = (currentDispDriver ? currentDispDriver->heightOf(font()) : 13) + 8;
    if (isVertical()) return {static_cast<int>(11 * h * 0.84), 11 * h};
    return {static_cast<int>(9 * h * 1.1904761904761905), 9 * h};
}

void PTank::drawOutline(DispDriver& d, Region* clip) {
    const int b = bevelWidth, w = barWidth_, w2 = w / 2, L = barLength_;
    const int X = origin().x() + barStart_.x(), Y = origin().y() + barStart_.y();
    const ColorIndex shadow = shadowColorIndex(), light = highlightColorIndex();
    const bool v = isVertical();
    d.setClipRegion(clip);
    drawSides(d, {v ? Side{{X + w2, Y + 1}, {1, 0}, {X + w2, Y - L}, {1, 0}, shadow}
                    : Side{{X, Y + w2}, {0, 1}, {X + L, Y + w2}, {0, 1}, shadow}});
    // A shallow dome: an arc through the walls' ends whose centre lies eight widths away.
    const double R = std::sqrt(std::pow(8.0 * w, 2) + std::pow(w / 2.0, 2)) + 2;
    double s = (w / 2.0) / R;
    while (s > 1) s -= 3.1415926535;
    const double a = std::asin(s);
    if (v)
        d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({X, Y - L + 8 * w}, static_cast<int>(R),
                                                             1.57079632675 - a, 2 * a, light, 1, ruleCopy, b);
    else
        d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({X + L - 8 * w, Y}, static_cast<int>(R), -a, 2 * a,
                                                             shadow, 1, ruleCopy, b);
    drawSides(d, {v ? Side{{X - w2 - 1, Y}, {-1, 0}, {X - w2 - 1, Y - L - 1}, {-1, 0}, light}
                    : Side{{X - 1, Y - w2 - 1}, {0, -1}, {X + L, Y - w2 - 1}, {0, -1}, light}});
    drawBase(d, {X, Y});
}

void PTank::fillAuxiliaryColor(DispDriver& d, Region* clip) {
    d.setClipRegion(clip);
    drawBase(d, origin() + barStart_);
}

// Six rows, each narrower than the one before: the ends in the wall's colour, the middle
// (but the last row's) in the colour of the zone the scale begins in.
void PTank::drawBase(DispDriver& d, PackedPoint axis) {
    const double F = barWidth_ + bevelWidth;
    const ColorIndex zone = startZoneColor(), end = isVertical() ? shadowColorIndex() : highlightColorIndex();
    for (int k = 0; k < 6; ++k) {
        const double f = k == 0 ? 1 : 1 - 2 * tankBaseTable[k - 1], p = tankBaseTable[k];
        const int n = roundedHalfAway(F * f), e = roundedHalfAway(F * (p * f));
        const int m = roundedHalfAway(F * (f - 2 * (p * f)));
        const int q1 = -n / 2, q2 = q1 + e, q3 = q2 + m, q4 = q3 + e;
        // Each segment's lines lie side by side below (left of) the row's first.
        const auto segment = [&](int from, int to, ColorIndex c) {
            const int row = isVertical() ? axis.y() + 1 + k : axis.x() - 1 - 2 * k;
            if (isVertical()) return Side{{axis.x() + from, row}, {0, 1}, {axis.x() + to, row}, {0, 1}, c};
            return Side{{row, axis.y() + from}, {-1, 0}, {row, axis.y() + to}, {-1, 0}, c};
        };
        drawSides(d, {segment(q1, q2, end), segment(q2, q3, k == 5 ? end : zone), segment(q3, q4, end)});
    }
}

}  // namespace qel
