/*
 * Keeps the main program's window in step with the session: file name, modified flag, keyboard
 * focus and titles. The modified flag lives in the shared model session, not in the window, so
 * setting or clearing it here changes it for all users of that session. Focus requests pass
 * through panelClient(), which yields the panel only while it is the active client. Model changes
 * arrive in updateBecauseChangedAt, which handles the title and run state and leaves the rest to
 * the base class.
 */
#include "editor/rootcarrier.h"

#include "editor/contextview.h"
#include "editor/panelview.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/modelsession.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/mdiframe.h"

namespace qel {

QEL_DEFINE_CLASS(RootCarrier, nullptr);

Object* RootCarrier::initialize() {
    super::initialize();
    terminalsDisplayed_ = false;
    return this;
}

// The twin needs its own string, since free() releases the name of each window separately.
Object* RootCarrier::copy() const {
    auto* twin = static_cast<RootCarrier*>(super::copy());
    twin->currentFileName_ = currentFileName_ ? sc_strdup(currentFileName_) : nullptr;
    return twin;
}

Object* RootCarrier::free() {
    sc_free(currentFileName_);
    currentFileName_ = nullptr;
    return super::free();
}

// The new name is duplicated before the old one is freed, so passing the window's own current name
// works.
RootCarrier* RootCarrier::currentFileName(const char* name) {
    char* kept = name && !modelSession().seriousErrorHappened ? sc_strdup(name) : nullptr;
    sc_free(currentFileName_);
    currentFileName_ = kept;
    return this;
}

bool RootCarrier::isModified() const { return modelSession().modified; }

RootCarrier* RootCarrier::setModified() {
    modelSession().modified = true;
    return this;
}

RootCarrier* RootCarrier::clearModified() {
    modelSession().modified = false;
    return this;
}

// The bound is inclusive: a program loaded at revision 20000 pops its panel up, one at 20001 does
// so only when runOnly is set. Without a panel view neither does.
Object* RootCarrier::awake() {
    constexpr std::int32_t lastAlwaysPopUpRevision = 20000;
    if ((modelSession().loadRevision <= lastAlwaysPopUpRevision || runOnly) && panelView()) createPopUpPanel();
    return super::awake();
}

View* RootCarrier::panelClient() { return panelViewActive() ? panelView_ : nullptr; }

// An open, unminimized window in the main frame leaves the answer to the panel. Otherwise the
// panel must also be set to show on execute.
bool RootCarrier::couldTakeFocus() {
    View* panel = panelClient();
    if (!panel) return false;
    MDIFrame* f = mainMDIFrame();
    if (f && f->isInMDIWindowList(this) && !isMinimized()) return panel->couldTakeFocus();
    return showOnExec() && panel->couldTakeFocus();
}

// Unlike couldTakeFocus(), this ignores whether the window is open or minimized.
bool RootCarrier::canTakeFocus() {
    View* panel = panelClient();
    return panel && panel->couldTakeFocus();
}

// When the client isn't a PanelView, the driver is given null instead of a field.
void RootCarrier::setFocus() {
    DispDriver* d = currentDispDriver;
    if (!d) return;
    auto* panel = dynamic_cast<PanelView*>(panelClient());
    d->setFocus(panel ? panel->firstEditFieldNoAutoExec() : nullptr);
}

Rectangle* RootCarrier::extent(PackedPoint e) {
    // The work area as it is: sizing a window that is still reading its block builds none.
    if (clientType_ == clientTypeNone && detailView_) setClientView(detailView_);
    return super::extent(e);
}

View* RootCarrier::moveToSize(PackedPoint p, PackedPoint s) {
    // The flag is saved and put back around the base call, so whatever that call does to it is
    // undone.
    const bool modified = isModified();
    super::moveToSize(p, s);
    modified ? setModified() : clearModified();
    return this;
}

ContextCarrier* RootCarrier::help() {
    Help::help("Prop_Prog");
    return this;
}

ContextCarrier* RootCarrier::createPanel() {
    // This must be read before the base call, after which a new panel can't be told from one that
    // was already there.
    const bool had = hasPanelView();
    super::createPanel();
    return had ? this : createPopUpPanel();
}

// The program's name shows in the titles; its run state in the main window's tool bar
// and status bar.
void RootCarrier::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender != model() || (change != Change::title && change != Change::runState))
        return super::updateBecauseChangedAt(sender, change, index);
    auto* frame = dynamic_cast<WorkspaceFrame*>(mainMDIFrame());
    if (change == Change::runState) {
        if (frame) frame->displayRunState()->updateCallStack();
        // While the program runs, the main panel's first field takes the keys.
        const Context* m = contextModel();
        if (m && m->isRunning() && couldTakeFocus() && currentDispDriver) currentDispDriver->setFocus(this);
        return super::updateBecauseChangedAt(sender, change, index);
    }
    // A title change ends here, whereas a run-state change is also passed on to the base class.
    updateTitleBar();
    if (frame) frame->updateFileName();
}

}  // namespace qel
