#include "editor/objectinview.h"

#include "editor/contextcarrier.h"
#include "editor/devcarrier.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "toolkit/dispdriver.h"
#include "toolkit/window.h"

namespace qel {

namespace {

Window* windowAround(View* v) {
    for (; v; v = v->superView())
        if (v->isKindOf(Window::classRecord())) return static_cast<Window*>(v);
    return nullptr;
}

// Opens a context's edit window, made when it has none yet; answers the window.
Window* openContext(Context* context) {
    ContextCarrier* carrier = ContextCarrier::forContext(context);
    if (!carrier) return nullptr;
    carrier->open();
    return carrier;
}

void activate(Window* w) {
    if (auto* frame = dynamic_cast<WorkspaceFrame*>(mainFrame)) frame->activateRestoring(w);
}

}  // namespace

bool bringObjectIntoView(NPortDevice* object, bool contextsOpen) {
    if (!object) return false;
    const bool ownWindow = object->isUserFunction() || !object->context() || (contextsOpen && object->isUserObject());
    if (auto* context = dynamic_cast<Context*>(object); context && ownWindow) {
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
