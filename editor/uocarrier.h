#pragma once

// The frame of a user object on the work area of the context that holds it. A double
// click opens the user object's edit window (a secured one shows its open view), and
// its object menu adds Edit UserObject, Make UserFunction and Unpack.

#include "editor/devcarrier.h"

namespace qel {

class Context;
class ContextCarrier;

class UOCarrier : public DevCarrier {
    QEL_CLASS(UOCarrier, DevCarrier)
public:
    Context* contextModel() const;
    // The user object's edit window, made when it has none yet; nil without a model.
    ContextCarrier* contextCarrier() const;
    bool doubleClick() override;
    UOCarrier* openContextCarrier();
    bool notSecured() const;
    bool canBeUnpacked() const;
    bool canBecomeUserFunction() const;
    // Asks the work area to turn the user object into a user function; 900 while running.
    UOCarrier* makeUserFunction();
    // The open view is a copy of the edit window's panel: without a panel there is
    // nothing to restore to.
    bool restoreAllowed() const;
    UOCarrier* open();
    // Only a copy of the panel, which open makes, stands for the icon.
    View* openViewOfIcon() override { return openView(); }
    // Asks the work area to unpack the user object; 900 while running.
    UOCarrier* unpack();
    std::string ownMenuItems() const override;
};

}  // namespace qel
