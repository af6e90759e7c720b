#pragma once

// The built-in colours: the standard colours and the colour properties of the user
// interface, in the order of creation that fixes their indices in the colour table.

#include <cstdint>

namespace qel {

struct StdColor {
    const char* name;
    std::uint8_t r, g, b;
};

// visible: offered by the preferences dialog; menu: visible but not offered there;
// hidden: never saved and never re-pointed by the user.
enum class PropertyKind : std::uint8_t { visible, menu, hidden };

struct ColorProperty {
    const char* name;
    const char* refersTo;
    const char* refersTo16;  // base colour on displays of 16 colours or fewer; nil: the same
    std::uint8_t grayScale;
    PropertyKind kind;
};

inline constexpr int numStdColors = 100;
inline constexpr int numColorProperties = 86;

extern const StdColor stdColors[numStdColors];
extern const ColorProperty colorProperties[numColorProperties];

}  // namespace qel
