// A copy of a graph view (a panel takes one of the graph's open view): the plot area's
// own copy, with its scales, traces and markers, and the annotation parts made for it as
// the view makes them for its scales and traces, each bound to the copy.

#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "runtime/owned.h"

namespace qel {

void XYGraphView::replaceDisplay(XYDisplay* d) {
    Owned<XYDisplay> taken(d);
    removeParts();
    display_->removeDependent(this);
    display_->removeFromSuperView();
    display_->free();
    display_ = taken.release();
    display_->attachTo(this);
    display_->addDependent(this);
}

Object* XYGraphView::copy() const {
    Owned<XYGraphView> twin(static_cast<XYGraphView*>(XYGraphView::new_()));
    // The graph gives the twin its trace buttons, one per trace as here.
    twin->model(View::model());
    twin->replaceDisplay(static_cast<XYDisplay*>(display_->copy()));
    XYDisplay* d = twin->display_;
    for (int i = 1; i < d->numScales(); ++i) twin->addScaleParts(i);
    // The traces read the graph through the view that shows them.
    for (int t = 0; t < d->numTraces(); ++t) d->traceNumber(t)->modelTraceNum(twin.get(), t);
    twin->syncButtons();
    // The appearance this view was given; the parts keep theirs where it is the default.
    if (background_ != twin->background_) twin->backgroundColorIndex(background_);
    if (foregroundColorIndex() != twin->foregroundColorIndex()) twin->foregroundColorIndex(foregroundColorIndex());
    if (font() != twin->font()) twin->font(font());
    if (ticFont_ != twin->ticFont_) twin->ticLabelFont(ticFont_);
    if (d->trackingEnabled()) twin->trackingEnabled(true);
    for (int i = 0; i < d->numMarkers(); ++i)
        if (XYMarker* m = d->markerNumber(i); m->markerEnabled()) twin->attachMarker(m);
    twin->syncRangeFields();
    twin->updateUnits();
    if (d->isPolar()) twin->syncRefParts(false);
    twin->displayMode_ = displayMode_;
    twin->applyMode();
    twin->outsideOrigin(outsideOrigin());
    twin->outsideExtent(outsideExtent());
    return twin.release();
}

}  // namespace qel
