#include "toolkit/geometrystring.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

struct GeometryCase {
    const char* text;
    WindowRect expected;
};

// The window stands at (30, 40), 500 x 400, on a 1024 x 768 screen.
TEST(GeometryString, PlacesTheWindow) {
    for (const GeometryCase& c : {GeometryCase{"400x300-0-0", {624, 468, 400, 300}},
                      GeometryCase{"640x480", {30, 40, 640, 480}},        // size only
                      GeometryCase{"+2000+10", {512, 10, 500, 400}},      // beyond the screen: centre
                      GeometryCase{"800X500+0-0", {0, 268, 800, 500}},    // capital X
                      GeometryCase{"300x200-10+20", {714, 20, 300, 200}},
                      GeometryCase{"300x", {30, 40, 300, 400}},           // nothing after the x
                      GeometryCase{"300x200+5", {5, 40, 300, 200}},       // no y offset
                      GeometryCase{"+7-0", {7, 368, 500, 400}},
                      GeometryCase{"100x100+10+900", {10, 384, 100, 100}},
                      GeometryCase{"", {30, 40, 500, 400}},
                      // A number too large for a screen is ignored: that part stays.
                      GeometryCase{"9x2147483648-0-0", {1015, 368, 9, 400}},
                      GeometryCase{"99999999999x300+0+0", {0, 0, 500, 300}},
                      GeometryCase{"300x200+2147483648+5", {30, 5, 300, 200}},
                      GeometryCase{"300x200-0-4294967296", {724, 40, 300, 200}}})
        EXPECT_EQ(applyGeometryString(c.text, {30, 40, 500, 400}, 1024, 768), c.expected) << c.text;
}

struct SavedCase {
    const char* text;
    WindowRect expected;
};

// The desktop is 1000 x 700.
TEST(SavedGeometry, PlacesTheWindow) {
    for (const SavedCase& c : {SavedCase{"800x600+0+0", {0, 0, 800, 600}},
                                           SavedCase{"800x600", {100, 50, 800, 600}},  // centred
                                           SavedCase{"", {180, 110, 640, 480}},
                                           SavedCase{"1200", {0, 110, 1200, 480}},     // never below 0
                                           SavedCase{"300,200,15,25", {15, 25, 300, 200}},
                               SavedCase{"300x200+15", {15, 250, 300, 200}},
                               // A number too large for a screen counts as missing.
                               SavedCase{"2147483648", {180, 110, 640, 480}},
                               SavedCase{"800x600+2147483648+0", {100, 0, 800, 600}},
                               SavedCase{"800x99999999999999999999+5+5", {5, 5, 800, 480}}})
        EXPECT_EQ(savedGeometryPlacement(c.text, 1000, 700), c.expected) << c.text;
}

}  // namespace
}  // namespace qel
