#include "editor/alarmlamp.h"

#include "toolkit/dispdriver.h"

namespace qel {

void drawAlarmLamp(DispDriver& d, const AlarmLamp& lamp, PackedPoint at, PackedPoint size, ColorIndex color,
                   const std::string& text, FontIndex font, ColorIndex foreground, Region* clip) {
    const ColorIndex c = color;
    ColorIndex ts = c, bs = c;
    if (lamp.border3d) d.alloc3dColorsByIndexTsBs(c, &ts, &bs);
    const int W = size.x(), A = size.y(), Q = lamp.border3d ? lamp.borderWidth : 0;
    if (lamp.round) {
        const PackedPoint centre = at + PackedPoint(W / 2, A / 2);
        int r = W < A ? W / 2 : A / 2;
        if (lamp.border3d) {
            const int R = r + Q / 2 - 2;
            d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, R, 1.05, 3.15, ts, 1, ruleCopy, 0, clip);
            d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, R, 4.19, 3.15, bs, 1, ruleCopy, 0, clip);
            r -= Q;
        } else {
            r -= 1;
        }
        d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, r + 1, 0.1, 3.2, c, 1, ruleCopy, 0, clip);
        d.fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(centre, r + 1, 3.2, 3.2, c, 1, ruleCopy, 0, clip);
    } else {
        d.setClipRegion(clip);
        if (lamp.border3d) d.draw3dBoxAtSizeWidthTopIndexBottomIndex(at, {W, A}, Q, ts, bs, clip);
        d.fillColorIndexAtSizeRuleClipBy(c, at + PackedPoint(Q, Q), {W - 2 * Q + 1, A - 2 * Q + 1}, ruleCopy, clip);
    }
    if (text.empty()) return;
    const int tw = d.widthOfStringLengthInFont(text.c_str(), int(text.size()), font), fh = d.heightOf(font);
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str(), int(text.size()),
                                                          at + PackedPoint(W / 2 - tw / 2, A / 2 - fh / 2), font,
                                                          foreground, c, ruleCopy, clip);
}

}  // namespace qel
