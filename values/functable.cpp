/*
 * Builds the function table at compile time by including one list several times under different
 * macro definitions. The firstRow function turns a code into its full row, with texts from docFor,
 * and funcTable lays those rows out in list order with aliases between them. Both lookups walk the
 * table until the null lookupName that ends it.
 */
#include "values/functable.h"

#include "runtime/sctext.h"

namespace qel {

namespace {

struct FuncDoc {
    const char* prototype;
    const char* description;
};

constexpr FuncDoc docFor(FuncCode code) {
    switch (code) {
#define DOC(name, prototype, description) \
    case FuncCode::name: return {prototype, description};
#include "values/funcdoc.inc"
#undef DOC
    // A function without a DOC entry keeps null texts.
    default: return {nullptr, nullptr};
    }
}

// The first row of a code, from which its aliases take their argument count and name.
constexpr FuncTableRow firstRow(FuncCode code) {
    switch (code) {
#define FUNC(name, code, argCount, category, displayName) \
    case FuncCode::name: \
        return {#name, FuncCode::name, argCount, category, docFor(FuncCode::name).prototype, displayName, \
                docFor(FuncCode::name).description};
// Aliases add no case, since a second label for the same code would not compile.
#define ALIAS(name, codeName)
#define UNNAMED(name, code)
#include "values/functable.inc"
#undef FUNC
#undef ALIAS
#undef UNNAMED
    default: return {};
    }
}

}  // namespace

constinit const FuncTableRow funcTable[] = {
#define FUNC(name, code, argCount, category, displayName) firstRow(FuncCode::name),
#define ALIAS(name, codeName) \
    {#name, FuncCode::codeName, firstRow(FuncCode::codeName).argCount, 0, nullptr, \
     firstRow(FuncCode::codeName).displayName, nullptr},
#define UNNAMED(name, code)
#include "values/functable.inc"
#undef FUNC
#undef ALIAS
#undef UNNAMED
    {nullptr, FuncCode{}, nullptr, 0, nullptr, nullptr, nullptr},
};

const FuncTableRow* funcRowNamed(const char* name) {
    if (!name) return nullptr;
    for (const FuncTableRow* row = funcTable; row->lookupName; ++row)
        if (sc_strieq(row->lookupName, name)) return row;
    return nullptr;
}

// Aliases copy the displayName of their code, so they cannot change the answer.
const char* funcNameForCode(FuncCode code) {
    for (const FuncTableRow* row = funcTable; row->lookupName; ++row)
        if (row->funcCode == code) return row->displayName;
    return nullptr;
}

}  // namespace qel
