// DispDriver: the chrome of the widgets (marquees, frames, bevels, check boxes, arrows,
// title-bar buttons, scaled outlines) and arcs made of chords, built from the primitives.
// The marquees take their clip, nil for the whole device. The frames, check boxes, arrows
// and title-bar buttons are built from the primitives and, like them, draw through the
// clip in force unless handed one: a paint sets the view's clip first, and a frame that
// dropped it would let the text after it draw over what lies in front.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// The colour is looked up once, through the driver of the first call, and that index serves the
// later calls.
ColorIndex marqueeColor(DispDriver& d) {
    static const ColorIndex magenta = d.allocColorByName("Magenta");
    return magenta;
}

void takeClip(DispDriver& d, Region* clip) {
    if (clip) d.setClipRegion(clip);
}

// The casts cut towards zero and do not round: 10.9 becomes 10.
PackedPoint at(double x, double y) { return {static_cast<int>(x), static_cast<int>(y)}; }

}  // namespace

// The corner is the position of the right and bottom lines, not a size. Each side stops one short
// of the corners at both ends, so no two sides share an end point: from (0,0) to (10,5) the top
// runs from (1,0) to (9,0) and the right side from (10,1) to (10,4).
void DispDriver::drawMarqueeAtCornerColorClipBy(PackedPoint o, PackedPoint corner, ColorIndex c, Region* clip) {
    setClipRegion(clip);
    const int x0 = o.x(), y0 = o.y(), x1 = corner.x(), y1 = corner.y();
    drawLineFromToColorIndexLineTypeRule({x0 + 1, y0}, {x1 - 1, y0}, c, lineAlternate, ruleCopy);
    drawLineFromToColorIndexLineTypeRule({x0 + 1, y1}, {x1 - 1, y1}, c, lineAlternate, ruleCopy);
    drawLineFromToColorIndexLineTypeRule({x0, y0 + 1}, {x0, y1 - 1}, c, lineAlternate, ruleCopy);
    drawLineFromToColorIndexLineTypeRule({x1, y0 + 1}, {x1, y1 - 1}, c, lineAlternate, ruleCopy);
}

void DispDriver::drawMarqueeAtCornerClipBy(PackedPoint o, PackedPoint corner, Region* clip) {
    drawMarqueeAtCornerColorClipBy(o, corner, marqueeColor(*this), clip);
}

// The marquee is drawn on the very coordinates it is given, so both corners are moved inwards to
// keep it within the view.
void DispDriver::viewMarqueeClipBy(View* v, Region* clip) {
    drawMarqueeAtCornerClipBy(v->origin() + onePoint, v->corner() - onePoint, clip);
}

// The marquee surrounds the text without touching its cell. For text at (10,10), 30 wide and 12
// high, it runs from (9,9) to (40,22), while the text takes columns 10 to 39 and rows 10 to 21.
// The text must not be null, as strlen reads it.
void DispDriver::textOutlineAtColorFontClipBy(const char* text, PackedPoint p, ColorIndex c, FontIndex font,
                                              Region* clip) {
    const int width = widthOfStringLengthInFont(text, static_cast<int>(std::strlen(text)), font);
    drawMarqueeAtCornerColorClipBy(p - onePoint, p + PackedPoint(width, heightOf(font)), c, clip);
}

// The top and bottom bands take the full width and the sides only the h - 2 * t between them, so
// no pixel is filled twice. That matters for a rule such as exclusive-or, where a second fill
// would undo the first at the corners.
void DispDriver::drawBoxAtSizeWidthColorIndexRule(PackedPoint o, PackedPoint s, int t, ColorIndex c,
                                                  std::uint8_t rule, Region* clip) {
    takeClip(*this, clip);
    const int x = o.x(), y = o.y(), w = s.x(), h = s.y();
    fillColorIndexAtSizeRule(c, {x, y}, {w, t}, rule);
    fillColorIndexAtSizeRule(c, {x, y + h - t}, {w, t}, rule);
    fillColorIndexAtSizeRule(c, {x, y + t}, {t, h - 2 * t}, rule);
    fillColorIndexAtSizeRule(c, {x + w - t, y + t}, {t, h - 2 * t}, rule);
}

