/*
 * Draws a framed placeholder with two centred lines, the control's variable name above its object
 * type, and draws nothing when the model is not a ComControl.
 */
#include "editor/pcomcontrol.h"

#include <cstring>
#include <string>

#include "kinds/comcontrol.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/drawingtypes.h"

namespace qel {

QEL_DEFINE_CLASS(PComControl, nullptr);

Object* PComControl::initialize() {
    PTabVG::initialize();
    doLayout(false);
    return this;
}

void PComControl::displayView(DispDriver& d, Region* region) {
    const auto* control = dynamic_cast<const ComControl*>(device());
    if (!control) return;
    const PackedPoint o = origin(), e = extent();
    const ColorIndex ink = defaultFgIndex();
    d.setClipRegion(region);
    // The last pixel inside the view: an origin of 10 and a width of 100 give 109.
    const int right = o.x() + e.x() - 1, bottom = o.y() + e.y() - 1;
    const PackedPoint corners[] = {o, {right, o.y()}, {right, bottom}, {o.x(), bottom}, o};
    d.drawTraceCountColorIndexLineTypeRule(corners, 5, ink, lineSolid, ruleCopy);
    const FontIndex f = defaultFontIndex();
    const int lineHeight = d.heightOf(f);
    const std::string lines[] = {control->variableNameText(), control->objectType()};
    // Centres both lines as one block: height 60 and line height 14 start the text (60 - 28) / 2 =
    // 16 below the top.
    int y = o.y() + (e.y() - 2 * lineHeight) / 2;
    for (const std::string& line : lines) {
        const int width = d.widthOfStringInFont(line.c_str(), f);
        d.textWriteLengthAtFontForegroundBackgroundRule(line.c_str(), static_cast<int>(line.size()),
                                                        {o.x() + (e.x() - width) / 2, y}, f, ink, ink, ruleCopy);
        y += lineHeight;
    }
}

}  // namespace qel
