#include "editor/objectinview.h"

#include "editor/devcarrier.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "runtime/msgruntime.h"
#include "toolkit/dispdriver.h"
#include "toolkit/window.h"

namespace qel {

namespace {

Window* windowAround(View* v) {
    for (; v; v = v->superView())
        if (v->isKindOf(Window::classRecord())) return static_cast<Window*>(v);
    return nullptr;
}

// Opens a context's edit window; answers the window.
Window* openContext(Context* context) {
    Object* carrier = context ? context->contextCarrier() : nullptr;
    if (!carrier || !carrier->respondsTo("open")) return nullptr;
    msgSend(carrier, "open");
    return carrier->isKindOf(View::classRecord()) ? windowAround(static_cast<View*>(carrier)) : nullptr;
}

void activate(Window* w) {
    if (auto* frame = dynamic_cast<WorkspaceFrame*>(mainFrame)) frame->activateRestoring(w);
}

}  // namespace

bool bringObjectIntoView(NPortDevice* object) {
    if (!object) return false;
    if (auto* context = dynamic_cast<Context*>(object); context && (object->isUserFunction() || !object->context())) {
        Window* w = openContext(context);
        activate(w);
        return w != nullptr;
    }
    if (!object->viewIfExists()) openContext(dynamic_cast<Context*>(object->context()));
    auto* frame = dynamic_cast<DevCarrier*>(object->viewIfExists());
    if (!frame) return false;
    activate(windowAround(frame));
    frame->select();
    return true;
}

}  // namespace qel
