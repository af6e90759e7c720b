// PanelView: the Enter and Escape buttons of the panel, and the focus requests of the
// views on it.

#include "editor/contextcarrier.h"
#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "model/context.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// A button view, or nil: only these are asked about the roles.
PTabVG* buttonView(View* v) {
    auto* button = dynamic_cast<PTabVG*>(v);
    return button && button->canBeDefaultButton() ? button : nullptr;
}

}  // namespace

// A frame that already holds a role may come through here again without losing it, since only a
// different frame's button is switched off. With frame A as the Enter holder, a button arriving in
// frame B with isEnterButton() set has that flag cleared and A stays. A button carrying both flags
// is checked for each role on its own.
PanelView* PanelView::handleButtonCarrierStuffFor(View* view, PanelCarrier* frame) {
    if (PTabVG* button = buttonView(view)) {
        if (button->isEscapeButton()) {
            if (!escapeButtonCarrier_)
                escapeButtonCarrier_ = frame;
            else if (escapeButtonCarrier_ != frame)
                button->isEscapeButton(false);
        }
        if (button->isEnterButton()) {
            if (!defaultButtonCarrier_)
                defaultButtonCarrier_ = frame;
            else if (defaultButtonCarrier_ != frame)
                button->isEnterButton(false);
        }
    } else if (PanelView* nested = frame ? frame->panelView() : nullptr) {
        // A user object's panel placed here gives up the roles this panel holds.
        if (defaultButtonCarrier_) nested->removeDefaultButtonCarrier();
        if (escapeButtonCarrier_) nested->removeEscapeButtonCarrier();
    }
    return this;
}

// Clears the flag on the button and leaves defaultButtonCarrier_ alone. The field is reset in
// superViewNotifyCode, when the view of the holding frame itself sends the role code.
PanelView* PanelView::removeDefaultButtonCarrier() {
    if (PTabVG* button = defaultButtonCarrier_ ? buttonView(defaultButtonCarrier_->clientView()) : nullptr)
        button->isEnterButton(false);
    return this;
}

PanelView* PanelView::removeEscapeButtonCarrier() {
    if (PTabVG* button = escapeButtonCarrier_ ? buttonView(escapeButtonCarrier_->clientView()) : nullptr)
        button->isEscapeButton(false);
    return this;
}

// Goes from this panel's context to the root context, then to its window and that window's panel;
// a nil or a different class at any step ends in nil. A panel with no superview counts as not
// shown.
PanelView* PanelView::shownMainPanel() const {
    auto* context = dynamic_cast<Context*>(model());
    NPortDevice* root = context ? context->rootContext() : nullptr;
    auto* rootContext = dynamic_cast<Context*>(root);
    auto* window = rootContext ? dynamic_cast<ContextCarrier*>(rootContext->contextCarrier()) : nullptr;
    auto* panel = window ? dynamic_cast<PanelView*>(window->panelViewIfExists()) : nullptr;
    return panel && panel->superView() ? panel : nullptr;
}

// Tries the fields after the current one first. When none is left, the superview is told, so that
// an enclosing panel can move the focus to its own next field. If the focus is still on the same
// view afterwards, nobody took it, and the search wraps round within this panel.
View* PanelView::focusOnNextFrame(View* focused) {
    if (View* next = nextEditFieldNoWrap()) {
        activateFieldOnTab(next);
        return this;
    }
    if (superView()) superView()->superViewNotifyCode(this, notifyNoFieldLeft);
    if (currentDispDriver && currentDispDriver->getFocus() == focused)
        if (View* next = nextEditField()) activateFieldOnTab(next);
    return this;
}

View* PanelView::superViewNotifyCode(View* sender, std::int16_t code) {
    DispDriver* d = currentDispDriver;
    switch (code) {
        case notifyWantsFocus: {
            // A request never takes the focus from another view; it is granted only while nothing
            // has it.
            if (!d || d->getFocus() || !sender) return this;
            PanelView* main = shownMainPanel();
            bool allowed = main == this;
            // The request must come from within the shown main panel or from under a pop-up panel.
            // When no main panel is shown, main is nil and matches no view, so only a pop-up
            // ancestor can allow it.
            for (View* v = superView(); v && !allowed; v = v->superView()) allowed = v == main || v->isPopUpPanel();
            if (allowed) d->setFocus(sender);
            return this;
        }
        case notifyFocusDisabled:
            // The panel stops it here.
            return this;
        case notifyNoFieldLeft:
            return focusOnNextFrame(d ? d->getFocus() : nullptr);
        case notifyEnterRole:
        case notifyEscapeRole: {
            const bool enter = code == notifyEnterRole;
            // A reference to the field itself, so the lines below serve both roles.
            PanelCarrier*& holder = enter ? defaultButtonCarrier_ : escapeButtonCarrier_;
            // The code says only that a role changed, so the sender decides the meaning: from the
            // present holder it gives the role up, from another view it claims it.
            if (holder && holder->clientView() == sender) {
                holder = nullptr;
                return this;
            }
            if (PTabVG* previous = holder ? buttonView(holder->clientView()) : nullptr)
                enter ? previous->isEnterButton(false) : previous->isEscapeButton(false);
            // Assigned after the previous button is cleared, so a notice which that button sends
            // meanwhile cannot wipe out the new holder.
            holder = carrierForClient(sender);
            return this;
        }
        default:
            return super::superViewNotifyCode(sender, code);
    }
}

}  // namespace qel
