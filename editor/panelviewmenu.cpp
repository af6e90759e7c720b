// The menu a copy of a context's panel offers where it is shown (a pop-up panel): the
// way back to the context's own panel and to the object that showed it.

#include <string>

#include "editor/conviewutils.h"
#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "editor/popuppanel.h"
#include "model/context.h"
#include "model/rootcontext.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"

namespace qel {

namespace {

// A view that shows a carbon copy: a pop-up panel, or a frame on one.
bool showsCarbonCopy(View* v) {
    if (dynamic_cast<PopUpPanel*>(v)) return true;
    auto* frame = dynamic_cast<PanelCarrier*>(v);
    return frame && frame->isCarbonCopy();
}

// Runs a command with the screen held still; an error passes on once it is freed.
template <class Body>
void heldStill(Body&& body) {
    DispDriver* d = currentDispDriver;
    if (d) d->displayDisable();
    int failed = 0;
    escGuard(body, [&](int code) { failed = code; });
    if (d) d->displayEnable();
    if (failed) escRaise(failed);
}

}  // namespace

MenuView* PanelView::accessMenu() {
    auto* context = dynamic_cast<Context*>(model());
    const char* name = context ? context->name() : nullptr;
    const char* kind = context ? context->defaultName() : nullptr;
    std::string title;
    if (name && kind && std::string(name) == kind) {
        title = dynamic_cast<RootContext*>(context) ? "Execution Window" : kind;
    } else {
        std::string shown = name ? name : "";
        if (shown.size() >= 26) shown = shown.substr(0, 22) + "...";
        auto* popup = dynamic_cast<PopUpPanel*>(superView());
        title = shown + " (" + (popup && !context->showOnExec() ? "Shown " : "") + (kind ? kind : "") + ")";
    }
    std::string text = "(\"Edit " + std::string(kind ? kind : "") + "\" openPanel)";
    if (context && context->isUserFunction())
        text += context->showOnExec()
                    ? R"menu(("Go To Call" [desc "Goes to object that called this UserFunction()"] openCallerSource))menu"
                    : R"menu(("Go To ShowPanel Call" [desc "Goes to object that last called ShowPanel()"] openSource))menu";
    MenuView* menu = MenuView::newOn(this, text.c_str());
    menu->title(title.c_str());
    menu->enableTitleBar();
    return menu;
}

bool PanelView::rightButtonUp() {
    if (runOnly || !notSecured()) return true;
    // A panel shown in its context's window has no menu of its own; its frames have theirs.
    if (!showsCarbonCopy(superView())) return false;
    Owned<MenuView> menu(accessMenu());
    menu->performMenuAt(currentEvent.position);
    return true;
}

PanelView* PanelView::openPanel() {
    heldStill([&] {
        auto* context = dynamic_cast<Context*>(model());
        Object* window = context ? context->contextCarrier() : nullptr;
        if (!window) return;
        msgSend(window, "open");
        msgSend(window, "toPanel");
    });
    return this;
}

PanelView* PanelView::openCallerSource() {
    heldStill([&] {
        if (auto* context = dynamic_cast<Context*>(model()))
            if (NPortDevice* caller = context->callingDevice()) ConViewUtils::highlightObject(caller);
    });
    return this;
}

PanelView* PanelView::openSource() {
    heldStill([&] {
        auto* popup = dynamic_cast<PopUpPanel*>(superView());
        if (auto* shower = dynamic_cast<NPortDevice*>(popup ? popup->showingObject() : nullptr))
            ConViewUtils::highlightObject(shower);
    });
    return this;
}

}  // namespace qel
