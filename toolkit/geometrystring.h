#pragma once

// Placement of the main window from a GeometryString, WIDTH{x|X}HEIGHT[{+|-}XOFF{+|-}YOFF]
// (800x500+0-0: a '-' offset counts from the right or bottom edge of the screen), and
// from the "Geometry" text saved in the settings file.

namespace qel {

// A window's outer rectangle in screen pixels.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The rectangle a GeometryString makes of the window's current one on a screen of the
// given size; the parts the text leaves out keep their current values.
WindowRect applyGeometryString(const char* text, WindowRect current, int screenWidth, int screenHeight);

// The rectangle a saved "Geometry" text gives: width, height, x and y with one
// separator character between them (640 and 480 when missing); a missing x or y
// centres the window on the desktop in that direction, never below 0.
WindowRect savedGeometryPlacement(const char* text, int desktopWidth, int desktopHeight);

}  // namespace qel
