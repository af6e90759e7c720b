/*
 * Reads whole numbers from a stream and narrows them to 16-bit coordinates. Coordinates pass
 * through clamp, which notes the line of the first one out of range, and the destructor gives the
 * caution when the reader goes out of scope. Relative points are stored as differences and need
 * the same origin for reading as for writing.
 */
#include "editor/savedcoords.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "runtime/classrecord.h"
#include "runtime/object.h"
#include "runtime/stream.h"

namespace qel {

std::int64_t nextSavedInteger(Stream* reader) {
    return reader->nextInt64();
}

// Even on failure value is written: 12x leaves 12 there and fails because reading stopped at the
// x.
bool parseSavedInteger(const char* token, std::int64_t& value) {
    char* end = nullptr;
    value = std::strtoll(token, &end, 10);
    return end != token && *end == '\0';
}

CoordinateReader::~CoordinateReader() {
    if (clamped_)
        Object::classRecord()->cautionWithInt("line %d: a coordinate out of range was clamped", line_);
}

std::int16_t CoordinateReader::clamp(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int16_t>::max();
    if (v >= lo && v <= hi) return static_cast<std::int16_t>(v);
    if (!clamped_) line_ = reader_->lineNumber();
    clamped_ = true;
    return static_cast<std::int16_t>(v < lo ? lo : hi);
}

// Subtracts in 32 bits: -30000 less 30000 is written as -60000, which 16 bits could not hold.
Stream* putRelativePoint(Stream* writer, PackedPoint point, PackedPoint origin) {
    return writer->putInt(std::int32_t{point.x()} - origin.x())->putInt(std::int32_t{point.y()} - origin.y());
}

std::int16_t CoordinateReader::nextCoordinate() { return clamp(nextSavedInteger(reader_)); }

PackedPoint CoordinateReader::nextPoint() {
    const std::int16_t x = nextCoordinate();
    return {x, nextCoordinate()};
}

PackedPoint CoordinateReader::nextPointRelativeTo(PackedPoint origin) {
    // The integer read may be anywhere in the 64-bit range; bounded first, the sum cannot
    // overflow and stays out of range when the integer was.
    constexpr std::int64_t bound = std::int64_t{1} << 32;
    auto next = [&](std::int16_t o) { return clamp(std::clamp(nextSavedInteger(reader_), -bound, bound) + o); };
    const std::int16_t x = next(origin.x());
    return {x, next(origin.y())};
}

}  // namespace qel
