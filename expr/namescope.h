#pragma once

// What formulas ask of the program model about names beyond their own symbol table:
// contexts, libraries, global declarations and user functions. The model lives above
// the expression layer, so its contexts implement NameScope; a node finds it as its
// closestContext.

#include <cstdint>

struct QDC;

namespace qel {

class Container;
class DeclSymTab;
class InferredType;
class Object;
struct FuncNameEntry;

// Where a name was found.
enum NameSpaceType : std::int16_t {
    NS_BUILTIN_FUNCTION = 1,
    NS_USER_FUNCTION = 2,
    NS_USER_OBJECT = 3,
    NS_GLOBAL_DECLARED = 4,
    NS_LIBRARY_DECLARED = 5,
    NS_CONTEXT_DECLARED = 6,
    NS_UNDECLARED_GLOBAL = 7,
    NS_IMPORTED_LIBRARY = 8,
    NS_ACTIVEX_TYPE_LIBRARY = 9,
    NS_BUILTIN_CONSTANT = 10,
    NS_BUILTIN_FUNCTIONS = 11,
    NS_BUILTIN_CONSTANTS = 12,
    NS_ACTIVEX_CONSTANT = 98,
    NS_LOCAL_TERMINAL = 99
};

// The answer of one lookup; cleared before each.
struct NsItem {
    Object* value = nullptr;  // the holder's, not a copy
    std::int16_t type = 0;
    bool isSet = false;
    bool found = false;
    bool overWritable = false;
    Object* varObject = nullptr;              // an undeclared global's variable object
    const FuncNameEntry* builtIn = nullptr;  // a built-in function's row
};

// Clears the answer but the variable object, which the caller may have set.
void clearNsItem(NsItem* item);

// The display text of a type for messages and listings; 999 for an unknown one.
const char* nameSpaceTypeName(std::int16_t type);
// The types that hold values: declared and undeclared variables, constants, terminals.
bool isVariableNameSpaceType(std::int16_t type);

class NameScope;

// The object as a name scope, or nil: a dynamic cast remembered per C++ type, since
// a type's objects all hold their scope at one offset and formulas ask at every
// evaluation.
NameScope* asNameScope(Object* obj);

class NameScope {
public:
    virtual ~NameScope() = default;

    // Standard mode: the nearest entry along this context, the enclosing ones, the
    // root, the libraries, the globals and the built-ins.
    virtual bool findClosestItemNamedInto(const char* name, NsItem* item) = 0;
    // Compatibility modes: the nearest declared variable's value, then the globals';
    // notSetYet for a declared name without value, found for a global without value.
    virtual Container* findClosestVariableWithNameNotSetYetFound(const char* name, bool* notSetYet,
                                                                 bool* found) = 0;
    // Stores value (taken) in the nearest declaration of the name; false when none
    // declares it (the value is then still the caller's).
    virtual bool setClosestDeclaredVariable(const char* name, Container* value) = 0;
    // The user function of that name ("lib.func" names one of a library); nil if none.
    virtual Object* symFuncNamed(const char* name) = 0;
    // The current value of the nearest declaration of the name (context, library or
    // global declarations); nil when none declares it or it holds nothing.
    virtual Container* declaredValueOf(const char* name) = 0;

    // Owners of declared variables that compiled code names: the nearest context
    // declaring the name (as a local or any declaration), the nearest library declaring
    // it, the global declarations. Nil where the scope has none.
    virtual Object* findClosestContextDeclaringVariable(const char*) { return nullptr; }
    virtual Object* findClosestContextWithLocConVar(const char*) { return nullptr; }
    virtual Object* findClosestLibraryWithLocLibVar(const char*) { return nullptr; }
    virtual Object* globalDeclarations() { return nullptr; }
    // Compatibility modes: the table of the nearest declaration of the name, set or not,
    // along the path a read takes or the one an assignment takes; nil where none.
    virtual DeclSymTab* closestDeclaringTable(const char* /*name*/, bool /*forAssignment*/) { return nullptr; }
};

// What type inference asks of a function object that a call is bound to; the model's
// user functions implement it. Compiled and remote functions are imported.
class TypedCallee {
public:
    virtual ~TypedCallee() = default;
    virtual bool isImported() const = 0;
    // The type of the first data output, its types inferred first when they are not;
    // nil without a data output. The callee keeps its reference.
    virtual InferredType* resultType() = 0;
};

// What a formula's call asks of the user, compiled or remote function it is bound to.
// The model's user functions implement it.
class FormulaCallee {
public:
    virtual ~FormulaCallee() = default;
    // The node (or object) joins the function's callers: renaming or freeing the
    // function makes it look the name up again.
    virtual void bindCaller(Object* caller) = 0;
    // Nothing when it is not bound.
    virtual void unbindCaller(Object* caller) = 0;
    // Runs the function with the count arguments of the area for the tree evaluator:
    // each argument it accepts is its own from then on and its slot becomes nil; the
    // others stay the caller's. Answers the value of its first output, nil when it gave
    // none.
    virtual Container* callFromFormula(Object* caller, Container** area, int count) = 0;
    // The same, the value written into spare, the caller's own scalar, and spare
    // answered where the function can give it so.
    virtual Container* callFromFormulaInto(Object* caller, Container** area, int count, Container*) {
        return callFromFormula(caller, area, count);
    }
    // The same on the caller's own values, which stay the caller's as they are: nil,
    // having taken and changed nothing, where the function cannot run on them so (the
    // caller then hands copies to callFromFormulaInto). Asked in the 3.x mode alone: the
    // caller has read the mode, which a call would otherwise read again.
    virtual Container* callFromFormulaLent(Container** args, int count, Container* spare) { return nullptr; }
    // The same for compiled code when every argument and the result are numeric
    // scalars: the arguments as the registers hold them, the result as a double (an
    // integer result marked so). False, having done nothing, for any other call.
    virtual bool callOnScalars(const QDC* const* args, int count, double* result, bool* integer) { return false; }

    // Counts the callees freed, so that what a call found stays valid only while none is.
    static std::uint64_t generation() { return generation_; }
    static void calleeGone() { ++generation_; }

private:
    static inline std::uint64_t generation_ = 0;
};

}  // namespace qel
