#pragma once

// The default contents of the font table, in the order of creation that fixes their
// indices: the base fonts, then the font properties that refer to them.

#include <cstdint>

namespace qel {

// Face of a default base font: the table's own placeholder, or the monospaced or
// proportional face of the system's language.
enum class DefaultFace : std::uint8_t { gunk, mono, proportional };

struct StdFont {
    DefaultFace face;
    std::int16_t pointSize;
    bool bold;
};

struct FontPropertyRow {
    const char* name;
    int base;  // index of the base font it refers to
    bool hidden;
};

inline constexpr int numStdFonts = 9;
inline constexpr int numFontProperties = 24;

extern const StdFont stdFonts[numStdFonts];
extern const FontPropertyRow fontProperties[numFontProperties];

// The faces of the default base fonts: Latin, or the Japanese system font for both.
inline constexpr const char* gunkFace = "GUNK";
inline constexpr const char* latinMonoFace = "Courier New";
inline constexpr const char* latinProportionalFace = "Arial";
inline constexpr const char* kanjiFace = "ＭＳ 明朝";

}  // namespace qel
