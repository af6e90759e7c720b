// ContextView: the selected objects moved as a group by the mouse. An outline of their
// frames follows the pointer; on release the frames move by the distance, on the grid,
// and their lines follow them.

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "editor/helddrawing.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/echobox.h"
#include "toolkit/region.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"

namespace qel {

namespace {

// A distance in whole grid steps, halves rounded away from zero.
int onGrid(int d) {
    const int g = DevCarrier::gridUnit;
    return (d >= 1 ? (d + g / 2) / g : (d - g / 2) / g) * g;
}

}  // namespace

void ContextView::collectLinesAt(DevCarrier* frame, Collection* lines) {
    const NPortDevice* model = frame->device();
    if (!model) return;
    for (std::int16_t i = model->numInputs(); i >= 0; --i)
        if (PolyLine* line = frame->inputConnectionAt(i)) lines->addIfAbsent(line);
    for (std::int16_t i = model->numOutputs(); i >= 0; --i)
        if (Collection* leaving = frame->outputConnectionsAt(i)) lines->mergeIfAbsent(leaving);
}

ContextView* ContextView::moveSelectedObjects() {
    Owned<Collection> list(localSelectList());
    return moveObjectsWait(list.get(), true);
}

ContextView* ContextView::moveSelectedObjectsNoWait() {
    Owned<Collection> list(localSelectList());
    return moveObjectsWait(list.get(), false);
}

ContextView* ContextView::moveObjectsWait(Collection* list, bool wait) {
    if (!list || list->isEmpty()) return this;
    Owned<EchoBox> box(EchoBox::new_());
    Owned<Collection> frames(Collection::new_());
    Owned<Collection> lines(Collection::new_());
    PackedPoint low(32767, 32767), high(-32768, -32768);
    for (int i = list->size() - 1; i >= 0; --i) {
        auto* frame = static_cast<DevCarrier*>(list->at(i));
        if (!frame) continue;
        frames->add(frame);
        box->addRectSize(frame->outsideOrigin(), frame->visualExtent());
        collectLinesAt(frame, lines.get());
        low = PackedPoint::min(low, frame->outsideOrigin());
        high = PackedPoint::max(high, frame->outsideCorner());
    }
    if (frames->isEmpty()) return this;
    box->setScrollContextScrollAll(this, true)->backgroundColorIndex(backgroundColorIndex());
    box->origin(low)->extent(high - low + onePoint);
    flush();
    box->show();
    if (wait) {
        Sensor::waitNoButton();
        Sensor::waitButton();
    }
    // A press outside the group brings the group's corner to the pointer.
    const PackedPoint p = Sensor::origin();
    if (!(low.x() < p.x() && p.x() < high.x() && low.y() < p.y() && p.y() < high.y())) {
        box->origin(p);
        box->offsetRectsBy(low - p);
    }
    const bool placed = box->moveFromUserSnapByShowXYShowUnavailableCursorExcludeConviewsValidConviewOkayMessageErrorMessage(
        PackedPoint(), 1, true, true, nullptr, nullptr, nullptr, nullptr);
    StatusBar::displayXYClear();
    box->erase();
    const PackedPoint delta = box->origin() - low;
    if (!placed || delta.isZero()) return this;
    // Only a move within this work area is built; a drop on another one leaves the frames.
    if (ConViewUtils::contextContainingPtWillModify(Sensor::origin(), true) != this) return this;
    HeldDrawing held(this);
    const PackedPoint step(onGrid(delta.x()), onGrid(delta.y()));
    if (frames->size() == 1) {
        auto* frame = static_cast<DevCarrier*>(frames->at(0));
        frame->moveTo(frame->outsideOrigin() + step);
    } else {
        for (int i = frames->size() - 1; i >= 0; --i) static_cast<DevCarrier*>(frames->at(i))->moveBy(step);
    }
    // Each line is drawn again where it was and where it runs now.
    Owned<Region> damage(Region::new_());
    for (int i = lines->size() - 1; i >= 0; --i) {
        auto* line = static_cast<Connection*>(lines->at(i));
        damage->add(line->origin(), line->corner());
        line->updatePosition();
    }
    if (autoRoute()) routeLines(lines.get());
    for (int i = lines->size() - 1; i >= 0; --i) {
        const auto* line = static_cast<Connection*>(lines->at(i));
        damage->add(line->origin(), line->corner());
    }
    for (int i = 0; i < damage->size(); ++i) displayAtSize(damage->rectList()[i].origin(), damage->rectList()[i].extent());
    computeBounds();
    if (frames->size() > 1) repaint();
    setModified();
    return this;
}

}  // namespace qel
