// ContextView: Clean Up Lines. Every frame goes onto the grid and every line is routed
// again, even with automatic routing switched off, which stays off afterwards.

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "toolkit/statusbar.h"

namespace qel {

ContextView* ContextView::cleanUpLines() {
    const bool wasAutoRoute = autoRoute_;
    Collection* frames = subViews();
    for (int i = 0; frames && i < frames->size(); ++i)
        if (auto* frame = dynamic_cast<DevCarrier*>(frames->at(i))) frame->snapToGrid();
    autoRoute_ = true;
    bool failed = false;
    escGuard([&] { routeLines(lineList_); }, [&](int) { failed = true; });
    autoRoute_ = wasAutoRoute;
    computeBounds();
    setModified();
    if (failed) StatusBar::displayReady();
    display();
    if (failed) classRecord()->propagateError();
    return this;
}

}  // namespace qel
