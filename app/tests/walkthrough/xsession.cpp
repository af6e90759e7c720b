/*
 * Starts and ends the helper programs of the screen tests and reads pixels from a private X
 * server. A Child owns one process: it is killed and reaped on destruction or reassignment.
 * XSession keeps Xvfb, and twm if asked for, as such children, and points DISPLAY at the server,
 * so editors started afterwards draw there. The constructor must have connected before grab or
 * windowBox is used, as both pass the display to Xlib unchecked.
 */
#include "app/tests/walkthrough/xsession.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "toolkit/tests/xvfb/xwindowpicture.h"

extern char** environ;

namespace qel {

namespace {

// Gives the process id, or 0 when nothing was started. An empty out or err leaves that stream
// shared with the test program; a named file is truncated first.
pid_t spawn(const std::vector<std::string>& words, const std::string& out, const std::string& err) {
    std::vector<char*> argv;
    // The pointers borrow from words, which outlives the call.
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!err.empty()) posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const bool ok = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok ? pid : 0;
}

// A window that went away between two requests is not a reason to end the test program.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::string& out, const std::string& err)
    : pid_(spawn(argv, out, err)) {}

Child::~Child() {
    // kill with process id 0 would signal the test program's own group, so a Child that holds
    // nothing must stop here.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // Takes over the process held so far and ends it when the block closes; assigning an empty
        // Child is thus a way to stop a program.
        Child gone(std::move(*this));
        pid_ = other.pid_;
        exitCode_ = other.exitCode_;
        // Otherwise both objects would own the process, and other's destructor would kill it.
        other.pid_ = 0;
    }
    return *this;
}

bool Child::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // A program that exits with 3 gives 3; one ended by a signal gives -1.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The process is reaped and its id may be reused, so the destructor must not signal it.
    pid_ = 0;
    return false;
}

// Blocks without a time limit and drops the exit status. Each call in the same folder overwrites
// run.out and run.err.
std::string runToEnd(const std::vector<std::string>& argv, const std::string& folder) {
    const std::string out = folder + "/run.out";
    const pid_t pid = spawn(argv, out, folder + "/run.err");
    if (pid <= 0) return "";
    ::waitpid(pid, nullptr, 0);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    return text.str();
}

XSession::XSession(const std::string& folder, bool windowManager, int width, int height) : folder_(folder) {
    // The server picks a free display and writes its number once it takes connections.
    const std::string numberFile = folder + "/display";
    // Opened without close-on-exec, so Xvfb inherits the descriptor under the same number that
    // -displayfd names.
    int fd = ::open(numberFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    {
        std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fd), "-screen", "0",
                                      std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                                      // No reset when the last client leaves, which would turn away the next.
                                      "-noreset"};
        server_ = Child(argv, "", folder + "/xvfb.log");
    }
    ::close(fd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stops early if the server dies, rather than waiting out the 20 seconds.
    while (server_.running() && std::chrono::steady_clock::now() < deadline) {
        std::string number;
        std::getline(std::ifstream(numberFile), number);
        if (!number.empty()) {
            name_ = ":" + number;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Set before any client starts, because spawn hands children this process's environ.
    if (name_.empty()) return;
    ::setenv("DISPLAY", name_.c_str(), 1);
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(name_.c_str());
    if (!display_ || !windowManager) return;
    // Windows are placed where they ask, without the user placing them. twm ends at start
    // when a font it names is missing ("variable" is on few servers); "fixed" is on every one.
    const std::string rc = folder + "/twmrc";
    std::ofstream(rc) << "UsePPosition \"on\"\nRandomPlacement\nNoGrabServer\n"
                         "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                         "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
    windowManager_ = Child({"twm", "-f", rc, "-display", name_}, folder + "/twm.out", folder + "/twm.log");
    // A window mapped before twm redirects the root's children is never framed on a busy
    // machine; the session is ready once twm has taken them.
    Display* d = static_cast<Display*>(display_);
    const auto managed = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (windowManager_.running() && std::chrono::steady_clock::now() < managed) {
        XWindowAttributes root;
        // all_event_masks joins the selections of all clients, so twm's redirect is visible from
        // this connection.
        if (XGetWindowAttributes(d, DefaultRootWindow(d), &root) && (root.all_event_masks & SubstructureRedirectMask))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(d);
    // Keeps the destructor from closing the connection a second time.
    display_ = nullptr;
}

XSession::~XSession() {
    // Runs before the members are destroyed, so the connection closes while the server is still
    // up.
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

Picture XSession::grab(Box box) {
    auto* d = static_cast<Display*>(display_);
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    // Cut to the screen: on one 1024 wide, a box at x 1000 and 100 wide becomes 24 wide, so the
    // picture can be smaller than asked for.
    box.width = std::min(box.width, a.width - box.x), box.height = std::min(box.height, a.height - box.y);
    if (box.empty() || box.x < 0 || box.y < 0) return {};
    Picture p{box.width, box.height, windowPixels(d, root, box.x, box.y, box.width, box.height)};
    return p.pixels.empty() ? Picture{} : p;
}

Box XSession::windowBox(unsigned long window) {
    auto* d = static_cast<Display*>(display_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a)) return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which under twm is a frame;
    // translating the window's origin gives its place on the screen.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

}  // namespace qel
