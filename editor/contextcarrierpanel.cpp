// ContextCarrier: the context's operator panel. The window makes it, fills it from the
// objects selected on its work area, switches between the panel and the work area (by
// command or by the two picture buttons at the left of its title bar) and deletes it.

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/panelview.h"
#include "editor/titlebar.h"
#include "model/context.h"
#include "model/runcontrol.h"
#include "runtime/block.h"
#include "runtime/collection.h"
#include "runtime/scmemory.h"
#include "toolkit/bitmapbutton.h"

namespace qel {

namespace {

// The window holds one panel in panelView_ and shows either it or the work area as its client
// view. createPanel makes the panel and registers the window as its dependent, and deletePanel
// undoes both. addToUserPanel makes a panel if needed, fills it from the selection and ends in
// toPanel. The title bar buttons send toPanel and toDetail, and addUserProgButtons sets them to
// match clientType_.
constexpr PackedPoint viewButtonSize{16, 14};

// The action is bound to the window by selector name, so toPanel and toDetail must stay reachable
// under those strings. The colours are copied once, when the button is made.
View* newViewButton(ContextCarrier* window, const char* up, const char* down, const char* selector) {
    auto* b = BitmapButton::new_();
    b->label("");
    b->disableKeyboard();
    b->upPixmapFileName(up);
    b->downPixmapFileName(down);
    b->buttonBehaviour(2);
    b->onAction(Block::new_()->receiverSelector(window, selector));
    b->backgroundColorIndex(window->backgroundColorIndex());
    b->foregroundColorIndex(window->foregroundColorIndex());
    b->titleVisible(false);
    b->retainFocusAfterEdit(false);
    b->outsideExtent(viewButtonSize);
    return b;
}

}  // namespace

bool ContextCarrier::notSecured() const {
    const Context* m = contextModel();
    return !m || !m->isSecured();
}

// Creating and deleting are allowed under the same conditions except for the last one, so they are
// never both allowed. No model means neither.
bool ContextCarrier::createPanelAllowed() const {
    const Context* m = contextModel();
    return qel::isStopped() && m && !m->isImported() && notSecured() && !hasPanelView();
}

bool ContextCarrier::deletePanelAllowed() const {
    const Context* m = contextModel();
    return qel::isStopped() && m && !m->isImported() && notSecured() && hasPanelView();
}

ContextCarrier* ContextCarrier::createPanel() {
    if (hasPanelView()) return this;
    PanelView* panel = PanelView::new_();
    panelView_ = panel;
    panel->model(model());
    panel->addDependent(this);
    // Passing false keeps the selection, which addToUserPanel reads after this call.
    setClientViewClearSelectList(panel, false);
    // Setting the size it already has makes the window lay out its new client view.
    outsideExtent(outsideExtent());
    return this;
}

ContextCarrier* ContextCarrier::addToUserPanel() {
    ContextView* area = detailView_;
    if (!area) return this;
    if (isMinimized()) restore();
    if (!panelView()) createPanel();
    auto* panel = dynamic_cast<PanelView*>(panelView_);
    if (!panel) return this;
    if (Collection* selection = ContextView::selectList()) {
        for (int i = 0; i < selection->size(); ++i) {
            auto* frame = dynamic_cast<DevCarrier*>(static_cast<Object*>(selection->at(i)));
            // The selection list is not tied to one window, so objects from other work areas are
            // skipped.
            if (frame && frame->workArea() == area) panel->addDeviceFor(frame);
        }
    }
    // The selection may be cleared only now, after the loop has read it.
    area->unSelectAll();
    if (Context* m = contextModel()) m->setModified();
    return toPanel();
}

ContextCarrier* ContextCarrier::toPanel() {
    // Without a panel the client view stays as it was, but the repaint and the update of the
    // copies still follow.
    if (View* panel = panelView()) setClientView(panel);
    if (!erased()) repaint();
    return syncUpCarbonCopies();
}

ContextCarrier* ContextCarrier::toDetail() {
    // detailView() builds the work area if there is none yet, unlike a read of detailView_.
    if (View* area = detailView()) setClientView(area);
    if (!erased()) repaint();
    return syncUpCarbonCopies();
}

ContextCarrier* ContextCarrier::deletePanel() {
    View* panel = panelView();
    // The window must leave the panel before it is freed, or its client view would be a dead
    // object. For the same reason the dependent and the parent are detached before free.
    if (panel && clientType_ == clientTypePanel) toDetail();
    removeUserProgButtons();
    if (panel) {
        panel->removeDependent(this);
        panel->removeFromSuperView();
        panel->free();
    }
    panelView_ = nullptr;
    panelViewInfo_ = static_cast<char*>(sc_free(panelViewInfo_));
    if (Context* m = contextModel()) m->setModified();
    return this;
}

// The view buttons

ContextCarrier* ContextCarrier::addUserProgButtons() {
    auto* bar = dynamic_cast<TitleBar*>(titleBar());
    // The buttons are made once, and not for a secured context. Later calls only set their states
    // again, so this can be called after each switch of view.
    if (bar && notSecured() && !toPanelButton_) {
        toPanelButton_ = newViewButton(this, "topansu_intBmp", "topansd_intBmp", "toPanel");
        toDetailButton_ = newViewButton(this, "todetsu_intBmp", "todetsd_intBmp", "toDetail");
        bar->addFixtureLeft(toPanelButton_);
        bar->addFixtureLeft(toDetailButton_);
    }
    if (toPanelButton_) {
        // Exactly one button is set at a time. Testing toPanelButton_ alone is enough, as both
        // buttons are made together and cleared together.
        static_cast<Button*>(toDetailButton_)->setState(clientType_ == clientTypeDetail);
        static_cast<Button*>(toPanelButton_)->setState(clientType_ != clientTypeDetail);
    }
    return this;
}

ContextCarrier* ContextCarrier::removeUserProgButtons() {
    if (!toPanelButton_ && !toDetailButton_) return this;
    auto* bar = dynamic_cast<TitleBar*>(titleBar());
    // The loop takes the addresses of the fields so that it can null them after freeing. Each
    // button is erased and taken off the bar first, while it still exists.
    for (View** b : {&toPanelButton_, &toDetailButton_}) {
        if (!*b) continue;
        if (!(*b)->erased()) (*b)->erase();
        if (bar) bar->removeFixture(*b);
        (*b)->free();
        *b = nullptr;
    }
    if (bar && !bar->erased()) bar->repaint();
    return this;
}

}  // namespace qel
