/*
 * Holds one X connection for the object's lifetime and sends fake pointer events through it; the
 * senders use it unchecked, so available() must have answered true.
 */
#include "toolkit/tests/xvfb/xtestinput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace qel {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

}  // namespace

XTestInput::XTestInput() : display_(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    extension_ = display_ && XTestQueryExtension(dpy(display_), &event, &error, &major, &minor);
}

XTestInput::~XTestInput() {
    if (display_) XCloseDisplay(dpy(display_));
}

bool XTestInput::available() const { return extension_; }

void XTestInput::moveTo(int x, int y) {
    // Screen -1 stands for the one the pointer is on.
    XTestFakeMotionEvent(dpy(display_), -1, x, y, CurrentTime);
    // No reply is awaited, so without the flush the request could linger in Xlib's buffer.
    XFlush(dpy(display_));
}

void XTestInput::button1(bool down) {
    XTestFakeButtonEvent(dpy(display_), 1, down ? True : False, CurrentTime);
    XFlush(dpy(display_));
}

}  // namespace qel
