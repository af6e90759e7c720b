#pragma once

// The legend at the start of a marker's readout line: a sample of the trace the marker
// follows, in the trace's colour, line type and point mark. While the graph has more
// than one trace a click (or the selection key) moves the marker on to the next trace.
// Its model is the marker.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class XYMarker;

class TraceField : public View3d {
    QEL_CLASS(TraceField, View3d)
public:
    // The toolkit's selection key; the window's key translation produces none, event
    // scripts may.
    static constexpr std::int16_t selectKey = 14;

    bool editEnabled() const { return editEnabled_; }
    View* enableEditing() override { return editEnabled_ = true, this; }
    View* disableEditing() override { return editEnabled_ = false, this; }
    XYMarker* marker() const;

    bool leftButtonDown() override;
    bool keyboardEvent() override;
    // The marker follows the next trace of its plot, after the last (or a trace no
    // longer in the plot) the first.
    bool selectEdit();

    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* clip) override;

private:
    bool editEnabled_ = false;
};

}  // namespace qel
