#pragma once

// A user function: a context called by name rather than placed on a work area. This
// is what the program-file reader, compiling and name lookup need of it: its identity,
// its library and the objects bound to it by name, which must be recompiled when its
// output types change. Calling it comes with the engines.

#include "model/context.h"

namespace qel {

class Library;

class UserFunc : public Context {
    QEL_CLASS(UserFunc, Context)
public:
    Object* free() override;

    const char* defaultName() const override { return isImported() ? "Imported UserFunction" : "UserFunction"; }
    bool isUserFunction() const override { return true; }
    bool isUserObject() const override { return false; }
    bool delayGettingCarrier() const override { return true; }
    bool isHidden() const override { return hidden_; }
    UserFunc* isHidden(bool flag);
    // The library it belongs to (not owned); names used inside are looked up there
    // after the function itself.
    Library* library() const { return library_; }
    UserFunc* library(Library* owner);
    // Its row in the program's name space follows the new name.
    NPortDevice* name(const char* text) override;
    using Context::name;

    // Unconnected inputs are arguments: nothing to check before a run.
    NPortDevice* verifyInputConnections() override { return this; }

    // The objects bound to the function by name; nil before the first bind.
    Collection* callers() const { return callers_; }
    UserFunc* bind(NPortDevice* caller);
    // 999 for a caller not bound.
    UserFunc* unbind(NPortDevice* caller);
    // Its callers, not its context, use its output types.
    void uncompileCallers() override;

private:
    Collection* callers_ = nullptr;
    Library* library_ = nullptr;
    bool hidden_ = false;
};

}  // namespace qel
