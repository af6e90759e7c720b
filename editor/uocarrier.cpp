/*
 * Answers the commands of a user object's frame, passing most of them on to the edit window or to
 * the surrounding work area. The model and the window are looked up on every call, so nothing kept
 * here can go stale. The predicates decide which menu items are visible, while makeUserFunction
 * and unpack test for a running program themselves before they ask the work area.
 */
#include "editor/uocarrier.h"

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "model/context.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"

namespace qel {

// The menu text in ownMenuItems refers to these methods by name, so a renamed string must change
// in both places. Both restore and open lead to open, which makes the panel copy when it is
// needed.
QEL_DEFINE_CLASS(UOCarrier, nullptr, QEL_METHOD("openContextCarrier", &UOCarrier::openContextCarrier),
                 QEL_METHOD("notSecured", &UOCarrier::notSecured),
                 QEL_METHOD("canBeUnpacked", &UOCarrier::canBeUnpacked), QEL_METHOD("unpack", &UOCarrier::unpack),
                 QEL_METHOD("restoreAllowed", &UOCarrier::restoreAllowed), QEL_METHOD("restore", &UOCarrier::open),
                 QEL_METHOD("open", &UOCarrier::open),
                 QEL_METHOD("canBecomeUserFunction", &UOCarrier::canBecomeUserFunction),
                 QEL_METHOD("makeUserFunction", &UOCarrier::makeUserFunction));

// Null when there is no device or it is not a Context; the predicates below answer false then.
Context* UOCarrier::contextModel() const { return dynamic_cast<Context*>(device()); }

ContextCarrier* UOCarrier::contextCarrier() const { return ContextCarrier::forContext(contextModel()); }

// notSecured is also false without a model, so that case takes the open branch as well.
bool UOCarrier::doubleClick() {
    if (notSecured())
        openContextCarrier();
    else
        open();
    return true;
}

UOCarrier* UOCarrier::openContextCarrier() {
    if (ContextCarrier* window = contextCarrier()) window->open();
    return this;
}

bool UOCarrier::notSecured() const {
    const Context* c = contextModel();
    return c && !c->isSecured();
}

// The base class can refuse outright. An open view that already exists is enough; otherwise the
// edit window must have a panel to copy.
bool UOCarrier::restoreAllowed() const {
    if (!DevCarrier::restoreAllowed()) return false;
    if (openViewAvailable()) return true;
    ContextCarrier* window = contextCarrier();
    return window && window->panelView();
}

// The copy has to be in place before the base class opens the frame. An existing open view is
// kept, so a second open makes no new copy.
UOCarrier* UOCarrier::open() {
    if (!openViewAvailable())
        if (ContextCarrier* window = contextCarrier(); window && window->panelView())
            openView(static_cast<View*>(window->panelView()->copy()));
    DevCarrier::open();
    return this;
}

bool UOCarrier::canBeUnpacked() const { return notRunning() && notImported() && notSecured(); }

bool UOCarrier::canBecomeUserFunction() const {
    const Context* c = contextModel();
    return c && !c->isUserFunction() && notRunning() && notImported();
}

UOCarrier* UOCarrier::makeUserFunction() {
    if (!notRunning()) errNumber(900);
    if (ContextView* area = workArea()) area->userObjectToFunction(contextModel());
    return this;
}

// The work area is handed the edit window here, where makeUserFunction hands it the model.
UOCarrier* UOCarrier::unpack() {
    if (!notRunning()) errNumber(900);
    if (ContextView* area = workArea()) area->unpackUserObject(contextCarrier());
    return this;
}

// A secured user object shows neither its inside nor its objects apart, and has no pin
// sub-menus for these items to stand apart from.
std::string UOCarrier::ownMenuItems() const {
    const Context* m = contextModel();
    std::string items = m && m->wantAddTerminalMenuSelection() ? "[separator]\n" : "";
    if (notSecured())
        items += R"menu(("Edit &UserObject" [visibleWhen notSecured] [desc "Opens the UserObject's edit window"] openContextCarrier)
)menu";
    items += R"menu(("Make User&Function" [visibleWhen canBecomeUserFunction] [desc "Converts a UserObject to a UserFunction"] makeUserFunction)
)menu";
    if (notSecured())
        items += R"menu(("Un&pack" [visibleWhen canBeUnpacked] [desc "Deletes the UserObject, but not the objects contained in it"] unpack)
)menu";
    return items;
}

}  // namespace qel
