#include "toolkit/geometrystring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qel {

namespace {

// No window is placed or sized beyond this many pixels; a larger number is ignored like
// any other bad geometry, which also keeps the edge arithmetic below within int.
constexpr long maxPixels = 16777215;

// The decimal number at p into value (0 when there are no digits); false, value kept,
// when it is out of range. end, when given, is set past the digits.
bool numberAt(const char* p, int& value, const char** end = nullptr) {
    char* stop = nullptr;
    const long n = std::strtol(p, &stop, 10);
    if (end) *end = stop;
    if (n < -maxPixels || n > maxPixels) return false;
    value = static_cast<int>(n);
    return true;
}

const char* nextSign(const char* p) { return std::strpbrk(p, "+-"); }

// An offset after its sign; a '-' one counts from the far edge, and one past the screen
// centres the window.
void offsetAt(const char* sign, int& place, int size, int screen) {
    int offset = 0;
    if (!numberAt(sign + 1, offset)) return;
    place = *sign == '-' ? screen - size - offset : offset;
    if (place > screen) place = screen / 2;
}

// Reads the digits at p into value and steps over them; false when there are none or
// they are out of range.
bool takeNumber(const char*& p, int& value) {
    if (*p < '0' || *p > '9') return false;
    return numberAt(p, value, &p);
}

}  // namespace

WindowRect applyGeometryString(const char* text, WindowRect r, int screenWidth, int screenHeight) {
    const char* sign = nullptr;
    if (const char* times = std::strpbrk(text, "xX")) {
        numberAt(text, r.width);
        if (times[1] == '\0') return r;
        numberAt(times + 1, r.height);
        sign = nextSign(times + 1);
    } else {
        sign = nextSign(text);
    }
    if (!sign) return r;
    offsetAt(sign, r.x, r.width, screenWidth);
    const char* ySign = nextSign(sign + 1);
    if (!ySign) return r;
    offsetAt(ySign, r.y, r.height, screenHeight);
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
