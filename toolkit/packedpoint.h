#pragma once

// A point or a size packed into one 32-bit word: x (width) in the low half, y (height)
// in the high half, each a signed 16-bit value. Arithmetic works per half and wraps
// modulo 65536 with no carry between the halves.

#include <cstdint>

namespace qel {

struct PackedPoint {
    std::uint32_t word = 0;

    constexpr PackedPoint() = default;
    constexpr PackedPoint(int x, int y)
        : word((std::uint32_t(std::uint16_t(y)) << 16) | std::uint16_t(x)) {}
    static constexpr PackedPoint fromWord(std::uint32_t w) {
        PackedPoint p;
        p.word = w;
        return p;
    }

    constexpr std::int16_t x() const { return std::int16_t(std::uint16_t(word)); }
    constexpr std::int16_t y() const { return std::int16_t(std::uint16_t(word >> 16)); }

    constexpr PackedPoint operator+(PackedPoint o) const { return {x() + o.x(), y() + o.y()}; }
    constexpr PackedPoint operator-(PackedPoint o) const { return {x() - o.x(), y() - o.y()}; }
    constexpr PackedPoint& operator+=(PackedPoint o) { return *this = *this + o; }
    constexpr PackedPoint& operator-=(PackedPoint o) { return *this = *this - o; }
    constexpr bool operator==(const PackedPoint&) const = default;

    // Signed halving toward zero, per half: a width of -5 gives -2.
    constexpr PackedPoint half() const { return {x() / 2, y() / 2}; }
    constexpr bool isZero() const { return word == 0; }

    static constexpr PackedPoint min(PackedPoint a, PackedPoint b) {
        return {a.x() < b.x() ? a.x() : b.x(), a.y() < b.y() ? a.y() : b.y()};
    }
    static constexpr PackedPoint max(PackedPoint a, PackedPoint b) {
        return {a.x() > b.x() ? a.x() : b.x(), a.y() > b.y() ? a.y() : b.y()};
    }
    // Signed comparisons that hold on both axes.
    constexpr bool bothLessEqual(PackedPoint o) const { return x() <= o.x() && y() <= o.y(); }
    constexpr bool bothLess(PackedPoint o) const { return x() < o.x() && y() < o.y(); }
};

// The fixed values of the view tree.
inline constexpr PackedPoint relativeOriginNotSet{32767, 32767};
inline constexpr PackedPoint erasedScreenOrigin{16000, 16000};
inline constexpr PackedPoint erasedScreenCorner{-16000, -16000};
inline constexpr PackedPoint onePoint{1, 1};

}  // namespace qel