// The rows overlap the bands so that the corners are mitred.
bool DispDriver::draw3dBoxAtSizeWidthTopIndexBottomIndex(PackedPoint o, PackedPoint s, int n, ColorIndex top,
                                                         ColorIndex bottom, Region* clip) {
    const int x = o.x(), y = o.y(), w = s.x(), h = s.y();
    // A box without area or border is refused before the clip is touched.
    if (n < 1 || w < 1 || h < 1) return false;
    takeClip(*this, clip);
    fillColorIndexAtSizeRule(top, {x, y}, {n, h}, ruleCopy);
    fillColorIndexAtSizeRule(bottom, {x + w - n, y}, {n, h}, ruleCopy);
    // Each row is one pixel shorter than the one before, which makes the diagonal. With n 2 and w
    // 10, the top rows cover x + 2 to x + 9 and then x + 2 to x + 8; the bottom rows, counted
    // upwards, cover x to x + 7 and then x + 1 to x + 7. The bands must be down already, since the
    // rows paint over their ends.
    for (int i = 0; i < n; ++i) {
        fillColorIndexAtSizeRule(top, {x + n, y + i}, {w - n - i, 1}, ruleCopy);
        fillColorIndexAtSizeRule(bottom, {x + i, y + h - 1 - i}, {w - n - i, 1}, ruleCopy);
    }
    return true;
}

// Draws two rings, each one pixel thick, and leaves the inside alone. The fills overlap, so their
// order settles the corners: where light and dark sides meet, at the top right and bottom left,
// the bottom colours win in both rings.
bool DispDriver::draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(PackedPoint o, PackedPoint s,
                                                                                    ColorIndex topBorder,
                                                                                    ColorIndex top, ColorIndex bottom,
                                                                                    ColorIndex bottomBorder,
                                                                                    Region* clip) {
    const int x = o.x(), y = o.y(), w = s.x(), h = s.y();
    if (w < 1 || h < 1) return false;
    takeClip(*this, clip);
    fillColorIndexAtSizeRule(topBorder, {x, y}, {1, h - 1}, ruleCopy);
    fillColorIndexAtSizeRule(top, {x + 1, y + 1}, {1, h - 2}, ruleCopy);
    fillColorIndexAtSizeRule(bottomBorder, {x + w - 1, y}, {1, h}, ruleCopy);
    // Reaches down to row y + h - 1, which belongs to the outer ring; the bottomBorder row filled
    // later takes that pixel back.
    fillColorIndexAtSizeRule(bottom, {x + w - 2, y + 1}, {1, h - 1}, ruleCopy);
    fillColorIndexAtSizeRule(topBorder, {x, y}, {w - 1, 1}, ruleCopy);
    fillColorIndexAtSizeRule(top, {x + 1, y + 1}, {w - 3, 1}, ruleCopy);
    fillColorIndexAtSizeRule(bottomBorder, {x, y + h - 1}, {w, 1}, ruleCopy);
    fillColorIndexAtSizeRule(bottom, {x + 1, y + h - 2}, {w - 3, 1}, ruleCopy);
    return true;
}

void DispDriver::drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
    PackedPoint o, PackedPoint s, ColorIndex topBorder, ColorIndex top, ColorIndex bottom, ColorIndex bottomBorder,
    ColorIndex inside, ColorIndex mark, bool checked, Region* clip) {
    draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, s, topBorder, top, bottom, bottomBorder,
                                                                        clip);
    const int x = o.x(), y = o.y(), w = s.x(), h = s.y();
    fillColorIndexAtSizeRule(inside, {x + 2, y + 2}, {w - 4, h - 4}, ruleCopy);
    if (!checked) return;
    // The mark is sized from the width alone, so the box is expected to be square. For a 13 by 13
    // box at (0,0), side is 9, margin 1 and t 3, and the mark spans 3 to 9 both ways.
    const int side = w - 4;
    const int margin = std::max(1, side / 10);
    const int t = std::max(3, side / 3);
    const int markTop = y + margin + 2;
    const int right = x + w - margin - 3;
    const int left = x + margin + 2;
    const int a = left + t - 1;
    const int markBottom = markTop + (w - 2 * margin - 4) - 1;
    // t is the upright thickness of both arms. In the 13 pixel box the outline is (9,3), (9,5),
    // (5,9), (3,7), (3,5), (5,7) and back to (9,3), the seventh point closing it.
    const PackedPoint points[] = {{right, markTop},
                                  {right, markTop + t - 1},
                                  {a, markBottom},
                                  {left, markBottom - t + 1},
                                  {left, markBottom - 2 * t + 2},
                                  {a, markBottom - t + 1},
                                  {right, markTop}};
    fillTraceCountColorIndexRule(points, 7, mark, ruleCopy);
}

void DispDriver::checkBoxOriginExtentForExtStretchYFont(PackedPoint o, PackedPoint s, bool stretchY, FontIndex font,
                                                        PackedPoint* boxOrigin, PackedPoint* boxExtent) {
    int y = 0, side = 0;
    if (stretchY) {
        side = s.y() - 4;
        y = o.y() + 2;
    } else {
        FontExtent e{10, 0, 3};
        // The call may have written to e before failing, so the defaults are set again.
        if (!fontExtentOfPFONTEXTENT(font, &e)) e = {10, 0, 3};
        side = e.ascent + 4;
        y = o.y() + (s.y() - heightOf(font)) / 2 + e.internalLeading - 2;
        // Keeps the side odd whatever the ascent: 11 gives 15, and 12 also gives 15, with the box
        // moved down one pixel to make up for the smaller side.
        if (e.ascent % 2 == 0) {
            side = e.ascent + 3;
            y += 1;
        }
    }
    *boxOrigin = {o.x() + 2, y};
    *boxExtent = {side, side};
}

