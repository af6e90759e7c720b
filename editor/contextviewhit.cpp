// ContextView: which pin, frame, work area or line lies at a point. Frames are asked from
// the front to the back, so a frame that covers another answers first.

#include <limits>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/workareacarrier.h"
#include "editor/workareaframe.h"
#include "model/context.h"
#include "runtime/collection.h"

namespace qel {

namespace {

bool visualRectContains(View* v, PackedPoint p) {
    const PackedPoint o = v->visualOrigin(), e = v->visualExtent();
    return o.x() <= p.x() && p.x() < o.x() + e.x() && o.y() <= p.y() && p.y() < o.y() + e.y();
}

// The nearest pin hit of the frames under the bar best; a frame under p hides those
// behind it.
template <class Ask>
PinHit nearestOfFrames(ContextView* area, PackedPoint p, PinHit hit, std::int32_t best, Ask ask) {
    for (int i = area->numDevices() - 1; i >= 0; --i) {
        View* frame = area->deviceAt(i);
        WorkAreaFrame* f = workAreaFrameOf(frame);
        if (!f) continue;
        const PinHit found = ask(f);
        if (found.found()) {
            const std::int32_t d = pointDistSquared(p, found.at);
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
        if (edge.found()) {
            hit = edge;
            best = pointDistSquared(p, edge.at);
        }
    }
    return nearestOfFrames(this, p, hit, best,
                           [&](WorkAreaFrame* f) { return f->findInputNearestAllInputs(p, allInputs); });
}

PinHit ContextView::findOutputNearestEvenIfImported(PackedPoint p, bool evenIfImported) {
    PinHit hit;
    if (!notImported() && !evenIfImported) return hit;
    std::int32_t best = 32767;
    if (carrier_) {
        const PinHit edge = carrier_->findInputTermNearest(p);
        if (edge.found()) {
            hit = edge;
            best = pointDistSquared(p, edge.at);
        }
    }
    return nearestOfFrames(this, p, hit, best, [&](WorkAreaFrame* f) { return f->findOutputNearest(p); });
}

View* ContextView::deviceContainingPt(PackedPoint p) {
    for (int i = numDevices() - 1; i >= 0; --i)
        if (WorkAreaFrame* f = workAreaFrameOf(deviceAt(i)); f && f->entireRectContainsPt(p))
            return f->deviceContainingPt(p);
    return nullptr;
}

ContextView* ContextView::contextContainingSizeWillModify(PackedPoint o, PackedPoint s, bool willModify) {
    for (int i = numDevices() - 1; i >= 0; --i) {
        View* frame = deviceAt(i);
        if (!visualRectContains(frame, o) || !visualRectContains(frame, o + s)) continue;
        WorkAreaFrame* f = workAreaFrameOf(frame);
        ContextView* inner = f ? f->contextContainingSizeWillModify(o, s, willModify) : nullptr;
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
        if (WorkAreaFrame* f = workAreaFrameOf(frame)) consider(f->lineNearWillModify(p, willModify));
        if (visualRectContains(frame, p)) return nearest;
    }
    for (int i = lineList_ ? lineList_->size() - 1 : -1; i >= 0; --i) consider(static_cast<Connection*>(lineList_->at(i)));
    return nearest;
}

}  // namespace qel
