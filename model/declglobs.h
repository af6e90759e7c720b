#pragma once

// The variables declared for the whole program (global scope). The class itself is
// their owner: its class record stands for them in the current program's name space
// and in compiled code, and answers "declaredVars". The table is made by the first
// declaration and freed when the last variable is removed.

#include <cstdint>
#include <string>

#include "runtime/object.h"

namespace qel {

class Container;
class Context;
class DeclSymTab;

class DeclGlobs : public Object {
    QEL_CLASS(DeclGlobs, Object)
public:
    static constexpr std::int16_t globalScope = 3;

    // Nil while no variable is declared.
    static DeclSymTab* declaredVars();

    // Takes the value; its name is the variable's. 999 for another scope, 621 for a
    // name declared already (any case), an undeclared global, or, in the standard
    // mode, a name the current program's name space holds. The value is freed when
    // refused.
    static void declareVariableScope(Container* value, std::int16_t scope);
    static void removeDeclaredVariableScope(const char* name, std::int16_t scope);
    // Takes the value: checked, converted and stored as a context's are.
    static void setDeclaredVariableValue(const char* name, Container* value);
    // The value when set (found); notSetYet when declared without value. The flags are
    // only ever set.
    static Container* declaredVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found);
    // The row of the name, set or not; -1 when not declared.
    static std::int32_t offsetOfGlobalName(const char* name);
    static bool declaredVarEvenNotSet(const char* name) { return offsetOfGlobalName(name) >= 0; }
    // "" past the end.
    static const char* declaredGlobalSymbolNameAt(std::int32_t offset);
    static std::int32_t numDeclaredVars();
    static bool hasDeclaredVars() { return numDeclaredVars() != 0; }
    static void unSetAllDeclaredVars();
    // 445 for a variable without value.
    static void unSetOneDeclaredVar(const char* name);
    // base1, base2, ...: the first neither declared nor an undeclared global nor, in the
    // standard mode, a name of the current program.
    static std::string nextUndeclaredName(const char* base);

    // Before a run that deletes globals: the undeclared globals go, and the global
    // declarations and those of the program lose their values.
    static void deleteGlobalsBeforeRun(Context* program);
    // Frees every global declaration: a new session starts without any.
    static void reset();
};

}  // namespace qel
