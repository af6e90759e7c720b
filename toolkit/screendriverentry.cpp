// The entry of the drivers' module, which the toolkit looks up by name once it loaded it.

#include "toolkit/mswindow.h"

extern "C" __attribute__((visibility("default"))) qel::DispDriver* qelOpenScreenDriver(
    const qel::ScreenStartOptions* options, const char* display, const char* geometry) {
    qel::MSWindow::startOptions = *options;
    return qel::MSWindow::openGeometry(display, geometry);
}
