/*
 * Draws fixed scenes through whichever DispDriver is passed in. ChromePanel allocates its colours
 * and font from that driver on each draw, while Swatch fills with the index it was given. The
 * panel writes its text at textOrigin in the font that textExtent measures with, so a caller can
 * work out which pixels the text covers. Either view raises error 999 while drawing if its failing
 * flag is set.
 */
#include "toolkit/tests/qt/testviews.h"

#include <cstring>
#include <numbers>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(Swatch, nullptr);
QEL_DEFINE_CLASS(ChromePanel, nullptr);

void Swatch::displayView(DispDriver& d, Region* clip) {
    // Both pointers are stored before the fill and the raise, so they can be read even after a
    // draw that ended in error 999.
    drawnOn = &d;
    screenWhileDrawn = currentDispDriver;
    d.fillColorIndexAtSizeRuleClipBy(color, origin(), extent(), ruleCopy, clip);
    if (failing) errorNumberWithStr(999, "swatch fails");
}

namespace {

FontIndex sampleFont(DispDriver& d) { return d.allocFontByNamePointSizeBoldItalic("Arial", 13, false, false); }

}  // namespace

PackedPoint ChromePanel::textOrigin() const { return origin() + PackedPoint(8, 96); }

// The font is allocated on the driver that measures, since font indices and text sizes belong to a
// driver.
PackedPoint ChromePanel::textExtent(DispDriver& d) const {
    const FontIndex font = sampleFont(d);
    return {d.widthOfStringLengthInFont(sampleText, static_cast<int>(std::strlen(sampleText)), font),
            d.heightOf(font)};
}

void ChromePanel::displayView(DispDriver& d, Region* clip) {
    // The raise comes before any allocation or drawing, whereas a failing Swatch has already sent
    // its fill.
    if (failing) errorNumberWithStr(999, "panel fails");
    const PackedPoint o = origin();
    const auto at = [o](int x, int y) { return o + PackedPoint(x, y); };
    const ColorIndex face = d.allocColorByRGB(192, 192, 192);
    const ColorIndex light = d.allocColorByRGB(255, 255, 255);
    const ColorIndex shade = d.allocColorByRGB(128, 128, 128);
    const ColorIndex dark = d.allocColorByRGB(0, 0, 0);
    const ColorIndex blue = d.allocColorByRGB(0, 0, 160);
    const ColorIndex red = d.allocColorByRGB(200, 0, 0);
    d.fillColorIndexAtSizeRuleClipBy(face, o, extent(), ruleCopy, clip);
    d.draw3dBoxAtSizeWidthTopIndexBottomIndex(at(4, 4), {60, 30}, 2, light, shade);
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(at(70, 4), {60, 20}, shade, dark, face,
                                                                          light);
    d.drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
        at(140, 4), {13, 13}, shade, dark, face, light, light, dark, true);
    d.drawArrowAtSizeColorIndexVerticalUpLeftPushed(at(160, 4), {16, 16}, dark, true, true, false);
    d.drawArrowAtSizeColorIndexVerticalUpLeftPushed(at(178, 4), {16, 16}, dark, false, true, true);
    // The buttons stand at x 4, 22, 40 and 58. Type 2 is the pushed one and type 3 the disabled
    // one.
    for (int type = 0; type < 4; ++type)
        d.drawTitleBarButtonAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexForegroundIndexTypePushedEnabled(
            at(4 + 18 * type, 40), {16, 16}, light, face, shade, dark, dark, type, type == 2, type != 3);
    // Line types start at 1 here; type 1 lies at y 61 and type 9 at y 85, three pixels apart.
    for (int type = 1; type <= 9; ++type)
        d.drawLineFromToColorIndexLineTypeRule(at(4, 58 + 3 * type), at(100, 58 + 3 * type), dark, type, ruleCopy);
    d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(at(150, 60), 20, 0, 1.5 * std::numbers::pi, blue,
                                                         lineSolid, ruleCopy, 2);
    d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidth(at(110, 70), 12, 0.25, 2, red, lineSolid, ruleCopy, 1);
    const PackedPoint triangle[] = {at(175, 85), at(195, 85), at(185, 110)};
    d.fillTraceCountColorIndexRule(triangle, 3, blue, ruleCopy);
    const FontIndex font = sampleFont(d);
    const PackedPoint text = textOrigin();
    d.textWriteLengthAtFontForegroundBackgroundRule(sampleText, static_cast<int>(std::strlen(sampleText)), text,
                                                    font, dark, face, ruleCopy);
    // The marquee gets no clip region and starts from the same point as the text, so the two move
    // together.
    d.textOutlineAtColorFontClipBy(sampleText, text, red, font, nullptr);
}

}  // namespace qel
