#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/filedlg.h"
#include "editor/profilerdlg.h"
#include "editor/rootcarrier.h"
#include "editor/runtoolwindows.h"
#include "editor/tests/programreader.h"
#include "editor/viewclasses.h"
#include "editor/workspaceframe.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "runtime/testsupport/testpaths.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/dlgbox.h"
#include "toolkit/eventpump.h"
#include "toolkit/inputevent.h"
#include "toolkit/menubar.h"
#include "toolkit/menubarview.h"
#include "toolkit/menuitem.h"
#include "toolkit/nativemenu.h"
#include "toolkit/popupmenu.h"
#include "toolkit/sensor.h"
#include "toolkit/tests/xvfb/xscreenfixture.h"
#include "toolkit/tests/xvfb/xvfbdisplay.h"
#include "toolkit/window.h"

extern char** environ;

namespace qel {

// Ends the event loop when the test's input did not, so that a fault fails the test
// instead of hanging it.
class Watchdog : public Object {
    QEL_CLASS(Watchdog, Object)
public:
    void expire() {
        fired = true;
        currentDispDriver->controlTerminate();
    }
    bool fired = false;
};
QEL_DEFINE_CLASS(Watchdog, nullptr, QEL_METHOD("expire", &Watchdog::expire));

// A menu drops the input queued before it opened, as a user cannot click that fast: the
// click on an entry is made once the menu is up (or, told so, once another view is up).
// A menu still up five seconds later is cancelled with Escape, so that a missed entry
// fails the test instead of hanging it.
class MenuClicker : public Object {
    QEL_CLASS(MenuClicker, Object)
public:
    void tick() {
        if (!ready()) return;
        if (!clicked) {
            clicked = true;
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            if (::posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) pid = 0;
        } else if (++waited == 50) {
            windowInputMessage(currentDispDriver, InputMessage::character, {.text = "\x1b"});
        }
    }
    static bool shown(ClassRecord* kind) {
        Collection* tops = currentDispDriver->subViews();
        for (int i = 0; tops && i < tops->size(); ++i)
            if (tops->at(i)->isKindOf(kind)) return true;
        return false;
    }
    static bool menuShown() { return shown(PopUpMenu::classRecord()); }
    bool (*ready)() = &menuShown;
    std::vector<std::string> words;
    bool clicked = false;
    int waited = 0;
    pid_t pid = 0;
};
QEL_DEFINE_CLASS(MenuClicker, nullptr, QEL_METHOD("tick", &MenuClicker::tick));

namespace {

using P = PackedPoint;

// The main window on an X server, driven by xdotool as a user would drive it.
class MainWindowInput : public XScreenTest {
protected:
    void SetUp() override {
        if (!xServerReachable()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
        close();
        ASSERT_NE(open("800x600+0+0"), nullptr);
        MDIFrame::resetCascadeOrigin();
        frame = WorkspaceFrame::openOn(driver, WorkspaceFrame::modeFull);
        driver->setErased(false);
        driver->repairDamagedArea();
        driver->flush();
        ASSERT_TRUE(exposed());
        clearPendingEvents();
    }
    void TearDown() override {
        if (frame) frame->free();
        mainFrame = nullptr;
        close();
    }

    // Runs xdotool to its end with points relative to the window's client area; the
    // input waits in the server's queue until the toolkit reads it.
    void xdotool(std::vector<std::string> args) {
        const std::string window = std::to_string(driver->windowHandle()->winId());
        std::vector<std::string> words{"xdotool"};
        for (std::string& a : args) {
            if (a == "@") a = window;
            words.push_back(a);
        }
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0) << "no xdotool";
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A click on title i of the menu bar, then one on entry k of its menu once it is up;
    // run (the event handling) runs in between. Answers whether the entry was clicked.
    template <class Run>
    bool choose(int i, int k, Run&& run) {
        xdotool(clickAt(title(i)));
        auto* clicker = MenuClicker::new_();
        const std::string window = std::to_string(driver->windowHandle()->winId());
        clicker->words = {"xdotool"};
        for (std::string& w : clickAt(entry(i, k))) clicker->words.push_back(w == "@" ? window : w);
        const int timer = driver->setITimerMessageReceiver(100, Selector("tick"), clicker);
        run();
        driver->killTimer(timer);
        if (clicker->pid) ::waitpid(clicker->pid, nullptr, 0);
        const bool clicked = clicker->clicked && clicker->waited < 50;
        clicker->free();
        return clicked;
    }
    static std::vector<std::string> clickAt(P p) {
        return {"mousemove", "--window", "@", std::to_string(p.x()), std::to_string(p.y()), "click", "1"};
    }
    // Reads and handles events as the loop does until the condition holds; false after
    // five seconds.
    template <class Condition>
    bool handleUntil(Condition&& condition) {
        return settleUntil([&] {
            while (Sensor::eventReady()) {
                Sensor::readEvent();
                driver->processEvent();
            }
            return condition();
        });
    }
    // The middle of pull-down title i of the menu bar.
    P title(int i) {
        const std::vector<int> edges = frame->menuBarView()->titleEdges();
        return {(edges[i] + edges[i + 1]) / 2, frame->menuBarView()->top() + frame->menuBarView()->height() / 2};
    }
    // A point in entry k of title i's pull-down, as the pop-up places its rows.
    P entry(int i, int k) {
        MenuView* menu = frame->menuBar()->itemAt(i)->subMenu();
        const auto& entries = driver->nativeMenu(menu->menuNumber())->entries;
        const int row = driver->heightOf(PopUpMenu::menuFont()) + 4;
        int y = frame->menuBarView()->top() + frame->menuBarView()->height() + 2;
        for (int n = 0; n < k; ++n) y += entries[n].type == NativeMenuEntry::separator ? PopUpMenu::separatorHeight : row;
        return {frame->menuBarView()->titleEdges()[i] + 20, y + row / 2};
    }

    WorkspaceFrame* frame = nullptr;
};

constexpr int fileMenu = 0, viewMenu = 2, windowMenu = 9;

TEST_F(MainWindowInput, TileThenDragMainByItsTitleBar) {
    Window* main = frame->mainWindow();
    View* client = frame->mdiClientView();
    ASSERT_NE(main->outsideExtent(), client->extent());
    const bool tiled = choose(windowMenu, 1, [&] {  // Tile Horizontally
        handleUntil([&] { return main->outsideExtent() == client->extent(); });
    });
    EXPECT_TRUE(tiled);
    EXPECT_EQ(main->outsideExtent(), client->extent());
    EXPECT_EQ(main->outsideOrigin(), client->origin());

    const P from = main->titleBar()->outsideOrigin() + P(60, main->titleBar()->outsideHeight() / 2);
    const P to = from + P(100, 50);
    xdotool({"mousemove", "--window", "@", std::to_string(from.x()), std::to_string(from.y()), "mousedown", "1",
             "mousemove", "--window", "@", std::to_string(from.x() + 50), std::to_string(from.y() + 25), "mousemove",
             "--window", "@", std::to_string(to.x()), std::to_string(to.y()), "mouseup", "1"});
    EXPECT_TRUE(handleUntil([&] { return main->outsideOrigin() == client->origin() + P(100, 50); }))
        << main->outsideOrigin().x() << "," << main->outsideOrigin().y();
    driver->flush();
    expectScreenShowsBackingImage("mainwindow-dragged.png");
}

// The View menu's Call Stack and Profiler entries open their windows in front of the
// main window, where a click reaches them.
TEST_F(MainWindowInput, ViewMenuOpensTheCallStackAndTheProfiler) {
    constexpr int callStackEntry = 7, profilerEntry = 8;
    EXPECT_TRUE(choose(viewMenu, callStackEntry, [&] { handleUntil([&] { return frame->callStackVisible(); }); }));
    ASSERT_TRUE(frame->callStackVisible());
    EXPECT_TRUE(choose(viewMenu, profilerEntry, [&] { handleUntil([&] { return frame->profilerVisible(); }); }));
    ASSERT_TRUE(frame->profilerVisible());
    EXPECT_EQ(driver->subViews()->at(driver->subViews()->size() - 1), frame->runTools()->profiler);
    EXPECT_TRUE(choose(viewMenu, callStackEntry, [&] { handleUntil([&] { return !frame->callStackVisible(); }); }))
        << "chosen again, the entry closes the window";
}

TEST_F(MainWindowInput, FileExitEndsTheEventLoop) {
    MenuView* file = frame->menuBar()->itemAt(fileMenu)->subMenu();
    auto* watchdog = Watchdog::new_();
    driver->setTimerMessageReceiver(10000, Selector("expire"), watchdog);
    EXPECT_TRUE(choose(fileMenu, file->size() - 1, [&] { driver->controlStart(); }));  // Exit
    driver->killTimer();
    EXPECT_FALSE(watchdog->fired) << "File > Exit did not end the loop";
    watchdog->free();
}

// A user's first minutes: File > Open reads a program through the file dialog; a
// selection box drawn with Control held selects two objects; a line is drawn from an
// output pin to an input pin. The screen shows what was drawn.
TEST_F(MainWindowInput, OpenAProgramSelectTwoObjectsAndDrawALine) {
    IPFiler::unbindClasses();
    IPFiler::bindClasses(viewClassNamed);
    ProgramReader reader;
    frame->application(&reader);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(testDataDir());

    auto* typist = MenuClicker::new_();
    typist->ready = [] { return MenuClicker::shown(FileDlg::classRecord()); };
    const std::string window = std::to_string(driver->windowHandle()->winId());
    typist->words = {"xdotool", "windowfocus", "--sync", window, "key", "--delay", "40"};
    for (const char c : std::string("drawnprogram")) typist->words.emplace_back(1, c);
    for (const char* k : {"period", "q", "e", "l", "Return"}) typist->words.emplace_back(k);
    const int timer = driver->setITimerMessageReceiver(100, Selector("tick"), typist);
    const bool opened = choose(fileMenu, 1, [&] {  // Open...
        handleUntil([&] { return frame->rootContext()->numDevices() == 4; });
    });
    driver->killTimer(timer);
    if (typist->pid) ::waitpid(typist->pid, nullptr, 0);
    EXPECT_TRUE(typist->clicked) << "no file dialog came up";
    typist->free();
    std::filesystem::current_path(before);
    ASSERT_TRUE(opened);
    ASSERT_EQ(frame->rootContext()->numDevices(), 4);
    ContextView* area = frame->rootCarrier()->detailView();
    ASSERT_EQ(frame->rootCarrier()->clientView(), area);
    auto frameOf = [&](int i) { return area->presentationViewFor(frame->rootContext()->deviceAt(i)); };
    DevCarrier* count = frameOf(0);
    DevCarrier* formula = frameOf(1);
    DevCarrier* display = frameOf(2);
    ASSERT_TRUE(count && formula && display);

    // The box goes round the For Count and the Formula, from empty space above them.
    const P from = P::min(count->visualOrigin(), formula->visualOrigin()) - P(8, 8);
    const P to = P::max(count->visualCorner(), formula->visualCorner()) + P(8, 8);
    auto at = [](P p) { return std::vector<std::string>{"mousemove", "--window", "@", std::to_string(p.x()), std::to_string(p.y())}; };
    std::vector<std::string> sweep{"keydown", "ctrl"};
    for (auto part : {at(from), std::vector<std::string>{"mousedown", "1"}, at((from + to).half()), at(to),
                      std::vector<std::string>{"mouseup", "1", "keyup", "ctrl"}})
        sweep.insert(sweep.end(), part.begin(), part.end());
    xdotool(sweep);
    EXPECT_TRUE(handleUntil([&] { return count->isSelected() && formula->isSelected(); }));
    EXPECT_FALSE(display->isSelected());

    // The Formula's result to the AlphaNumeric's data input.
    const P out = formula->locationOfOutput(1), in = display->locationOfInput(1);
    std::vector<std::string> wire = at(out);
    for (auto part : {std::vector<std::string>{"mousedown", "1"}, at((out + in).half()), at(in),
                      std::vector<std::string>{"mouseup", "1"}})
        wire.insert(wire.end(), part.begin(), part.end());
    xdotool(wire);
    EXPECT_TRUE(handleUntil([&] { return area->lineList()->size() == 4; }));
    EXPECT_EQ(frame->rootContext()->deviceAt(2)->inputAt(1)->sourceDevice(), frame->rootContext()->deviceAt(1));

    driver->flush();
    expectScreenShowsBackingImage("openprogram-wired.png");
    IPFiler::unbindClasses();
}

}  // namespace
}  // namespace qel
