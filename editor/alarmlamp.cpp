/*
 * Paints the lamp from back to front: the bevel's two shades, then the face in the zone's colour,
 * then the text. Each shape has its own text rectangle, and the text is left out when that
 * rectangle is empty or no clip region results from it. The face is centred on the lamp's own
 * size, while the text's lower limit follows the view's height.
 */
#include "editor/alarmlamp.h"

#include <algorithm>
#include <cmath>

#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"

namespace qel {

void drawAlarmLamp(DispDriver& d, const AlarmLamp& lamp, PackedPoint at, PackedPoint size, int height, ColorIndex color,
                   const std::string& text, FontIndex font, ColorIndex foreground, Region* clip) {
    const ColorIndex c = color;
    ColorIndex ts = c, bs = c;
    if (lamp.border3d) d.alloc3dColorsByIndexTsBs(c, &ts, &bs);
    const int W = size.x(), A = size.y(), H = height, Q = lamp.border3d ? lamp.borderWidth : 0;
    const int fh = d.heightOf(font);
    // The text keeps inside the lamp: on a round one, within the chord at its half height.
    PackedPoint textFrom = at + PackedPoint(lamp.borderWidth + 1, lamp.borderWidth + 1);
    PackedPoint textTo = at + PackedPoint(W - lamp.borderWidth - 2, H - lamp.borderWidth - 2);
    if (lamp.round) {
        const PackedPoint centre = at + PackedPoint(W / 2, A / 2);
        int r = W < A ? W / 2 : A / 2;
        if (lamp.border3d) {
            const int R = r + Q / 2 - 2;
            // The angles are radians. Each sweep is slightly more than half a turn, so the light
            // and dark halves overlap by a sliver instead of leaving a gap.
            d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, R, 1.05, 3.15, ts, 1, ruleCopy, 0, clip);
            d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, R, 4.19, 3.15, bs, 1, ruleCopy, 0, clip);
            r -= Q;
        } else {
            r -= 1;
        }
        d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, r + 1, 0.1, 3.2, c, 1, ruleCopy, 0, clip);
        d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, r + 1, 3.2, 3.2, c, 1, ruleCopy, 0, clip);
        const int g = (H - 2 * r) / 2;
        // Half the chord at half the font's height: r 20 and fh 24 give sqrt(400 - 144) = 16, so
        // 32 pixels for text. A font too tall gives 0, which puts the right edge left of the left
        // one, and the text is skipped.
        const int k = fh / 2 < r ? static_cast<int>(std::sqrt(double(r) * r - double(fh / 2) * (fh / 2))) : 0;
        textFrom = {centre.x() - k, at.y() + std::max(lamp.borderWidth, g)};
        textTo = {centre.x() + k - 1, at.y() + std::min(g + 2 * r, H - lamp.borderWidth) - 1};
    } else {
        d.setClipRegion(clip);
        if (lamp.border3d) d.draw3dBoxAtSizeWidthTopIndexBottomIndex(at, {W, A}, Q, ts, bs, clip);
        d.fillColorIndexAtSizeRuleClipBy(c, at + PackedPoint(Q, Q), {W - 2 * Q + 1, A - 2 * Q + 1}, ruleCopy, clip);
    }
    if (text.empty() || textTo.x() < textFrom.x() || textTo.y() < textFrom.y()) return;
    // Text is clipped by a region of its own, so the caller's clip is not narrowed.
    Owned<Region> textClip(clip ? clip->copyAreaWithin(textFrom, textTo) : Region::new_()->add(textFrom, textTo));
    if (!textClip) return;
    const int tw = d.widthOfStringLengthInFont(text.c_str(), int(text.size()), font);
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str(), int(text.size()),
                                                          at + PackedPoint(W / 2 - tw / 2, A / 2 - fh / 2), font,
                                                          foreground, c, ruleCopy, textClip.get());
}

}  // namespace qel
