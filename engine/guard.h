#pragma once

// A guard: a boolean byte register that decides at run time whether a blob's code runs.
// Guard assignment makes them; code generation gives each its register when it first
// emits an instruction naming it.

#include <cstdint>

namespace qel {

class Blob;

// The names are those the traces print (guardTypeName).
enum class GuardType : std::int32_t {
    conditionalPinGuard = 0,
    errorGuard = 1,
    noErrorGuard = 2,
    contextOutGuard = 3,
    junctionPinGuard = 4,
    ranOnceGuard = 5,
    nextGuard = 6,
    breakGuard = 7,
    nopGuard = 8,
};

const char* guardTypeName(GuardType type);

struct Guard {
    Blob* blob = nullptr;         // the blob whose run decides the guard
    std::int32_t pinNumber = -1;  // source output pin (1-based) where the type has one
    std::int32_t variable = -1;   // byte register, -1 until one is assigned
    std::int32_t cacheIndex = -1;
    GuardType guardType = GuardType::conditionalPinGuard;
    std::uint8_t flags = 0;       // bit 0: scratch mark while two guard lists are compared
};

}  // namespace qel
