#pragma once

// The libraries of user functions: the program's own (the local library, which has no
// name and uses the program's name space) and those of an imported program file
// (their own name space). Each passes the program's run messages to its functions and
// owns the variables its functions declare with library scope.

#include <string>

#include "model/library.h"

namespace qel {

class Container;
class DeclSymTab;

class LocUFLib : public Library {
    QEL_CLASS(LocUFLib, Library)
public:
    static constexpr std::int16_t libraryScope = 2;

    Object* free() override;

    std::int16_t libType() const override { return localUserFunctions; }
    // The program's for the local library.
    NameSpace* nameSpace() const override;
    // The functions are in the program too.
    Library* context(Context* program) override;
    using Library::context;
    // Every function knows the library.
    LocUFLib* makeLibraryLink();

    void compile() override;
    void preRun() override;
    void postRun(bool endedInError) override;
    void switchExecuteEngine() override;
    void inferTypes() override;
    void uncompile();
    // Every function is compiled; asked from the last.
    bool isCompiled() const;
    // The program refuses to delete a library while one of its functions runs.
    bool hasFuncsExecuting() const;
    void suspendInitiators();
    void clearProfilerStats();
    void secure();

    // Library scope: the variables of this library's functions.
    DeclSymTab* declaredVars() const { return declaredVars_; }
    // Takes the value. 999 for another scope, 621 for a name declared here already or,
    // in the standard mode, a name the library's name space holds; the value is freed
    // when refused.
    void declareVariableScope(Container* value, std::int16_t scope);
    void removeDeclaredVariableScope(const char* name, std::int16_t scope);
    void setDeclaredVariableValue(const char* name, Container* value);
    Container* declaredVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) const;
    std::int32_t offsetOfGlobalName(const char* name) const;
    bool declaredVarEvenNotSet(const char* name) const { return offsetOfGlobalName(name) >= 0; }
    const char* declaredLibraryGlobalSymbolNameAt(std::int32_t offset) const;
    std::int32_t numDeclaredVars() const;
    // Its own variables or those its functions declare in themselves.
    bool hasDeclaredVars() const;
    // Its variables and its functions' lose their values.
    void unSetAllDeclaredVars();
    void unSetOneDeclaredVar(const char* name);
    std::string nextUndeclaredName(const char* base) const;

private:
    DeclSymTab* declaredVars_ = nullptr;
};

// The user functions of an imported program file, seen through its own name space.
class ExtUFLib : public LocUFLib {
    QEL_CLASS(ExtUFLib, LocUFLib)
public:
    std::int16_t libType() const override { return importedUserFunctions; }
    NameSpace* nameSpace() const override { return Library::nameSpace(); }
    using LocUFLib::context;

    // A new library takes over the user functions of the program file and their names:
    // 700 for a file that cannot be read, 729 for one holding no program, 730 for a
    // program without user functions, 621 in the standard mode when its names clash.
    void importFromFile(const char* path);
    // The same file (in any letter case or relative form), not changed since.
    bool isLibrarySame(const char* path) const;
    // The file was a secured (run-only) program.
    bool isSecured() const { return secured_; }

private:
    bool secured_ = false;
};

}  // namespace qel
