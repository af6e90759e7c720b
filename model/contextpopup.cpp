// Context: its pop-up panel. The window is the editor's (made through its link); the
// context decides when it shows and hides.

#include "model/context.h"
#include "model/editorlinks.h"
#include "model/popupwindow.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"

namespace qel {

namespace {

// A null panel gives null too, so callers need one check for both no panel and a panel of another
// kind.
PopupWindow* windowOf(Object* panel) { return dynamic_cast<PopupWindow*>(panel); }

// The context's window, made when the editor can make one.
PopupWindow* popupFor(Context* context) {
    // Made on first need and then kept. Without an editor link there is no maker, and the show
    // calls become no-ops. A panel that is no PopupWindow is still stored, but the result is null.
    if (!context->popupPanel()) {
        auto make = editorLinks().makePopupPanel;
        Object* panel = make ? make(context) : nullptr;
        if (!panel) return nullptr;
        context->popupPanel(panel);
        if (PopupWindow* w = windowOf(panel)) w->originWasSet(false);
    }
    return windowOf(context->popupPanel());
}

}  // namespace

Context* Context::showOnExec(bool flag) {
    showOnExec_ = flag;
    return this;
}

// Hidden first, so a panel that is already up is set up afresh for its new showing object.
// Clearing originWasSet undoes an earlier showPopupPanelOriginExtent().
Context* Context::showPopupPanel(Object* showingObject) {
    PopupWindow* w = popupFor(this);
    if (!w) return this;
    w->hidePanel();
    w->showOnExec(false);
    w->originWasSet(false);
    w->showingObject(showingObject);
    w->showPanel();
    return this;
}

Context* Context::showPopupPanelOriginExtent(std::int32_t origin, std::int32_t extent, Object* showingObject) {
    PopupWindow* w = popupFor(this);
    if (!w) return this;
    w->showOnExec(false);
    w->hidePanel();
    // Placed while hidden and before showPanel(), so the window comes up at the given place;
    // originWasSet then marks the place as chosen by the caller.
    w->placeAt(origin, extent);
    w->originWasSet(true);
    w->showingObject(showingObject);
    w->showPanel();
    return this;
}

// Uses the stored panel only: hiding never makes a window.
Context* Context::hidePopupPanel() {
    if (PopupWindow* w = windowOf(popupPanel_)) w->hidePanel();
    return this;
}

Context* Context::printObject() {
    PopupWindow* shown = windowOf(popupPanel_);
    // The visible panel prints itself unless the context is secured (locked_, not popupLocked_).
    // Otherwise a panel is made just for this print, never stored in popupPanel_, and freed on
    // return.
    if (!locked_ && shown && shown->isShowing()) {
        shown->printObject();
        return this;
    }
    auto make = editorLinks().makePopupPanel;
    Owned<Object> panel(make ? make(this) : nullptr);
    if (PopupWindow* w = windowOf(panel.get())) w->printObject();
    return this;
}

// Without a panel the flag is left as it was, so a lock asked for before the first show is not
// remembered.
Context* Context::lockPopupPanel() {
    if (popupPanel_) popupLocked(true);
    return this;
}

Context* Context::unlockPopupPanel() {
    if (popupPanel_) popupLocked(false);
    return this;
}

Context* Context::showShowOnExecPanel() {
    if (!showOnExec_) return this;
    PopupWindow* w = popupFor(this);
    if (!w) return this;
    w->hidePanel();
    // Tells the window that the run opened it, where the two calls above clear the same mark. Its
    // origin flag and showing object are left alone.
    w->showOnExec(true);
    w->showPanel();
    return this;
}

Context* Context::hideShowOnExecPanel() {
    // The root context's panel stays up here; postRun() is what hides it.
    if (isRootContext() || !showOnExec_) return this;
    return hidePopupPanel();
}

void Context::executeAsyncStop() { hideShowOnExecPanel(); }

bool RootContext::popupPanelVisible() const {
    auto* w = dynamic_cast<PopupWindow*>(popupPanel());
    return w && w->isShowing();
}

}  // namespace qel
