#pragma once

// The main program: the outermost context. Besides its objects it keeps what a
// program carries as a whole: its local user functions (in the local library) and the
// counter that numbers them, the save-format revision it was read with and the mode it
// asks for. Its name space also holds "Main", the program-wide names and the
// built-ins. Imported libraries and ActiveX references arrive here later.

#include <cstdint>

#include "model/context.h"

namespace qel {

class LocUFLib;

class RootContext : public Context {
    QEL_CLASS(RootContext, Context)
public:
    Object* initialize() override;
    Object* free() override;

    const char* defaultName() const override { return "Main"; }
    const char* defPopupTitle() const override { return "Untitled"; }
    // The run-only edition keeps panels where the program put them.
    bool defPopupMoveable() const override;
    bool isRootContext() const override { return true; }
    bool wantCloneMenuSelection() const override { return false; }
    bool wantReplaceMenuSelection() const override { return false; }
    bool wantAddTerminalMenuSelection() const override { return false; }
    bool wantDeleteTerminalMenuSelection() const override { return false; }
    bool wantCutMenuSelection() const override { return false; }

    // The program open in the workspace, nil when none: global declarations are
    // entered in its name space and every lookup ends there.
    static RootContext* current();

    // With "Main" and the built-in functions and constants.
    NameSpace* createNameSpace() override;

    // Takes the function over into the local library, made by the first; one numbered
    // -1 gets the next free number. Its name enters the name space.
    void addLocalUF(NPortDevice* function) override;
    // Nil before the first local function.
    LocUFLib* localFunctions() const { return localFunctions_; }
    int numLocalFunctions() const;
    // The first local function of that name, ignoring case; nil when none.
    NPortDevice* localFunctionNamed(const char* name) const;
    std::int32_t nextFuncIDNumber() const { return nextFuncIDNumber_; }
    RootContext* nextFuncIDNumber(std::int32_t id);

    // The revision the program was read with and the compatibility mode it asks for
    // (1 3.x, 2 4.x, 3 5.0).
    std::int32_t revNumber() const { return revNumber_; }
    RootContext* revNumber(std::int32_t revision);
    std::int16_t wantCompatMode() const { return wantCompatMode_; }
    RootContext* wantCompatMode(std::int16_t mode);

    // The session's setting, offered as a property of the program.
    bool deleteGlobalsAtPrerun() const;
    RootContext* deleteGlobalsAtPrerun(bool flag);
    // The context's properties and whether globals are deleted before each run.
    PropertyList* createPropertyList() override;

private:
    LocUFLib* localFunctions_ = nullptr;
    std::int32_t nextFuncIDNumber_ = 0;
    std::int32_t revNumber_ = 23000;
    std::int16_t wantCompatMode_ = 1;
};

}  // namespace qel
