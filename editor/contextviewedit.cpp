// ContextView: the edits an object's menu asks of its work area — whether an object has
// lines to others, and deleting an object with its lines.

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"

namespace qel {

// A line from an object to itself does not count.
bool ContextView::hasConn(DevCarrier* frame) const {
    NPortDevice* m = frame ? frame->device() : nullptr;
    if (!m) return false;
    for (int i = m->numInputs(); i >= 0; --i) {
        auto* line = static_cast<Connection*>(frame->inputConnectionAt(static_cast<std::int16_t>(i)));
        if (line && line->sourceDevice() != frame) return true;
    }
    for (int i = m->numOutputs(); i >= 0; --i) {
        const Collection* lines = frame->outputConnectionsAt(static_cast<std::int16_t>(i));
        for (int k = lines ? lines->size() - 1 : -1; k >= 0; --k)
            if (static_cast<Connection*>(lines->at(k))->destDevice() != frame) return true;
    }
    return false;
}

// Delete of one object cuts it to the clipboard.
ContextView* ContextView::deleteDevice(DevCarrier* frame) {
    if (!notRunning()) errNumber(900);
    Owned<Collection> list(Collection::new_());
    list->add(frame);
    return cutObjectsIn(list.get());
}

}  // namespace qel
