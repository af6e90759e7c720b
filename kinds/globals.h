#pragma once

// The base of the variable kinds: the name of the variable they set or get, the rules
// for editing it (a valid name, the title following it) and the control input "Name"
// through which a name can arrive at run time. A variable is found as the mode says:
// the standard mode walks the name spaces outwards; the older modes ask the nearest
// declaration, then the undeclared globals.

#include <cstdint>

#include "kinds/runlock.h"

namespace qel {

class CString;
class NameScope;

class Globals : public WithRunLock<NPortDevice> {
    QEL_CLASS(Globals, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    CString* globalName() const { return globalName_; }
    const char* globalNameStr() const;
    Globals* globalNameStr(const char* text);
    // The control input named like the variable's name setting, or nil.
    InputTerm* globalNameInput() const;
    // A name arriving on the "Name" input; 999 without one.
    void globalNamePing();

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    // A name edited: 622 for one that is no valid name, else the title follows it.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    virtual bool isSet() const { return false; }
    virtual bool isGet() const { return false; }

protected:
    // The names the object's context sees; 603 naming the variable without one.
    NameScope* scope() const;

private:
    CString* globalName_ = nullptr;
};

}  // namespace qel
