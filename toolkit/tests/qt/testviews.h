#pragma once

// Views for the driver tests: a plain coloured swatch, and a panel that draws a sample of
// everything the drivers draw: bevels, fields, a check box, arrows, title-bar buttons,
// the line types, arcs, a polygon and text in a marquee.

#include "toolkit/drawingtypes.h"
#include "toolkit/view.h"

namespace qel {

class Swatch : public View {
    QEL_CLASS(Swatch, View)
public:
    void displayView(DispDriver& d, Region* clip) override;
    ColorIndex color = 0;
    // The driver the swatch was last drawn on, and the screen driver at that moment.
    DispDriver* drawnOn = nullptr;
    DispDriver* screenWhileDrawn = nullptr;
    // Raises 999 once drawn when set.
    bool failing = false;
};

class ChromePanel : public View {
    QEL_CLASS(ChromePanel, View)
public:
    void displayView(DispDriver& d, Region* clip) override;
    static constexpr const char* sampleText = "Qel 5.0 Ag";
    // Where the text stands; its marquee lies a pixel outside.
    PackedPoint textOrigin() const;
    PackedPoint textExtent(DispDriver& d) const;
    // Raises 999 from displayView when set.
    bool failing = false;
};

}  // namespace qel
