// MSWindow: opening the screen driver, its window states, the settings file and the
// pump of the window system's messages.

#include "toolkit/mswindow.h"

#include <sys/utsname.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/profile.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/devicecontext.h"
#include "toolkit/eventpump.h"
#include "toolkit/geometrystring.h"
#include "toolkit/printsettings.h"
#include "toolkit/stdcursors.h"

namespace qel {

QEL_DEFINE_CLASS(MSWindow, "^^^@@CC^^id",
                 QEL_METHOD("hideWindow", &MSWindow::hideWindow),
                 QEL_METHOD("restoreWindow", &MSWindow::restoreWindow),
                 QEL_METHOD("forgetDlgBackgrounds", &MSWindow::forgetDlgBackgrounds));

MSWindow::StartOptions MSWindow::startOptions;

namespace {

// Class-wide state of the screen driver.
std::string settingsPath;
int screenW = 0, screenH = 0;
int menuLine = 0, menuSeparator = 0;

// Qt runs on the off-screen platform because no display could be reached.
bool displayless = false;

// A variable that is set but empty counts as unset.
bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The maximised state a window would show with: the minimised flag hides it.
bool maximizedState(const QWidget* w) { return w && (w->windowState() & Qt::WindowMaximized); }

// Needs the QApplication and a primary screen, which openGeometry checks before it opens the
// driver.
void measureScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    screenW = screen.width();
    screenH = screen.height();
    const QFontMetrics system(QApplication::font());
    menuLine = system.height() + system.leading() + 2;
    // Half a menu line, except that a line of 18 pixels gets 7 instead of 9; a line of 20 gets 10.
    menuSeparator = menuLine == 18 ? 7 : menuLine / 2;
    if (MSWindow::startOptions.debug) {
        std::fprintf(stderr, "Screen dimensions     = %d x %d\n", screenW, screenH);
        std::fprintf(stderr, "Menu Line Height      = %d\n", menuLine);
        std::fprintf(stderr, "Menu Separator Height = %d\n", menuSeparator);
    }
}

// The window system's messages for the event loop: the window procedure queues input
// events while they are dispatched.
class WindowSystemPump final : public EventPump {
public:
    void dispatchWaiting() override {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Qt cannot tell without dispatching.
    bool messageWaiting() override { return true; }
    // Blocks until some event arrives. A negative timeout starts no timer and so waits without
    // limit. The timer needs no handler, because its expiry is itself an event that ends the wait.
    void waitAndDispatch(int timeoutMs) override {
        // Makes the signal wake descriptor an event source too, so that a signal ends the wait.
        QSocketNotifier wake(escSignalWakeFd(), QSocketNotifier::Read);
        bool woke = false;
        QObject::connect(&wake, &QSocketNotifier::activated, [&] {
            woke = true;
            // The descriptor stays readable until it is drained below, so an enabled notifier
            // would keep firing.
            wake.setEnabled(false);
        });
        QTimer timeout;
        timeout.setSingleShot(true);
        if (timeoutMs >= 0) timeout.start(timeoutMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (woke) escDrainSignalWakeFd();
    }
};

WindowSystemPump windowSystemPump;

// Part 0 is the major number, any other part the minor: a release of "6.8.0-31" gives 6 and 8. A
// failed uname or an unreadable release gives 0.
int kernelVersion(int part) {
    struct utsname name {};
    if (::uname(&name) != 0) return 0;
    int major = 0, minor = 0;
    std::sscanf(name.release, "%d.%d", &major, &minor);
    return part == 0 ? major : minor;
}

}  // namespace

// Qt's platform is the one QT_QPA_PLATFORM names, else the display the environment
// names with the off-screen platform behind it, else the off-screen platform: pictures
// and printouts need no display, and Qt ends the process when its platform fails.
void MSWindow::startWindowSystem() {
    // Later drivers share the application that the first one started.
    if (QCoreApplication::instance()) return;
    // QApplication keeps references to argc and argv for its whole life, so they have to be
    // static.
    static char name[] = "qel";
    static char option[] = "-platform";
    static char platforms[32] = "offscreen";
    static char* argv[] = {name, option, platforms, nullptr};
    static int argc = 3;
    const bool chosen = isSet("QT_QPA_PLATFORM");
    // Counting only the program name hides the -platform option, which would otherwise override
    // QT_QPA_PLATFORM.
    if (chosen)
        argc = 1;
    else if (isSet("DISPLAY"))
        std::strcpy(platforms, "xcb;offscreen");
    else if (isSet("WAYLAND_DISPLAY"))
        std::strcpy(platforms, "wayland;offscreen");
    new QApplication(argc, argv);
    // An off-screen platform asked for through QT_QPA_PLATFORM does not count as displayless:
    // windows then open as usual. Only the fallback sets the flag.
    displayless = !chosen && QGuiApplication::platformName() == "offscreen";
    if (!displayless) messageBoxShower(&MSWindow::messageBox);
}

// Without a display only a service, whose window stays hidden, opens; otherwise the
// answer is nil and the main routine ends.
MSWindow* MSWindow::openGeometry(const char*, const char* geometry) {
    startWindowSystem();
    if ((displayless && !startOptions.serviceMode) || !QGuiApplication::primaryScreen()) return nullptr;
    Owned<MSWindow> d(MSWindow::new_());
    d->openScreen(geometry);
    return d.release();
}

// The order matters: the settings path has to be set before saved values are read, and the window
// has to exist before it is placed and shown. The start options are looked at last, when
// everything else is ready.
void MSWindow::openScreen(const char* geometry) {
    createMainWindow(geometry && *geometry ? geometry : nullptr);
    createAvailableFontList();
    measureScreen();
    eventPump(&windowSystemPump);
    initializeWithDC();
    // The expansion lives in the shared print settings, so opening a screen driver resets it to
    // 0.75.
    printExpansion(0.75);
    initializeScreenDriver();
    setHeartBeatEvery(100);

    settingsPath = std::string(installDir ? installDir : "") + "/q.ini";
    const char* maximized = runOnly ? nullptr : defaultValueFor("Maximized");
    // Reduced to a flag at once, because the text may lie in the shared buffer that the later
    // lookup of "Geometry" overwrites.
    const bool maximize = (maximized && std::strcmp(maximized, "1") == 0) || startOptions.maximize;

    createDefaultCursors();
    setCursor(stdCursors[runCursor]);
    // The window system's shapes replace these entries of the default set; waiting, reading and
    // writing share one cursor.
    stdCursors[waitCursor] = stdCursors[readFileCursor] = stdCursors[writeFileCursor] =
        systemCursor(Qt::WaitCursor);
    stdCursors[runCursor] = systemCursor(Qt::ArrowCursor);
    stdCursors[textCursor] = systemCursor(Qt::IBeamCursor);
    stdCursors[sizeNWSECursor] = systemCursor(Qt::SizeFDiagCursor);
    stdCursors[sizeNESWCursor] = systemCursor(Qt::SizeBDiagCursor);
    stdCursors[sizeNSCursor] = systemCursor(Qt::SizeVerCursor);
    stdCursors[sizeWECursor] = systemCursor(Qt::SizeHorCursor);

    dummyView_ = View::new_();
    dummyView_->extent(PackedPoint());
    dummyView_->attachTo(this);

    // Only a null geometry takes the saved place. An empty string counts as given here, although
    // createMainWindow receives it as null.
    if (!geometry) {
        if (const char* saved = defaultValueFor("Geometry")) {
            const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
            placeWindow(savedGeometryPlacement(saved, desktop.width(), desktop.height()));
        }
    }
    // In service mode the window exists but is not shown, whatever the other options say.
    if (startOptions.serviceMode) return;
    // Iconic wins over maximised, whether that came from the options or the settings file.
    if (startOptions.iconic) {
        windowHandle_->setAttribute(Qt::WA_ShowWithoutActivating);
        windowHandle_->showMinimized();
        return;
    }
    if (maximize)
        windowHandle_->showMaximized();
    else
        windowHandle_->show();
    // The first paint draws the whole tree.
    recordDamagedOriginSize(PackedPoint(), extent());
}

// Each driver starts with tables of its own; a driver that borrows another's replaces them later.
Object* MSWindow::initialize() {
    super::initialize();
    colorTable_ = nullptr;
    fontTable_ = nullptr;
    owner_ = nullptr;
    destroying_ = false;
    hideCount_ = 0;
    hwColorTable_ = new std::vector<HwColor>();
    hwFontTable_ = new std::vector<NativeFont*>();
    return this;
}

void MSWindow::initializeWithDC() {
    isPlotter_ = false;
    isPrinter_ = deviceContext_ && deviceContext_->technology() == DeviceContext::rasterPrinter;
    // A display without a palette shows "any number" of colours, which counts as 256.
    numColors_ = 256;
    // Two to the power of the depth, capped at 24 bits: depth 1 gives 2 and depth 32 gives
    // 16777216, where an uncapped shift would overflow an int.
    if (isPrinter_) numColors_ = 1 << std::min(24, deviceContext_->device()->depth());
}

// Also runs for drivers without a window, which skip the heartbeat, the settings and the cursors.
// The fonts go before the table that holds them, and the device context before the window.
Object* MSWindow::free() {
    if (windowHandle_) stopHeartBeat();
    freeHwFonts();
    delete hwFontTable_;
    hwFontTable_ = nullptr;
    if (windowHandle_) {
        replaceDC(nullptr);
        // Has to come before the window is destroyed, since without a window the state reads as
        // not maximised. A run-only environment neither reads nor writes this setting.
        if (!runOnly && !settingsPath.empty())
            profileWriteText(settingsPath, "qel", "Maximized", isWindowMaximized() ? "1" : "0");
        // Makes mswExtent ignore size changes reported while the window is torn down.
        destroying_ = true;
        destroyMainWindow();
        freeCursors();
        // Withdraws the pump only if it is still this one, so that another pump installed since
        // stays in place.
        if (eventPump() == &windowSystemPump) eventPump(nullptr);
    } else {
        replaceDC(nullptr);
    }
    if (dcStack_) {
        // These are contexts set aside by pushDC and not popped again; the current one was deleted
        // by replaceDC above.
        for (DeviceContext* dc : *dcStack_) delete dc;
        delete dcStack_;
        dcStack_ = nullptr;
    }
    if (dummyView_) dummyView_ = static_cast<View*>(dummyView_->free());
    delete hwColorTable_;
    hwColorTable_ = nullptr;
    return super::free();
}

// Shares the vectors themselves rather than copies, so entries the display driver adds later show
// here too. The display driver has to outlive the borrowing.
void MSWindow::borrowTablesOf(MSWindow* display) {
    borrowHwFontTableOf(display);
    delete hwColorTable_;
    hwColorTable_ = display->hwColorTable_;
    colorTable_ = display->colorTable_;
    fontTable_ = display->fontTable_;
    numColors_ = display->numColors_;
}

void MSWindow::borrowHwFontTableOf(MSWindow* display) {
    freeHwFonts();
    delete hwFontTable_;
    hwFontTable_ = display->hwFontTable_;
}

// Takes ownership of the new context; null leaves the driver without one. It must not be given the
// context already in use, which is deleted first.
void MSWindow::replaceDC(DeviceContext* dc) {
    delete deviceContext_;
    deviceContext_ = dc;
}

// Sets the current context aside, even a null one, without deleting it, so that popDC can bring it
// back.
void MSWindow::pushDC(DeviceContext* dc) {
    if (!dcStack_) dcStack_ = new std::vector<DeviceContext*>();
    dcStack_->push_back(deviceContext_);
    deviceContext_ = dc;
}

// Answers the context that was current and puts the one below it back in place; the driver no
// longer holds the answer. With nothing pushed, the answer is the current context, which stays
// installed.
DeviceContext* MSWindow::popDC() {
    DeviceContext* current = deviceContext_;
    if (dcStack_ && !dcStack_->empty()) {
        deviceContext_ = dcStack_->back();
        dcStack_->pop_back();
    }
    return current;
}

// Window states.

bool MSWindow::isWindowMaximized() { return maximizedState(windowHandle_); }

bool MSWindow::isWindowMinimized() { return windowHandle_ && windowHandle_->isMinimized(); }

// Despite its name the count goes up when the window is restored and down when it is hidden.
// Starting at 0, two restores and two hides give 1, 2, 1, 0: the window shows at the first restore
// and hides at the last hide.
void MSWindow::hideWindow() {
    if (hideCount_ == 1 && windowHandle_) windowHandle_->hide();
    --hideCount_;
}

// Only the step from 0 to 1 shows the window. After a surplus hide the count is -1, and it takes
// two restores to show it.
void MSWindow::restoreWindow() {
    if (hideCount_ == 0 && windowHandle_) {
        windowHandle_->resize(windowHandle_->size());
        windowHandle_->showNormal();
        windowHandle_->update();
    }
    ++hideCount_;
}

bool MSWindow::showsWindows() const { return !displayless; }

// A client size within two pixels of what a maximised window has maximises it.
Rectangle* MSWindow::extent(PackedPoint size) {
    // Bitmap and printer drivers have no window and just store the size.
    if (!windowHandle_) return DispDriver::extent(size);
    QWidget* w = windowHandle_;
    const QSize frame = w->frameGeometry().size() - w->geometry().size();
    // The client size of a maximised window: with 1920 x 1040 available and a frame of 0 x 30 it
    // is 1920 x 1010. A request for 1918 x 1012 then maximises, while 1917 x 1010 only resizes.
    const QSize full = QGuiApplication::primaryScreen()->availableGeometry().size() - frame;
    if (std::abs(size.x() - full.width()) <= 2 && std::abs(size.y() - full.height()) <= 2) {
        if (!isWindowMaximized()) w->showMaximized();
        // The new size is not stored here or after the resize below; mswExtent stores the size the
        // window really gets.
        return this;
    }
    if (isWindowMaximized()) w->showNormal();
    w->resize(size.x(), size.y());
    return this;
}

void MSWindow::mswExtent(PackedPoint size) {
    // Calls the base class directly: the extent of this class would resize the window again in
    // answer to its own change.
    if (!destroying_) DispDriver::extent(size);
}

void MSWindow::title(const char* text) {
    if (windowHandle_) windowHandle_->setWindowTitle(QString::fromUtf8(text ? text : ""));
}

void MSWindow::forgetDlgBackgrounds() {
    Collection* views = subViews();
    if (!views) return;
    // Runs backwards, so that a view leaving the list during its call does not shift those still
    // to be visited.
    for (int i = views->size() - 1; i >= 0; --i) {
        Object* v = views->at(i);
        if (v->respondsTo("forgetBackground")) v->perform("forgetBackground");
    }
}

int MSWindow::majorVersion() const { return kernelVersion(0); }

int MSWindow::minorVersion() const { return kernelVersion(1); }

// Settings.

const char* MSWindow::defaultValueForClass(const char* key, const char*) {
    // Holds 79 bytes and the final NUL; a longer value is cut off.
    static char buffer[80];
    const auto value = profileReadText(settingsPath, "qel", key ? key : "");
    if (!value) return nullptr;
    std::snprintf(buffer, sizeof buffer, "%s", value->c_str());
    return buffer;
}

// Empty until a screen driver has been opened. The pointer lasts only until the path is next
// assigned.
const char* MSWindow::settingsFile() { return settingsPath.c_str(); }

double MSWindow::printExpansion() const { return printSettings().printExpansion; }

MSWindow* MSWindow::printExpansion(double e) {
    printSettings().printExpansion = e;
    return this;
}

int MSWindow::screenWidth() { return screenW; }
int MSWindow::screenHeight() { return screenH; }
int MSWindow::menuLineHeight() { return menuLine; }
int MSWindow::menuSeparatorHeight() { return menuSeparator; }

// Sound, frequency and duration are ignored: every call gives the system's standard beep.
void MSWindow::beepFrequencyDuration(int, int, int) { QApplication::beep(); }

}  // namespace qel