// The arrow is a stack of bars of length 1, 3, 5 and so on, growing from the tip. A pushed arrow
// moves one pixel right and one down.
void DispDriver::drawArrowAtSizeColorIndexVerticalUpLeftPushed(PackedPoint o, PackedPoint s, ColorIndex c,
                                                               bool vertical, bool upLeft, bool pushed, Region* clip) {
    const int h = s.y();
    const int rows = h < 8 ? 2 : h < 10 ? 3 : 4;
    int cx = o.x() + s.x() / 2, cy = o.y() + h / 2;
    // With only two bars, the offsets below would put opposite arrows on different pixels. The
    // nudge brings them together: both the up and the down arrow then cover rows by and by + 1,
    // counted from the by of an arrow without it.
    if (h < 8) (vertical ? cy : cx) += upLeft ? 1 : -1;
    const int bx = pushed ? cx + 1 : cx;
    const int by = pushed ? cy : cy - 1;
    takeClip(*this, clip);
    for (int k = 0; k < rows; ++k) {
        const int length = 2 * k + 1;
        if (vertical)
            fillColorIndexAtSizeRule(c, {bx - k, upLeft ? by - 1 + k : by + 2 - k}, {length, 1}, ruleCopy);
        else
            fillColorIndexAtSizeRule(c, {upLeft ? bx - 2 + k : bx + 1 - k, by + 1 - k}, {1, length}, ruleCopy);
    }
}

void DispDriver::
    drawTitleBarButtonAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexForegroundIndexTypePushedEnabled(
        PackedPoint o, PackedPoint s, ColorIndex topBorder, ColorIndex top, ColorIndex bottom,
        ColorIndex bottomBorder, ColorIndex glyph, int type, bool pushed, bool enabled, Region* clip) {
    // Swapping light and dark colours makes the frame look pressed in; a disabled button keeps its
    // raised frame even when pushed.
    const bool sunken = pushed && enabled;
    draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(
        o, s, sunken ? bottomBorder : topBorder, sunken ? bottom : top, sunken ? top : bottom,
        sunken ? topBorder : bottomBorder, clip);
    const int w = s.x();
    fillColorIndexAtSizeRule(top, o + PackedPoint(2, 2), s - PackedPoint(4, 4), ruleCopy);
    // Glyph coordinates are measured from the button's origin and scale with its width only; the
    // height plays no part.
    const auto drawGlyph = [&](int gx, int gy, ColorIndex c) {
        const auto line = [&](int x1, int y1, int x2, int y2) {
            drawLineFromToColorIndexLineTypeRule({gx + x1, gy + y1}, {gx + x2, gy + y2}, c, lineSolid, ruleCopy);
        };
        const auto frame = [&](int x, int y, int side) {
            drawBoxAtSizeWidthColorIndexRule({gx + x, gy + y}, {side, side}, 1, c, ruleCopy);
        };
        switch (type) {
        // Each diagonal is drawn twice, one pixel apart, to thicken it.
        case titleBarClose:
            line(4, 3, w - 6, w - 7);
            line(5, 3, w - 5, w - 7);
            line(w - 5, 3, 5, w - 7);
            line(w - 6, 3, 4, w - 7);
            break;
        case titleBarMaximize:
            frame(3, 2, w - 7);
            line(4, 3, w - 6, 3);
            break;
        case titleBarMinimize:
            line(4, w - 6, w - 7, w - 6);
            line(4, w - 7, w - 7, w - 7);
            break;
        case titleBarRestore:
            frame(5, 2, w - 10);
            frame(3, 5, w - 10);
            line(6, 3, w - 7, 3);
            line(4, 6, w - 9, 6);
            // The front frame is only an outline, so the parts of the rear one showing through it
            // are painted over in the face colour. With w 16 the rear bottom edge is on row 7 and
            // the front inside spans columns 4 to 7, so columns 5 to 7 are cleared here; the next
            // line does the same for the rear left edge.
            drawLineFromToColorIndexLineTypeRule({gx + 5, gy + w - 9}, {gx + w - 9, gy + w - 9}, top, lineSolid,
                                                 ruleCopy);
            drawLineFromToColorIndexLineTypeRule({gx + 5, gy + 7}, {gx + 5, gy + w - 7}, top, lineSolid, ruleCopy);
            break;
        default: break;
        }
    };
    const int shift = pushed || !enabled ? 1 : 0;
    if (enabled) {
        drawGlyph(o.x() + shift, o.y() + shift, glyph);
    } else {
        // Etched: the light glyph one pixel below and right of its shadow.
        drawGlyph(o.x() + shift, o.y() + shift, top);
        // Comes second so that the shadow wins where the two glyphs overlap.
        drawGlyph(o.x(), o.y(), bottom);
    }
}

