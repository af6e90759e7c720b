#include "toolkit/geometrystring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qel {

namespace {

// The decimal number at p (0 when there are no digits).
int numberAt(const char* p) { return static_cast<int>(std::strtol(p, nullptr, 10)); }

const char* nextSign(const char* p) { return std::strpbrk(p, "+-"); }

// Reads the digits at p into value and steps over them; false when there are none.
bool takeNumber(const char*& p, int& value) {
    if (*p < '0' || *p > '9') return false;
    char* end = nullptr;
    value = static_cast<int>(std::strtol(p, &end, 10));
    p = end;
    return true;
}

}  // namespace

WindowRect applyGeometryString(const char* text, WindowRect r, int screenWidth, int screenHeight) {
    const char* sign = nullptr;
    if (const char* times = std::strpbrk(text, "xX")) {
        r.width = numberAt(text);
        if (times[1] == '\0') return r;
        r.height = numberAt(times + 1);
        sign = nextSign(times + 1);
    } else {
        sign = nextSign(text);
    }
    if (!sign) return r;
    r.x = numberAt(sign + 1);
    if (*sign == '-') r.x = screenWidth - r.width - r.x;
    if (r.x > screenWidth) r.x = screenWidth / 2;
    const char* ySign = nextSign(sign + 1);
    if (!ySign) return r;
    r.y = numberAt(ySign + 1);
    if (*ySign == '-') r.y = screenHeight - r.height - r.y;
    if (r.y > screenHeight) r.y = screenHeight / 2;
    return r;
}

WindowRect savedGeometryPlacement(const char* text, int desktopWidth, int desktopHeight) {
    WindowRect r{0, 0, 640, 480};
    const char* p = text;
    takeNumber(p, r.width);
    // Each later number stands one separator character after the one before.
    const auto next = [&p](int& value) { return *p != '\0' && takeNumber(++p, value); };
    next(r.height);
    if (!next(r.x)) r.x = std::max(0, (desktopWidth - r.width) / 2);
    if (!next(r.y)) r.y = std::max(0, (desktopHeight - r.height) / 2);
    return r;
}

}  // namespace qel
