// ContextView: which pin, frame, work area or line lies at a point. Frames are asked from
// the front to the back, so a frame that covers another answers first.

#include <limits>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/nestedworkarea.h"
#include "editor/workareacarrier.h"
#include "model/context.h"
#include "runtime/collection.h"

namespace qel {

namespace {

bool inRect(PackedPoint o, PackedPoint e, PackedPoint p) {
    return o.x() <= p.x() && p.x() < o.x() + e.x() && o.y() <= p.y() && p.y() < o.y() + e.y();
}

bool visualRectContains(View* v, PackedPoint p) { return inRect(v->visualOrigin(), v->visualExtent(), p); }

// The nearest pin hit of the frames under the bar best; a frame under p hides those
// behind it.
template <class Ask>
PinHit nearestOfFrames(ContextView* area, PackedPoint p, PinHit hit, std::int32_t best, Ask ask) {
    for (int i = area->numDevices() - 1; i >= 0; --i) {
        auto* frame = dynamic_cast<DevCarrier*>(area->deviceAt(i));
        if (!frame) continue;
        const PinHit found = ask(frame);
        if (found.end) {
            const std::int32_t d = pointDistSquared(p, found.location);
            if (d < best) {
                best = d;
                hit = found;
            }
        }
        if (visualRectContains(frame, p)) break;
    }
    return hit;
}

}  // namespace

PinHit ContextView::findInputNearestAllInputsEvenIfImported(PackedPoint p, bool allInputs, bool evenIfImported) {
    PinHit hit;
    if (!notImported() && !evenIfImported) return hit;
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    // Inside the context its outputs are where lines end.
    if (carrier_) {
        const PinHit edge = carrier_->findOutputTermNearest(p);
        if (edge.end) {
            hit = edge;
            best = pointDistSquared(p, edge.location);
        }
    }
    return nearestOfFrames(this, p, hit, best,
                           [&](DevCarrier* f) { return f->findInputNearestAllInputs(p, allInputs); });
}

PinHit ContextView::findOutputNearestEvenIfImported(PackedPoint p, bool evenIfImported) {
    PinHit hit;
    if (!notImported() && !evenIfImported) return hit;
    std::int32_t best = 32767;
    if (carrier_) {
        const PinHit edge = carrier_->findInputTermNearest(p);
        if (edge.end) {
            hit = edge;
            best = pointDistSquared(p, edge.location);
        }
    }
    return nearestOfFrames(this, p, hit, best, [&](DevCarrier* f) { return f->findOutputNearest(p); });
}

View* ContextView::deviceContainingPt(PackedPoint p) {
    // The whole rectangle of a frame counts: its border and title too.
    for (int i = numDevices() - 1; i >= 0; --i) {
        View* frame = deviceAt(i);
        if (dynamic_cast<DevCarrier*>(frame) && inRect(frame->outsideOrigin(), frame->outsideExtent(), p)) return frame;
    }
    return nullptr;
}

ContextView* ContextView::contextContainingSizeWillModify(PackedPoint o, PackedPoint s, bool willModify) {
    for (int i = numDevices() - 1; i >= 0; --i) {
        View* frame = deviceAt(i);
        if (!visualRectContains(frame, o) || !visualRectContains(frame, o + s)) continue;
        auto* nested = dynamic_cast<NestedWorkArea*>(frame);
        ContextView* inner = nested ? nested->contextContainingSizeWillModify(o, s, willModify) : nullptr;
        return inner ? inner : this;
    }
    return this;
}

Connection* ContextView::lineNearWillModify(PackedPoint p, bool willModify) {
    // The nearest line wins wherever it was found: a farther answer of a frame asked
    // later never displaces it.
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    Connection* nearest = nullptr;
    auto consider = [&](Connection* line) {
        if (!line) return;
        const std::int32_t d = line->distanceFrom(p);
        if (d < best) {
            best = d;
            nearest = line;
        }
    };
    for (int i = numDevices() - 1; i >= 0; --i) {
        View* frame = deviceAt(i);
        if (auto* nested = dynamic_cast<NestedWorkArea*>(frame)) consider(nested->lineNearWillModify(p, willModify));
        if (visualRectContains(frame, p)) return nearest;
    }
    for (int i = lineList_ ? lineList_->size() - 1 : -1; i >= 0; --i) consider(static_cast<Connection*>(lineList_->at(i)));
    return nearest;
}

}  // namespace qel
