#pragma once

// The built-in function table: every function a formula may call, with the function
// code by which the value classes compute it (applyArgsCount).

#include <cstdint>

namespace qel {

enum class FuncCode : std::int32_t {
#define FUNC(name, code, argCount, category, displayName) name = code,
#define ALIAS(name, codeName)
#define UNNAMED(name, code) name = code,
#include "values/functable.inc"
#undef FUNC
#undef ALIAS
#undef UNNAMED
};

struct FuncTableRow {
    const char* lookupName;  // upper case
    FuncCode funcCode;
    const char* argCount;    // "1", "0,2", "2:999"
    std::int32_t category;   // 0: an alias or a hidden row
    const char* prototype;
    const char* displayName;
    const char* description;
};

// Ends with a row of zeros.
extern const FuncTableRow funcTable[];

// The first row of that name, in any case; nil when no row has it. (The expression
// layer keeps its own hashed name table with the argument-count rules.)
const FuncTableRow* funcRowNamed(const char* name);

// The display name of the first row with the code; nil when no row has it.
const char* funcNameForCode(FuncCode code);

}  // namespace qel
