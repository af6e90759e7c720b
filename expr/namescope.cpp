/*
 * Finds the NameScope part of an object and supports the answers of name lookups: resetting them,
 * naming their type and telling whether that type holds a value. Only the cast keeps state, a
 * small memo shared by all calls.
 */
#include "expr/namescope.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/object.h"

namespace qel {

NameScope* asNameScope(Object* obj) {
    if (!obj) return nullptr;
    struct Memo {
        const std::type_info* type;
        std::ptrdiff_t offset;  // -1: the type is no scope
    };
    static Memo memo[16];
    const std::type_info* type = &typeid(*obj);
    // The type's address picks one of 16 slots. Two types that share a slot replace each other,
    // which costs a new dynamic cast but cannot give a wrong answer, since the stored type is
    // compared first. Types that are no scope are remembered too.
    Memo& m = memo[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 15];
    if (m.type != type) {
        auto* scope = dynamic_cast<NameScope*>(obj);
        m = {type, scope ? reinterpret_cast<char*>(scope) - reinterpret_cast<char*>(obj) : -1};
        return scope;
    }
    return m.offset < 0 ? nullptr : reinterpret_cast<NameScope*>(reinterpret_cast<char*>(obj) + m.offset);
}

const char* nameSpaceTypeName(std::int16_t type) {
    switch (type) {
    case NS_BUILTIN_FUNCTION: return "Built-in Function";
    case NS_USER_FUNCTION: return "UserFunction";
    case NS_USER_OBJECT: return "UserObject";
    case NS_GLOBAL_DECLARED: return "Global-Declared Variable";
    case NS_LIBRARY_DECLARED: return "Library-Declared Variable";
    case NS_CONTEXT_DECLARED: return "Context-Declared Variable";
    case NS_UNDECLARED_GLOBAL: return "Undeclared Global Variable";
    case NS_IMPORTED_LIBRARY: return "Imported Library Name";
    case NS_ACTIVEX_TYPE_LIBRARY: return "ActiveX Type Library";
    case NS_BUILTIN_CONSTANT: return "Built-in Constant";
    case NS_BUILTIN_FUNCTIONS: return "Library of Built-in Functions";
    case NS_BUILTIN_CONSTANTS: return "Library of Built-in Constants";
    case NS_ACTIVEX_CONSTANT: return "ActiveX Constant";
    case NS_LOCAL_TERMINAL: return "Local Input/Output Terminal";
    default: errNamed(NamedError::unknownNamespaceType);
    }
}

// Assigning a fresh item resets every other field to its default, including fields added later.
void clearNsItem(NsItem* item) {
    Object* variable = item->varObject;
    *item = NsItem{};
    item->varObject = variable;
}

// Functions, user objects and library names answer false, and so does an unknown type, where
// nameSpaceTypeName raises an error.
bool isVariableNameSpaceType(std::int16_t type) {
    switch (type) {
    case NS_GLOBAL_DECLARED: case NS_LIBRARY_DECLARED: case NS_CONTEXT_DECLARED: case NS_UNDECLARED_GLOBAL:
    case NS_BUILTIN_CONSTANT: case NS_ACTIVEX_CONSTANT: case NS_LOCAL_TERMINAL:
        return true;
    default: return false;
    }
}

}  // namespace qel
