// ContextCarrier: a user function's window turns its function back into a user object,
// put down where the user places its icon. The same object becomes the user object, so
// its pins, objects, lines and panel stay as they were; it leaves the program's
// functions, and the objects that called it find it no more.

#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "model/context.h"
#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/change.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/mdiframe.h"
#include "toolkit/statusbar.h"

namespace qel {

namespace {

// The size of the icon frame a user object of the function's name gets.
PackedPoint userObjectIconSize(Context* function) {
    Object* made = IPFiler::createViewOfType(carrierClient, IPFiler::indexOfDeviceName("CONTEXT"));
    Owned<DevCarrier> frame(dynamic_cast<DevCarrier*>(made));
    if (!frame) {
        if (made) made->free();
        return {DevCarrier::gridUnit * 8, DevCarrier::gridUnit * 4};
    }
    frame->model(function);
    Owned<MemStream> iconOnly(MemStream::new_()->readFromMemory(sc_strdup("(active icon)\n(icon)\n")));
    static_cast<DepObject*>(frame.get())->getFrom(iconOnly.get());
    frame->awake();
    return frame->outsideExtent();
}

}  // namespace

bool ContextCarrier::makeUOAllowed() const { return contextModel() && notRunning() && notImported(); }

ContextCarrier* ContextCarrier::convertUFtoUO() {
    refuseWhileRunning();
    auto* function = dynamic_cast<UserFunc*>(contextModel());
    auto* root = function ? dynamic_cast<RootContext*>(function->rootContext()) : nullptr;
    if (!root || function->isImported()) return this;
    function->stopProgram();
    const PackedPoint size = userObjectIconSize(function);
    // Not into the function itself, nor into a user object inside it.
    Owned<Collection> own(Collection::new_());
    if (detailView_) own->add(detailView_);
    PackedPoint at;
    ContextView* target = ContextView::placeOutline(nullptr, {{PackedPoint(), size}}, size, at,
                                                    "Place UserObject icon [Esc to cancel]",
                                                    "UserObject icon cannot be placed here [Esc to Cancel]", own.get());
    if (target) adoptAsUserObject(function, root, target, at);
    StatusBar::displayReady();
    return this;
}

Context* ContextCarrier::adoptAsUserObject(UserFunc* function, RootContext* root, ContextView* target, PackedPoint at) {
    function->library(nullptr);
    root->removeUF(function);
    function->NPortDevice::context(nullptr);
    model(nullptr);
    auto* object = function->transformIntoKind(Context::classRecord());
    object->devTypeIndex(IPFiler::indexOfDeviceName("CONTEXT"));
    model(object);
    updateTitleBar();

    Context* parent = target->contextModel();
    parent->addDevice(object);
    target->placeUnplacedObjects(ContextView::EmptyArea::keep);
    if (DevCarrier* frame = target->presentationViewFor(object)) {
        frame->erase();
        frame->outsideOrigin(at);
        frame->snapToGrid();
        frame->show();
    }
    object->uncompile();
    object->changed(Change::title);
    parent->uncompile();
    target->computeBounds();
    target->display();
    target->setModified();
    return object;
}

}  // namespace qel
