#pragma once

// ActiveX Control: one control of a type library placed on a panel, declared as a
// variable of its context under which formulas reach it, with the control's saved state
// kept in the program file. This system has no automation to create controls with: the
// object loads, keeps its type, variable and state bytes and writes them back as read,
// says once that it could not load its control, and any use of the variable stops the
// run with the error for a control that was not created.

#include <cstdint>
#include <string>
#include <vector>

#include "model/nportdev.h"

namespace qel {

class ComObject;

class ComControl : public NPortDevice {
    QEL_CLASS(ComControl, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    // Library name, ".", class name.
    const char* objectType() const { return objectType_.c_str(); }
    ComControl* objectType(const char* text);
    const char* variableNameText() const;
    ComControl* variableNameText(const char* text);
    const std::vector<unsigned char>& stateBytes() const { return state_; }

    // A variable without a name takes the default one as it joins the context.
    NPortDevice* context(NPortDevice* newContext) override;
    using NPortDevice::context;
    bool canBeInNamespace() const override { return true; }
    Container* variableContainer() const override;
    // The class part of the type, or the whole type when it has no ".".
    const char* defaultVariableName() const override;
    bool breakpointAllowed() const override { return false; }
    bool terminalsEverAllowed() const override { return false; }
    bool exceptionHandlerAllowed() const override { return false; }
    const char* helpLinkName() const override { return "Actvx_Ctrl_Host"; }

    // Looks for the control's class once; none is ever found here, which a caution says.
    void createActiveXControl();
    NPortDevice* preRun() override;
    void execute() override {}

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

private:
    ComObject* variable_ = nullptr;
    std::string objectType_;
    mutable std::string defaultName_;
    std::vector<unsigned char> state_;
    bool controlCreated_ = false;
};

}  // namespace qel
