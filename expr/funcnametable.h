#pragma once

// The function-name table: built-in functions found by name, without regard to case,
// with their function code and the argument counts they accept.

#include <cstdint>
#include <vector>

#include "values/functable.h"

namespace qel {

// Accepted argument counts: a range (minimum, maximum) or a list of counts.
struct ArgCountSpec {
    enum Kind : std::int16_t { Range = 3083, List = 3085 };
    Kind kind = List;
    std::vector<std::int32_t> values;
};

struct FuncNameEntry {
    const char* name;  // upper case
    FuncCode funcCode;
    const char* displayName;
    ArgCountSpec argCount;
    FuncNameEntry* next;
};

// Nil when no built-in function has the name.
const FuncNameEntry* funcTableLookup(const char* name);

// Reads "1", "0,2", "1,3,5,7" or "2:999"; a text with both ":" and "," raises 999.
ArgCountSpec argCountSpecFor(const char* text);
bool argCountAllowed(const ArgCountSpec& spec, int n);
// "2 to 4", "2 or more", "1, 3, 5 or 7": in a buffer valid until the next call.
const char* argCountText(const ArgCountSpec& spec);

}  // namespace qel
