/*
 * Checks the main window frame on a test driver: the parts each mode builds, what its menus list
 * and grey, how windows are opened and listed, and when quitting is allowed. Most tests call open,
 * which creates the frame and installs it on the driver, and then read the result from the menus
 * or the window list. Frame and windows are shared through the fixture, and TearDown frees
 * whatever a test has left. The tests of the credits gesture and the about boxes need no frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "editor/aboutbox.h"
#include "editor/bustransdlg.h"
#include "editor/mstitlebar.h"
#include "editor/piopath.h"
#include "editor/transdlg.h"
#include "editor/workspaceframe.h"
#include "runtime/collection.h"
#include "runtime/scinstall.h"
#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/dlgbox.h"
#include "toolkit/dockedframe.h"
#include "toolkit/menubar.h"
#include "toolkit/menubarview.h"
#include "toolkit/menuitem.h"
#include "toolkit/nativemenu.h"
#include "toolkit/statusbar.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/window.h"

namespace qel {
namespace {

using L = std::vector<std::string>;

class WorkspaceFrameTest : public WidgetTest {
protected:
    // The recent files the frame reads and stores at exit stay in the test's registry.
    TempFolder config;
    // Members are built in order of declaration, so config has to stand above this one, which uses
    // its path.
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().c_str()};

    void SetUp() override {
        WidgetTest::SetUp();
        // The cascade origin belongs to the class and not to a frame, so it would carry over from
        // the test before.
        MDIFrame::resetCascadeOrigin();
    }
    void TearDown() override {
        // The frame frees the windows it holds; the test those it let go.
        for (Window* w : windows)
            if (!w->superView()) w->free();
        // Comes after the loop over the windows: once the frame has freed those it holds, they
        // could no longer be asked for their superView.
        if (frame) frame->free();
        mainFrame = nullptr;
        WidgetTest::TearDown();
    }
    // The main window as start-up builds it, filling the driver.
    void open(int mode) {
        // Replaces the pointer without freeing an earlier frame, so a test that opens twice must
        // free the first one itself.
        frame = WorkspaceFrame::new_();
        // Set before create, so code that create runs already finds the main frame.
        mainFrame = frame;
        frame->create(mode);
        frame->installOn(driver);
    }
    // Windows are kept in the order they were opened, so windows[2] is the third one and has
    // number 3 in the Window menu.
    Window* window(const std::string& name) {
        Window* w = Window::new_();
        w->title(name.c_str());
        w->outsideExtent({200, 150});
        frame->attachWindow(w);
        windows.push_back(w);
        return w;
    }
    MenuView* windowMenu() { return frame->menuBar()->findMenuItemNamedNumCharsToMatch("Window", 6)->subMenu(); }
    // The Window menu's labels after "Close All".
    L windowEntries() {
        MenuView* m = windowMenu();
        L out;
        const int after = m->offsetOfMenuItemNamedNumCharsToMatch("Close All", 9) + 1;
        // An item without text is a separator and is written as "---".
        for (int i = after; i < m->size(); ++i) out.push_back(m->itemAt(i)->str() ? m->itemAt(i)->str() : "---");
        return out;
    }

    TempFolder folder;
    // All three folders are the same temporary one, so a file written there is found as an
    // installed one. The folder must be declared first.
    ScopedDirs dirs{folder.path().c_str(), folder.path().c_str(), folder.path().c_str()};
    WorkspaceFrame* frame = nullptr;
    std::vector<Window*> windows;
};

TEST_F(WorkspaceFrameTest, ModesBuildTheirParts) {
    struct Case {
        int mode;
        bool menuBar, statusBar;
    } cases[] = {
        {WorkspaceFrame::modeIOConfig, false, false},
        {WorkspaceFrame::modeRunOnly, false, true},
        // A service's tool bar stands in for the menu bar, which is loaded but not shown.
        {WorkspaceFrame::modeService, false, true},
        {WorkspaceFrame::modeFull, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        open(c.mode);
        EXPECT_EQ(frame->menuBarAttached(), c.menuBar);
        EXPECT_EQ(frame->statusBarVisible(), c.statusBar);
        EXPECT_EQ(frame->outsideExtent(), driver->extent());
        // The client area starts below the menu bar and the tool bar's dock.
        const bool toolBar = c.mode & WorkspaceFrame::createToolbar;
        EXPECT_EQ(frame->standardToolbarVisible(), toolBar);
        // A part the mode lacks adds 0, and its view is not asked for. In full mode the menu bar's
        // height is counted, and the dock's too if the mode has the tool bar bit.
        EXPECT_EQ(frame->mdiClientView()->outsideTop(), (c.menuBar ? frame->menuBarView()->outsideHeight() : 0) +
                                                            (toolBar ? frame->topDock()->outsideHeight() : 0));
        // Storing the result of free replaces the old pointer, which TearDown would otherwise free
        // a second time.
        frame = static_cast<WorkspaceFrame*>(frame->free());
    }
}

// The transaction dialogs that every transaction view shares live as long as the frame:
// the next frame's are new ones.
TEST_F(WorkspaceFrameTest, TheSharedTransactionDialogsEndWithTheFrame) {
    open(WorkspaceFrame::modeFull);
    // A button serves as the mark because comparing addresses would prove nothing: a new dialog
    // may be placed where the freed one stood.
    PIOPath::sharedTransDialog()->addButton("Marked");
    BusTransDlg::shared()->addButton("Marked");
    frame = static_cast<WorkspaceFrame*>(frame->free());
    open(WorkspaceFrame::modeFull);
    EXPECT_EQ(PIOPath::sharedTransDialog()->buttonNamed("Marked"), nullptr);
    EXPECT_EQ(BusTransDlg::shared()->buttonNamed("Marked"), nullptr);
}

TEST_F(WorkspaceFrameTest, MenuBarShowsTheElevenPullDowns) {
    open(WorkspaceFrame::modeFull);
    // Eleven titles have twelve edges, one before the first and one after each.
    EXPECT_EQ(frame->menuBarView()->titleEdges().size(), 12u);
    L titles;
    // Read from the driver's native menu and not from the frame's own items, so the test also
    // covers the hand-over to the driver.
    for (const NativeMenuEntry& e : driver->nativeMenu(driver->mainMenu())->entries) titles.push_back(e.label);
    EXPECT_EQ(titles, (L{"&File", "&Edit", "&View", "De&bug", "F&low", "&Device", "&I/O", "Da&ta", "Di&splay",
                         "&Window", "&Help"}));
}

// What the frame answers is enabled; the commands of parts not built yet are greyed.
TEST_F(WorkspaceFrameTest, CommandsNotBuiltAreGreyed) {
    open(WorkspaceFrame::modeFull);
    frame->openRootCarrier();
    struct Case {
        const char* menu;
        const char* item;
        bool enabled;
    } cases[] = {
        {"File", "Exit", true},      {"View", "Variables", false}, {"Help", "About", true},
        {"Window", "Cascade", true}, {"Window", "Tile", true}, {"Window", "Close", true},
        {"Debug", "Run", true},      {"View", "Main", true},
    };
    for (const Case& c : cases) {
        // Only the first 4 letters of the menu and 3 of the item are compared, so "Debug" is
        // looked up as "Debu" and "Close" as "Clo".
        MenuView* menu = frame->menuBar()->findMenuItemNamedNumCharsToMatch(c.menu, 4)->subMenu();
        MenuItem* item = menu->findMenuItemNamedNumCharsToMatch(c.item, 3);
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->isVisible(), c.enabled) << c.menu << " " << c.item;
    }
}

TEST_F(WorkspaceFrameTest, WindowMenuListsNineWindowsThenMore) {
    open(WorkspaceFrame::modeFull);
    EXPECT_EQ(windowEntries(), L{});
    // 70 characters are too long for an entry: the label keeps 57 and adds three dots, 60 in all.
    const std::string longName(70, 'x');
    window(longName);
    // Twelve windows are open in the end; the last three have no entry of their own and stand
    // behind "More Windows".
    for (int i = 2; i <= 12; ++i) window("w" + std::to_string(i));
    EXPECT_EQ(windowEntries(), (L{"---", "&1 " + std::string(57, 'x') + "...", "&2 w2", "&3 w3", "&4 w4", "&5 w5",
                                  "&6 w6", "&7 w7", "&8 w8", "&9 w9", "More &Windows..."}));
    // The lookup takes the text without the ampersand that the label carries.
    MenuItem* third = windowMenu()->findMenuItemNamedNumCharsToMatch("3 w3", 4);
    EXPECT_STREQ(third->descriptionStr(), "Activates this window");
    third->execute();
    EXPECT_EQ(frame->activeWindow(), windows[2]);
    frame->closeAllMDIWindows();
    // With no window left the separator goes too, not just the entries.
    EXPECT_EQ(windowEntries(), L{});
}

TEST_F(WorkspaceFrameTest, OpenWindowRestoresAnIcon) {
    open(WorkspaceFrame::modeFull);
    Window* a = window("a");
    window("b");
    a->minimize();
    // The argument is the window's number as text, counted from 1, so "1" is the minimized window.
    frame->openWindow("1");
    EXPECT_EQ(frame->activeWindow(), a);
    EXPECT_TRUE(a->isRestored());
    // With two windows open, 3 is past the end and 0 is before the start; both are ignored and the
    // active window stays.
    frame->openWindow("3");
    frame->openWindow("0");
    EXPECT_EQ(frame->activeWindow(), a);
}

TEST_F(WorkspaceFrameTest, MainWindowOpensOnceAndIsListed) {
    open(WorkspaceFrame::modeFull);
    // The second call to openRootCarrier must find the Main window already there, so the list
    // still holds one window.
    frame->initRootCarrierExt()->openRootCarrier()->openRootCarrier();
    EXPECT_EQ(frame->mdiWindowList()->size(), 1);
    EXPECT_EQ(frame->activeWindow(), frame->mainWindow());
    EXPECT_EQ(frame->mainWindow()->outsideExtent(), frame->newWindowExtent());
    EXPECT_EQ(windowEntries(), (L{"---", "&1 Main"}));
}

// A named menu file that cannot be read is reported and the install folder's menu file
// is read; without that, the built-in menus.
TEST_F(WorkspaceFrameTest, MenuFileFallsBackToTheInstalledOne) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the menu is loaded.
    std::ofstream(folder.path() + "/qel.mnu") << "(&Only (\"&One\" fileExit))";
    // The frame is neither created nor installed here, so loadMenuBar is tested alone and the test
    // frees each bar it returns.
    frame = WorkspaceFrame::new_();
    frame->menuFile(folder.path() + "/missing.mnu");
    ::testing::internal::CaptureStderr();
    MenuBar* bar = frame->loadMenuBar();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Menu file '" + folder.path() + "/missing.mnu' not found"), std::string::npos) << err;
    EXPECT_EQ(bar->size(), 1);
    EXPECT_STREQ(bar->itemAt(0)->str(), "&Only");
    bar->free();
    // With both the named and the installed file gone, the 11 built-in menus are what is left.
    std::remove((folder.path() + "/qel.mnu").c_str());
    bar = frame->loadMenuBar();
    EXPECT_EQ(bar->size(), 11);
    bar->free();
}

TEST_F(WorkspaceFrameTest, ExitEndsTheLoopUnlessAProgramRuns) {
    open(WorkspaceFrame::modeFull);
    // Being static, the flag can be used by a lambda without captures, and changing it later
    // changes the frame's next answer.
    static bool running = true;
    frame->runningQuery([] { return running; });
    EXPECT_FALSE(frame->notRunningOrUpdating());
    EXPECT_FALSE(frame->confirmQuit());
    running = false;
    EXPECT_TRUE(frame->confirmQuit());
    EXPECT_TRUE(frame->notRunningOrUpdating());
}

// Right clicks 1 second apart: the third opens the credits; half a second apart never.
TEST_F(WorkspaceFrameTest, CreditsFollowThreeClicksInRhythm) {
    // Two good gaps in a row open the credits, and the click that opens them also starts the next
    // gap: 7000 opens, 8000 and 9000 complete two more gaps and open again, and 10000 is the first
    // of a new pair. A gap of 1299 still counts and one of 1300 does not.
    struct Case {
        std::vector<long> clicks;
        std::vector<bool> opens;
    } cases[] = {
        {{5000, 6000, 7000}, {false, false, true}},
        // After the credits a new count starts with the next click in rhythm.
        {{5000, 6000, 7000, 8000, 9000, 10000}, {false, false, true, false, true, false}},
        {{5000, 5500, 6000, 6500}, {false, false, false, false}},
        {{5000, 6300, 7600}, {false, false, false}},
        {{5000, 6299, 7598}, {false, false, true}},
    };
    for (const Case& c : cases) {
        // Each case needs a new gesture, as the count and the time of the last click are kept
        // between calls.
        CreditsGesture g;
        std::vector<bool> opened;
        for (long t : c.clicks) opened.push_back(g.rightClick(t));
        EXPECT_EQ(opened, c.opens);
    }
}

// The flag given to create decides both the button and the title. Neither box is attached to a
// view here, so the test frees both.
TEST_F(WorkspaceFrameTest, StartUpAboutBoxHasNoOKButton) {
    AboutBox* startup = AboutBox::create(false);
    AboutBox* asked = AboutBox::create(true);
    EXPECT_EQ(startup->buttonCount(), 0);
    EXPECT_STREQ(startup->titleBar()->str(), productTitle);
    EXPECT_EQ(asked->buttonCount(), 1);
    EXPECT_STREQ(asked->titleBar()->str(), "About Xo Qel");
    EXPECT_EQ(aboutVersionText(), "5.0  (May 01, 1998)");
    startup->free();
    asked->free();
}

}  // namespace
}  // namespace qel
