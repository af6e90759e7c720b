#pragma once

// A connection to the X server DISPLAY names for the tests that look at other programs'
// windows: errors for windows gone between listing and asking are expected, so each call
// then answers "nothing" for that window instead of ending the test.

#include <X11/Xlib.h>

namespace qel {

class XServerLink {
public:
    XServerLink() : display_(XOpenDisplay(nullptr)), previous_(XSetErrorHandler(ignoreError)) {}
    ~XServerLink() {
        if (display_) XCloseDisplay(display_);
        XSetErrorHandler(previous_);
    }
    XServerLink(const XServerLink&) = delete;
    XServerLink& operator=(const XServerLink&) = delete;
    Display* display() const { return display_; }

private:
    static int ignoreError(Display*, XErrorEvent*) { return 0; }

    Display* display_;
    XErrorHandler previous_;
};

}  // namespace qel
