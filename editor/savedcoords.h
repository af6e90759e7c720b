#pragma once

// Numbers and points read from program files. A number is taken as written, saturating
// at the 64-bit range; a coordinate that a point cannot hold is clamped to the nearest
// one it can and the reader is cautioned once, never wrapped.

#include <cstdint>

#include "toolkit/packedpoint.h"

namespace qel {

class Stream;

std::int64_t nextSavedInteger(Stream* reader);
// A whole token of decimal digits, optionally signed; false for anything else.
bool parseSavedInteger(const char* token, std::int64_t& value);

class CoordinateReader {
public:
    explicit CoordinateReader(Stream* reader) : reader_(reader) {}
    ~CoordinateReader();
    CoordinateReader(const CoordinateReader&) = delete;
    CoordinateReader& operator=(const CoordinateReader&) = delete;

    std::int16_t nextCoordinate();
    PackedPoint nextPoint();
    // A point written by putRelativePoint: origin is added before clamping, so a point at
    // the edge of the range reads back where it was.
    PackedPoint nextPointRelativeTo(PackedPoint origin);
    // A sum of coordinates, clamped likewise.
    std::int16_t clamp(std::int64_t v);

private:
    Stream* reader_;
    int line_ = 0;
    bool clamped_ = false;
};

// Writes point less origin as two numbers, exactly: a difference a point cannot hold is
// written whole, so that reading it back against the same origin finds the same point.
Stream* putRelativePoint(Stream* writer, PackedPoint point, PackedPoint origin);

}  // namespace qel