// Points are fractions of the size: x 0.5 in a width of 20 from 10 lands on 20. The outline closes
// itself by starting from the last point, and each edge takes its colour from the flag of the
// point it ends at.
void DispDriver::drawPolyNumPointsAtSizeColorsClipBy(const PolyPoint* points, int count, PackedPoint o, PackedPoint s,
                                                     ColorIndex c1, ColorIndex c2, Region* clip) {
    if (count < 1) return;
    const auto place = [&](const PolyPoint& p) { return at(o.x() + s.x() * p.x, o.y() + s.y() * p.y); };
    setClipRegion(clip);
    PackedPoint from = place(points[count - 1]);
    for (int i = 0; i < count; ++i) {
        const PackedPoint to = place(points[i]);
        drawLineFromToColorIndexLineTypeRule(from, to, points[i].flag ? c1 : c2, lineSolid, ruleCopy);
        from = to;
    }
}

// Chords of 5 degrees for large radii, of 15 degrees otherwise, each point the one
// before rotated about the centre; the last chord ends at the exact end point.
void DispDriver::drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint centre, int r, double start,
                                                                    double sweep, ColorIndex c, int lineType,
                                                                    std::uint8_t rule, int width) {
    if (r == 0) {
        drawLineFromToColorIndexLineTypeRule(centre, centre, c, lineType, rule);
        return;
    }
    // Puts the angles, in radians, in rising order whatever the sign of the sweep. Negating them
    // turns anticlockwise angles into screen ones, where y grows downwards, and p stays the
    // smaller. Start 0 with sweep pi / 2 runs from straight above the centre to its right.
    const double a1 = sweep < 0 ? start + sweep : start;
    const double a2 = sweep < 0 ? start : start + sweep;
    const double p = -a2, q = -a1;
    const bool fine = r > 100;
    // Cosine and sine of the step, which must agree with the 5 or 15 degrees in the chord count.
    const double cosStep = fine ? 0.9961946981 : 0.9659258263;
    const double sinStep = fine ? 0.08715574275 : 0.2588190451;
    const int chords = static_cast<int>(std::floor((q - p) * 180 / ((fine ? 5 : 15) * std::numbers::pi)));
    const double cx = centre.x(), cy = centre.y();
    // Extra width is added by copies shifted right and down, so the stroke grows that way and not
    // evenly about the arc. Width 3 draws five lines per chord.
    const auto chord = [&](PackedPoint from, PackedPoint to) {
        drawLineFromToColorIndexLineTypeRule(from, to, c, lineType, rule);
        for (int i = 1; i < width; ++i) {
            drawLineFromToColorIndexLineTypeRule(from + PackedPoint(i, 0), to + PackedPoint(i, 0), c, lineType, rule);
            drawLineFromToColorIndexLineTypeRule(from + PackedPoint(0, i), to + PackedPoint(0, i), c, lineType, rule);
        }
    };
    double dx = r * std::cos(p), dy = r * std::sin(p);
    PackedPoint from = at(cx + dx, cy + dy);
    for (int i = 0; i < chords; ++i) {
        // nx is kept apart because dy still needs the old dx. The rotation runs on the unrounded
        // values, so cutting to pixels does not build up from chord to chord.
        const double nx = dx * cosStep - dy * sinStep;
        dy = dx * sinStep + dy * cosStep;
        dx = nx;
        const PackedPoint to = at(cx + dx, cy + dy);
        chord(from, to);
        from = to;
    }
    // Covers what the whole steps leave over: a sweep of 100 degrees at radius 50 takes six chords
    // of 15 and this one of 10. A sweep shorter than one step is drawn by this chord alone.
    chord(from, at(cx + r * std::cos(q), cy + r * std::sin(q)));
}

// Copies by way of an image read from this driver and drawn on the other, and returns this driver
// even when nothing was copied.
DispObject* DispDriver::displayAtSizeRuleClipByOnOffsetBy(PackedPoint dest, PackedPoint size, std::uint8_t rule,
                                                          Region* clip, DispDriver* other, PackedPoint source) {
    if (size.x() <= 0 || size.y() <= 0) return this;
    lockSize(source, size);
    ImageHandle image = readImageAtSizeIntoAt(source, size, nullptr, PackedPoint());
    // Unlocks before the image is tested, so a failed read does not leave the lock held.
    unlock();
    if (!image) return this;
    other->drawImageAtSizeFromAtRuleClipByMask(dest, size, image, PackedPoint(), rule, clip, nullptr);
    freeImage(image);
    return this;
}

}  // namespace qel
