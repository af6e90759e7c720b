// ContextView: the breakpoint commands of the work area's menu, sent on to the selected
// objects' frames or to the work area's program, and the lines the user points at:
// probed or deleted.

#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "model/context.h"
#include "runtime/collection.h"

namespace qel {

namespace {

ContextView* eachSelected(ContextView* area, DevCarrier* (DevCarrier::*command)()) {
    Collection* selection = ContextView::selectList();
    for (int i = 0; selection && i < selection->size(); ++i) {
        Object* entry = selection->at(i);
        if (entry && entry != area)
            if (auto* frame = dynamic_cast<DevCarrier*>(entry)) (frame->*command)();
    }
    return area;
}

}  // namespace

ContextView* ContextView::toggleBreakpoint() { return eachSelected(this, &DevCarrier::toggleBreakpoint); }
ContextView* ContextView::setBreakpoint() { return eachSelected(this, &DevCarrier::setBreakpoint); }
ContextView* ContextView::clearBreakpoint() { return eachSelected(this, &DevCarrier::clearBreakpoint); }

ContextView* ContextView::lineProbe() {
    ConViewUtils::lineProbe();
    return this;
}

ContextView* ContextView::deleteLine() {
    ConViewUtils::deleteLine();
    return this;
}

ContextView* ContextView::clearBreakpoints() {
    if (Context* context = contextModel()) context->clearBreakpoints();
    repaint();
    return this;
}

}  // namespace qel
