/*
 * Finds the window that shows an object, brings it forward and shifts it away from the run tools.
 * bringObjectIntoView first decides whether the object has a window of its own or appears as a
 * frame in its context's window. Both ways go through activate, which ends in
 * moveClearOfToolWindows, where windows are compared as boxes.
 */
#include "editor/objectinview.h"

#include <vector>

#include "editor/callgraphdlg.h"
#include "editor/callstackdlg.h"
#include "editor/contextcarrier.h"
#include "editor/devcarrier.h"
#include "editor/profilerdlg.h"
#include "editor/runtoolwindows.h"
#include "editor/watchdlg.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "toolkit/dispdriver.h"
#include "toolkit/window.h"

namespace qel {

namespace {

// The search starts with v itself, so a window answers itself.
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

// Boxes that only touch do not meet: a right edge of 100 and a left edge of 100 fail the test 100
// < 100. inside accepts equal edges.
struct Box {
    int left, top, right, bottom;  // right and bottom just outside
    bool meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool inside(const Box& o) const { return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom; }
};

Box boxOf(const View* v) {
    const PackedPoint o = v->outsideOrigin(), e = v->outsideExtent();
    return {o.x(), o.y(), o.x() + e.x(), o.y() + e.y()};
}

// The tool windows on the screen.
std::vector<Box> toolsShown() {
    // Stays empty without a workspace frame or run tools; a place then only has to lie inside the
    // client area.
    std::vector<Box> shown;
    auto* frame = dynamic_cast<WorkspaceFrame*>(mainFrame);
    const RunToolWindows* tools = frame ? frame->runTools() : nullptr;
    if (!tools) return shown;
    const ToolWindow* all[] = {tools->callStack, tools->watch, tools->profiler, tools->callGraph};
    for (const ToolWindow* t : all)
        if (t && t->isActive() && !t->erased()) shown.push_back(boxOf(t));
    return shown;
}

}  // namespace

void moveClearOfToolWindows(Window* w) {
    View* client = w ? w->superView() : nullptr;
    if (!client) return;
    const std::vector<Box> tools = toolsShown();
    const Box area = boxOf(client), now = boxOf(w);
    const int width = now.right - now.left, height = now.bottom - now.top;
    const auto clear = [&](const Box& b) {
        for (const Box& t : tools)
            if (b.meets(t)) return false;
        return b.inside(area);
    };
    if (clear(now)) return;
    constexpr int gap = 4;
    for (const Box& t : tools) {
        // Only a tool that the window overlaps offers places, but clear tests each place against
        // all the tools shown.
        if (!now.meets(t)) continue;
        // Left, right, above, below, with the size kept. Beside a tool from 300 to 500, a window
        // 200 wide would span 96 to 296 or 504 to 704.
        const Box places[] = {
            {t.left - gap - width, now.top, t.left - gap, now.bottom},
            {t.right + gap, now.top, t.right + gap + width, now.bottom},
            {now.left, t.top - gap - height, now.right, t.top - gap},
            {now.left, t.bottom + gap, now.right, t.bottom + gap + height},
        };
        for (const Box& b : places)
            if (clear(b)) {
                w->moveTo({b.left, b.top});
                return;
            }
    }
}

namespace {

void activate(Window* w) {
    if (auto* frame = dynamic_cast<WorkspaceFrame*>(mainFrame)) frame->activateRestoring(w);
    moveClearOfToolWindows(w);
}

}  // namespace

bool bringObjectIntoView(NPortDevice* object, bool contextsOpen) {
    if (!object) return false;
    // An object without a context is the top of the program, so no enclosing window could show it.
    const bool ownWindow = object->isUserFunction() || !object->context() || (contextsOpen && object->isUserObject());
    if (auto* context = dynamic_cast<Context*>(object); context && ownWindow) {
        Window* w = openContext(context);
        activate(w);
        return w != nullptr;
    }
    // Opening the context's window can create the object's view, so viewIfExists is asked again
    // afterwards; if there is still no frame, the answer is false.
    if (!object->viewIfExists()) openContext(dynamic_cast<Context*>(object->context()));
    auto* frame = dynamic_cast<DevCarrier*>(object->viewIfExists());
    if (!frame) return false;
    activate(windowAround(frame));
    frame->select();
    return true;
}

}  // namespace qel
