// The Thermometer's open view: a tube on a bulb, laid out around the scale and the fields.

#include <algorithm>
#include <cmath>

#include "editor/cxfield.h"
#include "editor/pindicators.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(PThermometer, nullptr);

// The size grows with the font, and 13 stands in for its height when there is no display driver.
// At that height an upright view is 14 * 13 + 112 = 294 high and 73 wide, and a lying one is 84
// high and 285 wide.
PackedPoint PThermometer::defaultExtent() {
    const int h = currentDispDriver ? currentDispDriver->heightOf(font()) : 13;
    if (isVertical()) return {static_cast<int>((14 * h + 112) * 0.25), 14 * h + 112};
    return {static_cast<int>((4 * h + 32) * 3.4), 4 * h + 32};
}

// Turns only when the other side is more than one and a half times as long, so a nearly square
// view keeps its direction. An upright view of 160 by 100 turns, as 150 < 160; at 150 by 100 it
// stays.
void PThermometer::turnByAspect(int w, int h) {
    if (isVertical() && h + h / 2 < w) makeHorizontal();
    else if (!isVertical() && w + w / 2 < h) makeVertical();
}

void PThermometer::place(DispDriver& d, int w, int h, PackedPoint lo, PackedPoint hi) {
    const int readOut = digitalHeight(d), shown = isBrief() ? 0 : readOut;
    placeReadOut(w, h, readOut);
    // Halves the radius and rounds an odd result up to even: 30 gives 16, 34 gives 18 and 20 gives
    // 10. fillBulb() relies on this to halve the width again without a remainder.
    const auto evenHalf = [](int r) { return r / 2 % 2 ? r / 2 + 1 : r / 2; };
    // barStart_ is where the tube meets the bulb's rim, and barWidth_ is half the tube's width.
    // With w 100, h 300, fields 30 wide and no read-out, the radius is 30 and barWidth_ 16. Then k
    // is 50 - 16 - 30 - 10 = -6, so x moves from 50 to 56, which puts the fields' left edge at
    // exactly 0.
    if (isVertical()) {
        minField()->rightJustify(), maxField()->rightJustify();
        if (w / 2 < lo.x()) lo = {w / 2 - 2, lo.y()}, hi = {w / 2 - 2, hi.y()};
        bulbRadius_ = std::min((w - lo.x() - 10) / 2, h / 5);
        barWidth_ = evenHalf(bulbRadius_);
        int x = w / 2;
        // The tube moves right to make room for the fields.
        if (const int k = w / 2 - barWidth_ - hi.x() - 10; k <= 0) x = w / 2 - k;
        // The bulb ends 4 pixels above the read-out.
        const int y = h - shown - 2 * bulbRadius_ - 4;
        barStart_ = {x, y};
        barLength_ = y - bulbRadius_ / 2 - 4;
        const int fx = x - barWidth_ - hi.x() - 10;
        placeField(maxField(), {fx, y - barLength_ - hi.y() / 2}, hi);
        placeField(minField(), {fx, y - lo.y() / 2}, lo);
        ticOrigin_ = {2, y - barLength_};
        ticExtent_ = {x - barWidth_ - 3, barLength_};
    } else {
        minField()->leftJustify(), maxField()->rightJustify();
        if (lo.x() + hi.x() > w) lo = {w / 2 - 6, lo.y()}, hi = {w / 2 - 6, hi.y()};
        bulbRadius_ = std::min((h - lo.y() - shown - 10) / 2, w / 5);
        barWidth_ = evenHalf(bulbRadius_);
        // In a brief view the centre drops by half the read-out's height. The bulb's left edge
        // falls at 4, as x is its right edge.
        const int y = (readOut - shown) / 2 + h / 2, x = 2 * bulbRadius_ + 4;
        barStart_ = {x, y};
        // One radius is left free at the far end, where the tube's rounded cap reaches past the
        // bar.
        barLength_ = w - x - bulbRadius_;
        const int fy = y - barWidth_ - lo.y() - 10;
        placeField(minField(), {x - 4, fy}, lo);
        placeField(maxField(), {w - hi.x(), fy}, hi);
        ticOrigin_ = {x, 2};
        ticExtent_ = {barLength_, y - barWidth_ - 3};
    }
}

