#pragma once

// Conversions into the integer element types. Reals round to the nearest integer,
// halves away from zero; a result outside the target type's range raises 403 with
// the type name ("Int16", "Int32") in the source's name.

#include <cstdint>

namespace qel {

class Object;

std::int32_t conRealToInt32(double x, const Object* source);
std::int16_t conRealToInt16(double x, const Object* source);
std::int16_t conInt32ToInt16(std::int32_t x, const Object* source);

}  // namespace qel
