// The data-flow display: boxes travelling along the frame's lines while a program runs
// with it switched on. Each line's box runs to its end before the next starts.

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/modelsession.h"
#include "runtime/collection.h"
#include "runtime/idlist.h"
#include "runtime/owned.h"
#include "toolkit/polyline.h"
#include "toolkit/region.h"
#include "toolkit/visibleregion.h"

namespace qel {

namespace {

// The line's box, clipped to what can be seen of the work area it lies on.
void animate(PolyLine* line, ContextView* area) {
    if (!line || !area) return;
    Owned<Region> clip(visibleRegionOf(area));
    line->animateClipBy(clip.get());
}

// The lines of one output, from the last drawn to the first.
void animateAll(const Collection* lines, ContextView* area) {
    for (int k = lines ? lines->size() - 1 : -1; k >= 0; --k) animate(static_cast<PolyLine*>(lines->at(k)), area);
}

bool shown(const DevCarrier* frame) { return !frame->erased() && frame->isAttachedToDisplay(); }

}  // namespace

DevCarrier* DevCarrier::animateInput(std::int16_t n) {
    if (!modelSession().dataFlowEnabled || !shown(this)) return this;
    animate(inputConnectionAt(n), workArea());
    return this;
}

// Output 0 is the sequence output, never animated; an error output only by its own call.
DevCarrier* DevCarrier::fireTorpedoes(const std::uint8_t* flags, int count) {
    if (!outputConnections_ || !shown(this)) return this;
    for (int i = 1; i < outputConnections_->capacity(); ++i) {
        if (flags && (i > count || !flags[i - 1])) continue;
        const OutputTerm* pin = device() ? device()->outputAt(static_cast<std::int16_t>(i)) : nullptr;
        if (pin && pin->isExceptionPin()) continue;
        animateAll(outputConnectionsAt(static_cast<std::int16_t>(i)), workArea());
    }
    return this;
}

DevCarrier* DevCarrier::fireErrorTorpedoes() {
    if (!outputConnections_ || !shown(this)) return this;
    const int last = outputConnections_->capacity() - 1;
    const OutputTerm* pin = device() && last > 0 ? device()->outputAt(static_cast<std::int16_t>(last)) : nullptr;
    if (!pin || !pin->isExceptionPin()) return this;
    animateAll(outputConnectionsAt(static_cast<std::int16_t>(last)), workArea());
    return this;
}

}  // namespace qel
