/*
 * Checks two things that need a real X server and a second process: a menu choice made by a click
 * from outside, and clipboard text read by another program. Both rest on the window being exposed
 * and the event queue being empty before a test begins. The clipboard test starts this same test
 * program again for a single test, which writes what it finds to a file for comparison. Meanwhile
 * the first process keeps dispatching events, since it has to serve the request.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/scmemory.h"
#include "toolkit/eventpump.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"
#include "toolkit/popupmenu.h"
#include "toolkit/sensor.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/tests/xvfb/xvfbdisplay.h"

// POSIX leaves it to the program to declare this variable; it is handed to the child processes
// below.
extern char** environ;

namespace qel {

// The receiver of the menu's commands.
class MenuCommands : public Object {
    QEL_CLASS(MenuCommands, Object)
public:
    void first() { chosen.emplace_back("first"); }
    void second() { chosen.emplace_back("second"); }
    std::vector<std::string> chosen;
};
// The menu's text names its commands by these strings, so a change here has to be made there too.
QEL_DEFINE_CLASS(MenuCommands, nullptr, QEL_METHOD("first", &MenuCommands::first),
                 QEL_METHOD("second", &MenuCommands::second));

namespace {

// Runs a program to its end; its exit status, -1 when it could not start.
int run(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which is a copy of this call's own and stays
    // unchanged until the child has ended. At least one argument is needed.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class XDesktopTest : public ScreenDriverTest {
protected:
    void SetUp() override {
        ASSERT_NE(open("320x240+0+0"), nullptr);
        // Waits up to 500 times 10 ms, about 5 seconds. Exposure arrives as an event, so it is
        // seen only if events are dispatched meanwhile.
        for (int i = 0; i < 500 && !driver->windowHandle()->windowHandle()->isExposed(); ++i) {
            DispDriver::eventPump()->dispatchWaiting();
            ::usleep(10000);
        }
        ASSERT_TRUE(driver->windowHandle()->windowHandle()->isExposed());
        // Events from opening the window must not be the first ones that a test reads.
        clearPendingEvents();
    }
};

TEST_F(XDesktopTest, PopUpMenuChoiceByARealClick) {
    auto* commands = MenuCommands::new_();
    MenuView* menu = MenuView::new_();
    menu->readFromString("(\"&First\" first) (\"&Second\" second)");
    menu->receiver(commands);
    const int rowHeight = driver->heightOf(PopUpMenu::menuFont()) + 4;
    // Menu top, a border of 2, the whole first row and half the second. With rows of 20 pixels
    // that is 20 + 2 + 20 + 10 = 52, the middle of the second row.
    const int x = 30, y = 20 + 2 + rowHeight + rowHeight / 2;
    const std::string window = std::to_string(driver->windowHandle()->winId());
    // The click waits in the X server's queue until the menu reads it.
    ASSERT_EQ(run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"}), 0);
    menu->performMenuAt({20, 20});
    // The menu only queues the choice as an event; the receiver hears of it when that event is
    // processed.
    Sensor::readEvent();
    EXPECT_EQ(currentEvent.kind, menuCommandEvent);
    driver->processEvent();
    EXPECT_EQ(commands->chosen, std::vector<std::string>{"second"});
    menu->reallyFree();
    commands->free();
}

// The other process of the clipboard test: prints what the clipboard holds.
TEST_F(XDesktopTest, ClipboardReader) {
    // In an ordinary run the variable is missing and the test skips itself.
    const char* out = std::getenv("QEL_CLIPBOARD_OUT");
    if (!out) GTEST_SKIP() << "run by ClipboardTextReachesAnotherProcess";
    char* text = driver->getClipboardText();
    // The marker tells a clipboard without text from one that holds an empty string.
    std::ofstream(out) << (text ? text : "<nil>");
    sc_free(text);
}

TEST_F(XDesktopTest, ClipboardTextReachesAnotherProcess) {
    const std::string text = "copied \xC3\xA9 text";
    // The length counts bytes, not characters: the accented letter takes two, which makes 14 for
    // 13 characters.
    driver->setClipboardTextLength(text.c_str(), static_cast<int>(text.size()));
    const std::string out = folder.file("clipboard");
    ::setenv("QEL_CLIPBOARD_OUT", out.c_str(), 1);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=XDesktopTest.ClipboardReader";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid;
    // The child takes over the environment at this moment, so the variable is set before and
    // removed after.
    ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
    ::unsetenv("QEL_CLIPBOARD_OUT");
    // This process owns the clipboard: it answers the reader while it waits.
    int status = 0;
    // A blocking wait would leave both sides stuck, the reader waiting for an answer that this
    // process could not give.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        DispDriver::eventPump()->dispatchWaiting();
        ::usleep(5000);
    }
    // A skipped reader would also exit with 0, so the contents of the file are compared as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::stringstream got;
    got << std::ifstream(out).rdbuf();
    EXPECT_EQ(got.str(), text);
}

}  // namespace
}  // namespace qel
