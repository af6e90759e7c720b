// ContextView: the selected objects moving into a new context, for Create UserObject and
// Create UserFunction. The frames go over to the new context's work area as they stood,
// the joins are cut at the border (SelectionSplit), and the object that stands for the
// new context takes the selection's place.

#include <string>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/linedialog.h"
#include "editor/selectionsplit.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"

namespace qel {

namespace {

// The room left round the objects in the new work area.
constexpr int subMargin = 60;

}  // namespace

std::vector<DevCarrier*> ContextView::selectedFramesInOrder(std::vector<NPortDevice*>& objects, PackedPoint& low,
                                                           PackedPoint& high) const {
    Owned<Collection> list(localSelectList());
    std::vector<DevCarrier*> frames = framesInContextOrder(list.get());
    low = PackedPoint(32767, 32767);
    high = PackedPoint(-32768, -32768);
    for (DevCarrier* f : frames) {
        objects.push_back(f->device());
        low = PackedPoint::min(low, f->outsideOrigin());
        high = PackedPoint::max(high, f->outsideCorner());
    }
    return frames;
}

ContextView* ContextView::moveFramesInto(Context* into, const SelectionSplit& split,
                                         const std::vector<DevCarrier*>& frames) {
    ContextCarrier* window = ContextCarrier::forContext(into);
    // Made before the objects arrive, the work area places nothing of its own.
    ContextView* inner = window ? window->detailView() : nullptr;
    PackedPoint low(32767, 32767), high(-32768, -32768);
    for (DevCarrier* f : frames) {
        low = PackedPoint::min(low, f->outsideOrigin());
        high = PackedPoint::max(high, f->outsideCorner());
    }
    for (DevCarrier* f : frames) {
        unSelectDevice(f);
        f->freeConnections();
        f->erase();
        detachDevice(f);
        if (carrier_) carrier_->removeFromUserPanels(f);
    }
    split.moveInto(into);
    if (!inner) {
        for (DevCarrier* f : frames) f->free();
        return nullptr;
    }
    const PackedPoint shift = inner->origin() + PackedPoint(subMargin, subMargin) - low;
    for (DevCarrier* f : frames) {
        f->forgetRelativeOrigin();
        f->outsideOrigin(f->outsideOrigin() + shift);
        inner->attachFrame(f);
    }
    if (!frames.empty())
        inner->outsideExtent(high - low + PackedPoint(2 * subMargin + 1, 2 * subMargin + 1));
    inner->drawUnshownLines(inner->framesByModel());
    inner->computeBounds();
    inner->keepAnchor();
    return inner;
}

DevCarrier* ContextView::placeStandIn(NPortDevice* stand, DeviceRun* into, const SelectionSplit& split, PackedPoint low,
                                      PackedPoint high, bool centre) {
    Context* ctx = contextModel();
    ctx->addDevice(stand);
    split.joinOutside(stand);
    into->uncompile();
    ctx->uncompile();
    // The work area may have been emptied; it stays as large as its window.
    placeUnplacedObjects(EmptyArea::keep);
    DevCarrier* frame = presentationViewFor(stand);
    if (frame) {
        if (centre) {
            const PackedPoint middle((low.x() + high.x()) / 2, (low.y() + high.y()) / 2);
            frame->outsideOrigin(middle - PackedPoint(frame->outsideWidth() / 2, frame->outsideHeight() / 2));
            frame->snapToGrid();
            frame->updateLines(true);
        }
        selectDevice(frame);
    }
    computeBounds();
    display();
    setModified();
    return frame;
}

ContextView* ContextView::createUserObject() {
    std::string title = "UserObject";
    if (askName("Create UserObject", "UserObject Title:", title)) makeUserObjectTitled(title.c_str());
    return this;
}

Context* ContextView::makeUserObjectTitled(const char* title) {
    if (!notRunning()) errNumber(900);
    Context* ctx = contextModel();
    if (!ctx) return nullptr;
    std::vector<NPortDevice*> objects;
    PackedPoint low, high;
    const std::vector<DevCarrier*> frames = selectedFramesInOrder(objects, low, high);
    const SelectionSplit split = SelectionSplit::of(ctx, objects);
    ctx->stopProgram();
    Owned<NPortDevice> made(newStandInOfKind("CONTEXT"));
    auto* object = dynamic_cast<Context*>(made.get());
    if (!object) errNamed(NamedError::cannotMakeUserObject);
    object->name(title);
    object->trigMode(ctx->trigMode());
    made.release();
    moveFramesInto(object, split, frames);
    placeStandIn(object, object, split, low, high, !frames.empty());
    return object;
}

}  // namespace qel
