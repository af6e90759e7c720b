/*
 * Draws the straight logarithmic scale by stepping TicDecades through its values and handing each
 * tick to a StraightAxis, which places lines and labels.
 */
#include <cmath>

#include "toolkit/dispdriver.h"
#include "toolkit/ticaxis.h"
#include "toolkit/ticdecades.h"

namespace qel {

// Decade ticks are the major ones and the only ones labelled; no snapping.
void TicMarks::drawLogTicMarksAt(DispDriver& d, PackedPoint origin, PackedPoint size, PackedPoint offset,
                                 ColorIndex c, Region* clip, bool remember) {
    if (size.x() == 0 || size.y() == 0 || drawFlags_ == 0) return;
    if (!(lower_ > 0 && upper_ > 0)) return;
    StraightAxis axis(*this, d, origin + offset, size, c, true);
    // This also updates the view's fieldExtent_, whether or not remember is set.
    const int fieldWidth = computeFieldWidth(upper_, lower_, d);
    if (remember) axis.remember(fieldWidth);
    if (!(std::fabs(axis.axisMax - axis.axisMin) > 0)) return;
    TicDecades ticks(axis.axisMin, axis.axisMax);
    d.setClipRegion(clip);
    int n;
    if (axis.vertical) {
        // Labels stack by font height here; side by side, below, they need their text width
        // instead.
        n = labelSpacing(labelSpacing_, int(axis.height / ticks.nDecades), axis.fontH);
    } else {
        const int labelW = longerLabelWidth(*this, d, ticks.top, ticks.top - ticks.top / 10);
        n = labelSpacing(labelSpacing_, int(axis.width / (ticks.nDecades + 1)), labelW);
    }
    // The end labels must be placed before midLabel, which leaves out labels that would run into
    // them.
    if (!axis.ends()) return;
    int i = 0;
    // Steps up to the first tick inside the axis while keeping decadeCount in line with the
    // decades passed.
    for (; i <= maxTicIndex && ticks.value < axis.axisMin; ++i) ticks.advance();
    for (; i <= maxTicIndex && axis.beforeEnd(ticks.value); ++i) {
        const PackedPoint p = axis.at(ticks.value);
        if (ticks.decade) {
            axis.majorTick(p);
            if (n > 0 && ticks.decadeCount % n == 0) axis.midLabel(ticks.value, p);
        } else {
            axis.minorTick(p);
        }
        ticks.advance();
    }
}

}  // namespace qel
