#pragma once

// Opening the screen driver. The screen, bitmap and printer drivers draw through the
// window system, whose libraries take longer to load than a short run takes to finish:
// they are built as a module of their own, which sits beside the shared library and is
// loaded when the first window opens. A start that opens no window never loads them.

namespace qel {

class DispDriver;

// Start-up options that bear on opening, set by the main routine.
struct ScreenStartOptions {
    bool iconic = false;
    bool maximize = false;
    bool serviceMode = false;  // answered hidden, for remote services
    bool debug = false;        // prints the screen measurements
    const char* applicationTitle = "Qel";  // title of the quit dialogs
};

}  // namespace qel

// The module's entry: the screen driver opened with the options, as
// MSWindow::openGeometry opens it.
extern "C" qel::DispDriver* qelOpenScreenDriver(const qel::ScreenStartOptions* options, const char* display,
                                                 const char* geometry);

namespace qel {

using ScreenDriverOpener = decltype(&qelOpenScreenDriver);

// The module's entry, the module loaded on the first call; nil, after a line on the
// error stream saying why, when the module cannot be loaded.
ScreenDriverOpener screenDriverOpener();

// The screen driver opened with the options (the module loaded first); nil when the
// module cannot be loaded or no display can be reached.
DispDriver* openScreenDriver(const ScreenStartOptions& options, const char* display, const char* geometry);

}  // namespace qel
