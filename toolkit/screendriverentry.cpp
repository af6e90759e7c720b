// The entry of the drivers' module, which the toolkit looks up by name once it loaded it.

#include "toolkit/mswindow.h"

namespace qel {
// The module's class list (cmake/classlist.cmake): the library's lists do not reach it.
void registerToolkitQtClasses();
}  // namespace qel

extern "C" __attribute__((visibility("default"))) qel::DispDriver* qelOpenScreenDriver(
    const qel::ScreenStartOptions* options, const char* display, const char* geometry) {
    qel::registerToolkitQtClasses();
    qel::MSWindow::startOptions = *options;
    return qel::MSWindow::openGeometry(display, geometry);
}