// The tube and bulb in relief: lit from the top left, shadowed to the bottom right.
void PThermometer::drawOutline(DispDriver& d, Region* clip) {
    const int r = bulbRadius_, t = barWidth_, L = barLength_;
    const PackedPoint base = origin() + barStart_;
    const int X = base.x(), Y = base.y();
    const ColorIndex shadow = shadowColorIndex(), light = highlightColorIndex();
    const auto arc = [&](PackedPoint c, int radius, double start, double sweep, ColorIndex k, int width) {
        d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(c, radius, start, sweep, k, 1, ruleCopy, width, clip);
    };
    const auto line = [&](PackedPoint a, PackedPoint b, ColorIndex k) {
        d.drawLineFromToColorIndexLineTypeRuleClipBy(a, b, k, 1, ruleCopy, clip);
    };
    if (isVertical()) {
        // Angles are in radians. The two bulb arcs leave a gap from 60 to 120 degrees, where the
        // tube enters. Since the tube's half width is about half the radius, its sides meet the
        // rim near 60 degrees.
        const PackedPoint c(X, Y + r);
        // The sides start a little inside the bulb, by 5 percent of the view's width, to close the
        // joint with the curved rim.
        const int e = static_cast<int>(extent().x() * 0.05);
        arc(c, r, 2.09, 2.09, light, 3);
        for (int i = 0; i < 3; ++i) arc(c + PackedPoint(i, i), r, 4.19, 3.14159, shadow, 1);
        for (int i = 0; i < 3; ++i) line({X + t + 1 + i, Y + e + i}, {X + t + 1 + i, Y - L + i}, shadow);
        for (int i = 1; i <= 3; ++i) line({X - t - i, Y + e}, {X - t - i, Y - L}, light);
        // Radius t + 2 drawn 3 wide is meant to cover t + 1 to t + 3, the same band as the three
        // lines on each side.
        arc({X, Y - L + 1}, t + 2, 0, 1.05, shadow, 3);
        arc({X, Y - L + 1}, t + 2, 1.05, 2.09, light, 3);
    } else {
        // The same figure lying down: the gap in the rim now faces right, between 330 and 30
        // degrees.
        const PackedPoint c(X - r, Y);
        const int e = static_cast<int>(extent().y() * 0.05);
        arc(c, r, 0.52, 3.14, light, 3);
        for (int i = 0; i < 3; ++i) arc(c + PackedPoint(i, i), r, 3.67, 2.09, shadow, 1);
        for (int i = 0; i < 3; ++i) line({X - e + i, Y + t + 1 + i}, {X + L + i, Y + t + 1 + i}, shadow);
        for (int i = 1; i <= 3; ++i) line({X - e, Y - t - i}, {X + L, Y - t - i}, light);
        arc({X + L - 1, Y}, t + 2, 0.52, 1.05, light, 3);
        arc({X + L - 1, Y}, t + 2, 4.71, 2.09, shadow, 3);
    }
    fillBulb(d, clip);
}

// A disc in the colour of the zone the scale begins in, and the neck up to the column.
void PThermometer::fillBulb(DispDriver& d, Region* clip) {
    const int r = bulbRadius_, t = barWidth_;
    const PackedPoint base = origin() + barStart_;
    const ColorIndex c = startZoneColor();
    const bool v = isVertical();
    const PackedPoint centre = v ? base + PackedPoint(0, r) : base - PackedPoint(r, 0);
    // The disc has half the bulb's radius, which leaves a margin inside the rim. The sweep is a
    // full turn.
    d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, r / 2, 2.09, 6.283184307179586, c, 1, ruleCopy, 0,
                                                               clip);
    // The neck is t wide, half the tube, and centred on its axis. Its length of r + 1 takes in
    // both the bulb's centre and the bar's starting point, so no gap shows between disc and
    // column.
    if (v)
        d.fillColorIndexAtSizeRuleClipBy(c, base - PackedPoint(t / 2, 0), {t, r + 1}, ruleCopy, clip);
    else
        d.fillColorIndexAtSizeRuleClipBy(c, base - PackedPoint(r, t / 2), {r + 1, t}, ruleCopy, clip);
}

}  // namespace qel
