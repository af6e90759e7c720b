// ContextView: the pages of the objects a work area holds: plain objects first under one
// title, then the user objects, each of which prints its own contents.

#include <string>
#include <vector>

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/ppconfig.h"
#include "model/nportdev.h"
#include "runtime/escapeframe.h"
#include "toolkit/printlayout.h"

namespace qel {

// Objects are printed in two passes with grid snapping off: plain objects as the loop meets them,
// user objects set aside and printed after. An error in either pass is held as a code until the
// snap setting is restored, then raised again.
ContextView* ContextView::printSubObjectsUsingDriver(const char* title, PPConfig* options, PrintLayout* layout) {
    const bool snap = DevCarrier::snapToGridEnabled();
    DevCarrier::snapToGridEnabled(false);
    const std::string t = title ? title : "";
    int failed = 0;
    escGuard(
        [&] {
            std::vector<DevCarrier*> userObjects;
            bool titled = false;
            layout->startGroup();
            for (int i = 0; i < numDevices(); ++i) {
                auto* frame = static_cast<DevCarrier*>(deviceAt(i));
                NPortDevice* m = frame->device();
                if (m && m->isUserObject()) {
                    userObjects.push_back(frame);
                    continue;
                }
                if (!options->shouldPrintObjects()) continue;
                // The title waits for the first plain object to be printed, so a work area without
                // one gets no empty heading.
                if (!titled) {
                    layout->addTitle((t + ": Object Views").c_str());
                    layout->endGroup();
                    layout->startGroup();
                    titled = true;
                }
                frame->printAllUsingDriver((t + ": " + (m && m->name() ? m->name() : "")).c_str(), options, layout);
            }
            layout->endGroup();
            layout->startGroup();
            // Either option lets user objects through, while plain ones need shouldPrintObjects.
            if (options->shouldPrintSubs() || options->shouldPrintObjects())
                for (DevCarrier* frame : userObjects) {
                    // No null test is needed: only frames with a model were set aside.
                    NPortDevice* m = frame->device();
                    frame->printAllUsingDriver((t + ": " + (m->name() ? m->name() : "")).c_str(), options, layout);
                }
            layout->endGroup();
        },
        [&](int code) { failed = code; });
    // Reached on success and failure alike, because the guard's handler only records the code.
    DevCarrier::snapToGridEnabled(snap);
    if (failed) escRaise(failed);
    return this;
}

}  // namespace qel
