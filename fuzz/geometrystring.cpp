// Fuzz target of window placement texts: the input is read as a GeometryString and as a
// saved "Geometry" text, on a common screen and on an empty one. Bad input must never
// crash or overflow. A placement on the screen, written back as either text, must read
// back to the same rectangle.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/geometrystring.h"

namespace qel {
namespace {

constexpr WindowRect current{30, 40, 500, 400};

bool onScreen(const WindowRect& r, int width, int height) {
    return r.width >= 0 && r.height >= 0 && r.x >= 0 && r.y >= 0 && r.x <= width && r.y <= height;
}

std::string geometryText(const WindowRect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d+%d+%d", r.width, r.height, r.x, r.y);
    return text;
}

void place(const char* text, int width, int height) {
    const WindowRect given = applyGeometryString(text, current, width, height);
    if (onScreen(given, width, height) &&
        applyGeometryString(geometryText(given).c_str(), current, width, height) != given)
        std::abort();
    const WindowRect saved = savedGeometryPlacement(text, width, height);
    if (onScreen(saved, width, height) && savedGeometryPlacement(geometryText(saved).c_str(), width, height) != saved)
        std::abort();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::place(text.c_str(), 1920, 1080);
    qel::place(text.c_str(), 0, 0);
    return 0;
}
