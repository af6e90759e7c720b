// PanelView: the pointer and the keys. A press on a frame moves it on the panel's grid;
// the frame's corner sizes it. A locked panel (secured, running, imported or a carbon
// copy) keeps its frames where they are. Enter and Escape make a field being edited
// take its text.

#include <algorithm>

#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "model/context.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

bool isRootPanel(const PanelView* panel) {
    auto* context = dynamic_cast<Context*>(panel->model());
    return context && context->isRootContext();
}

// Runs a modal outline loop; the outline goes and the error goes on either way.
template <class Loop>
void outlineLoop(View* panel, Owned<EchoBox>& echo, Loop&& loop) {
    bool failed = false;
    escGuard(loop, [&](int) { failed = true; });
    echo.release()->free();
    if (failed) panel->propagateError();
}

}  // namespace

bool PanelView::leftButtonDown() {
    if (currentDispDriver) currentDispDriver->setFocus(nullptr);
    if (isRootPanel(this)) return true;
    View* frame = deviceContainingPt(currentEvent.position);
    auto* context = dynamic_cast<Context*>(model());
    if (!frame || (context && context->isImported())) return false;
    interactiveMove(frame);
    return true;
}

View* PanelView::interactiveMove(View* v) {
    auto* frame = dynamic_cast<PanelCarrier*>(v);
    if (!frame || isLocked()) return syncUpCarbonCopies();
    const PackedPoint o = frame->outsideOrigin(), e = frame->outsideExtent();
    const bool wasDown = Sensor::anyButtonDown();
    Owned<EchoBox> echo(EchoBox::new_());
    auto place = [&] {
        const PackedPoint p = currentEvent.position;
        const bool inside = p.x() >= o.x() && p.y() >= o.y() && p.x() < o.x() + e.x() && p.y() < o.y() + e.y();
        echo->origin(inside ? o : p)->extent(e);
    };
    echo->backgroundColorIndex(backgroundColorIndex());
    place();
    outlineLoop(this, echo, [&] {
        echo->show();
        Sensor::waitButton();
        if (!wasDown) {
            echo->erase();
            place();
            echo->show();
        }
        echo->moveFromUserSnapBy(origin(), gridSize_);
        echo->erase();
        const PackedPoint to = echo->origin();
        if (!frame->erased()) frame->erase();
        if (to != o) {
            frame->outsideOrigin(to);
            const PackedPoint inside = PackedPoint::max(to, origin());
            if (inside != to) frame->outsideOrigin(inside);
            setModified();
        }
        frame->toFront();
        frame->show();
        computeBounds();
    });
    fieldOrderStale_ = true;
    computeFieldOrdering();
    return syncUpCarbonCopies();
}

View* PanelView::interactiveSize(View* v) {
    auto* frame = dynamic_cast<PanelCarrier*>(v);
    if (!frame || isLocked()) return syncUpCarbonCopies();
    const PackedPoint o = frame->visualOrigin(), e = frame->visualExtent();
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[sizeCursor]);
    Owned<EchoBox> echo(EchoBox::new_());
    echo->backgroundColorIndex(backgroundColorIndex())->origin(o)->extent(e);
    outlineLoop(this, echo, [&] {
        Sensor::waitButton();
        echo->sizeFromUserSnapByShowWH(gridSize_, true);
        const PackedPoint a = echo->origin(), b = echo->corner();
        const PackedPoint at = PackedPoint::min(a, b);
        const PackedPoint size(std::max(std::abs(b.x() - a.x()) + 1, gridSize_),
                               std::max(std::abs(b.y() - a.y()) + 1, gridSize_));
        if (at != o || size != e) {
            frame->moveToSize(at, size);
            setModified();
        }
        frame->toFront();
    });
    d->popCursor();
    computeBounds();
    return syncUpCarbonCopies();
}

bool PanelView::keyboardEvent() {
    if (currentEvent.keyTextLength == 1 && (currentEvent.keyText[0] == 13 || currentEvent.keyText[0] == 27)) {
        // The field being edited takes its text.
        DispDriver* d = currentDispDriver;
        if (View* focus = d ? d->getFocus() : nullptr) {
            d->setFocus(nullptr);
            d->setFocus(focus);
        }
        return true;
    }
    return super::keyboardEvent();
}

}  // namespace qel
