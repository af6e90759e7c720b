/*
 * Draws a sample of the trace a marker follows and steps the marker through the traces of its
 * plot. A click and the selection key both end in selectEdit, which changes the marker and not the
 * field, as displayView asks the marker for its trace at each drawing. With a model that is no
 * XYMarker, marker gives null, selecting changes nothing and no sample is drawn.
 */
#include "editor/tracefield.h"

#include "editor/pointfield.h"
#include "editor/xydisplay.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"

namespace qel {

QEL_DEFINE_CLASS(TraceField, nullptr);

XYMarker* TraceField::marker() const { return dynamic_cast<XYMarker*>(model()); }

bool TraceField::selectEdit() {
    XYMarker* m = marker();
    XYDisplay* plot = m ? m->xyDisplay() : nullptr;
    if (!plot || plot->numTraces() == 0) return true;
    // With three traces, 0 leads to 1, while 2 leads to 3, which is out of range and becomes 0.
    int i = plot->traceNumberOf(m->trace()) + 1;
    if (i < 0 || i >= plot->numTraces()) i = 0;
    m->trace(plot->traceNumber(i));
    m->updateMarkerFormatters();
    if (superView()) display();
    return true;
}

// Highlighted while the pointer is inside; a release inside moves the marker on.
bool TraceField::leftButtonDown() {
    if (!editEnabled_) return false;
    bool in = false;
    do {
        const bool now = containsPt(currentEvent.position);
        // The last state is kept in the variable so that the highlight changes only when the
        // pointer crosses the edge.
        if (now != in) (in = now) ? highlight() : unHighlight();
    } while (Sensor::anyButtonDown());
    unHighlight();
    if (containsPt(currentEvent.position)) selectEdit();
    return true;
}

bool TraceField::keyboardEvent() {
    if (currentEvent.keyCode != selectKey || !editEnabled_) return false;
    return selectEdit();
}

PackedPoint TraceField::defaultExtent() {
    const double m = currentDispDriver ? currentDispDriver->magnification() : 1;
    return {static_cast<int>(30 * m), static_cast<int>(4 * m + PointField::defaultHeight())};
}

void TraceField::displayView(DispDriver& d, Region* clip) {
    super::displayView(d, clip);
    const XYMarker* m = marker();
    if (XYTrace* t = m ? m->trace() : nullptr)
        t->drawSample(d, centerLeft() + PackedPoint(5, 0), centerRight() - PackedPoint(5, 0), clip);
}

}  // namespace qel
