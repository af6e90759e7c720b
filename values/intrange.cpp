/*
 * Narrows reals and 32-bit integers to the integer element types. Both real conversions share one
 * helper that rounds first and tests the rounded value, so for Int16 32767.4 passes as 32767,
 * while 32767.5 becomes 32768 and raises 403.
 */
#include "values/intrange.h"

#include <cmath>

#include "runtime/object.h"

namespace qel {

namespace {

// NaN fails both comparisons, so it is out of range too.
double roundedWithin(double x, double low, double high, const char* typeName, const Object* source) {
    const double r = std::round(x);
    if (!(r >= low && r <= high)) source->errorNumberWithStr(403, typeName);
    return r;
}

}  // namespace

std::int32_t conRealToInt32(double x, const Object* source) {
    return static_cast<std::int32_t>(roundedWithin(x, INT32_MIN, INT32_MAX, "Int32", source));
}

std::int16_t conRealToInt16(double x, const Object* source) {
    return static_cast<std::int16_t>(roundedWithin(x, INT16_MIN, INT16_MAX, "Int16", source));
}

// The test precedes the cast, which would otherwise silently change values such as 40000.
std::int16_t conInt32ToInt16(std::int32_t x, const Object* source) {
    if (x < INT16_MIN || x > INT16_MAX) source->errorNumberWithStr(403, "Int16");
    return static_cast<std::int16_t>(x);
}

}  // namespace qel
