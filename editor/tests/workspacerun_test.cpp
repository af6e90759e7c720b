// The main window's side of a run: which run commands each run state offers, what the
// tool bar and the status bar show for it, and the control keys that reach the runner.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/maintoolbar.h"
#include "editor/tests/fakerunner.h"
#include "editor/tests/workspacetesting.h"
#include "editor/workspaceframe.h"
#include "model/locuflib.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/button.h"
#include "toolkit/inputevent.h"
#include "toolkit/pixmapview.h"
#include "toolkit/statusbar.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/tooltip.h"
#include "toolkit/window.h"

namespace qel {
namespace {

class WorkspaceRunTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        frame = WorkspaceFrame::new_();
        mainFrame = frame;
        frame->create(WorkspaceFrame::modeFull);
        frame->installOn(driver);
        frame->runner(&runner);
        frame->runningQuery([] { return isRunning(); });
    }
    void TearDown() override {
        modelSession().runState = RunState::Stop;
        frame->free();
        mainFrame = nullptr;
        WidgetTest::TearDown();
    }
    void show(RunState s) {
        modelSession().runState = s;
        frame->displayRunState();
    }
    bool control(char letter) { return controlKey(frame, letter); }
    std::string shownPicture() {
        PixmapView* p = frame->standardToolbar()->shownPicture();
        return p && p->fileName() ? p->fileName() : "";
    }
    std::string runTip() { return frame->standardToolbar()->runButton()->toolTip()->str(); }

    TempFolder folder;
    ScopedDirs dirs{folder.path().c_str(), folder.path().c_str(), folder.path().c_str()};
    FakeRunner runner;
    WorkspaceFrame* frame = nullptr;
};

// Each state offers its commands and shows itself in the indicator, the Run button's tip
// and the status bar; a pause at a breakpoint says so.
TEST_F(WorkspaceRunTest, EachRunStateOffersItsCommandsAndShowsItself) {
    struct Case {
        RunState state;
        bool atBreakpoint;
        bool run, pause, stop, step;
        const char* picture;
        const char* tip;
        const char* status;
        int statusType;
    } cases[] = {
        {RunState::Run, false, false, true, true, false, "running_intBmp", "Run (Ctrl+G)", "Running", statusPlain},
        {RunState::Pause, false, true, false, true, true, "paused_intBmp", "Resume (Ctrl+G)", "Paused", statusPlain},
        {RunState::Pause, true, true, false, true, true, "paused_intBmp", "Resume (Ctrl+G)", "Breakpoint hit",
         statusImportant},
        {RunState::Break, false, true, false, true, true, "paused_intBmp", "Resume (Ctrl+G)", "Breakpoint hit",
         statusImportant},
        {RunState::Error, false, true, false, true, false, "errored_intBmp", "Run (Ctrl+G)",
         "Error occurred during program execution", statusError},
        {RunState::Stop, false, true, false, false, true, "stopped_intBmp", "Run (Ctrl+G)", "Ready", statusPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state) * 10 + c.atBreakpoint);
        runner.atBreakpoint = c.atBreakpoint;
        show(c.state);
        EXPECT_EQ(frame->runEnabled(), c.run);
        EXPECT_EQ(frame->pauseEnabled(), c.pause);
        EXPECT_EQ(frame->stopEnabled(), c.stop);
        EXPECT_EQ(frame->stepEnabled(), c.step);
        EXPECT_EQ(shownPicture(), c.picture);
        EXPECT_EQ(runTip(), c.tip);
        EXPECT_STREQ(StatusBar::currentStr(), c.status);
        EXPECT_EQ(StatusBar::mainBar()->displayType(), c.statusType);
    }
}

// Without debugging a run can be neither paused nor stepped.
TEST_F(WorkspaceRunTest, WithoutDebuggingNothingPausesOrSteps) {
    runner.debugging = false;
    show(RunState::Run);
    EXPECT_FALSE(frame->pauseEnabled());
    frame->pauseProgram();
    show(RunState::Stop);
    EXPECT_FALSE(frame->stepEnabled());
    frame->stepIntoFunc();
    EXPECT_TRUE(runner.calls.empty());
}

// The control keys run, step and pause as their menu items do, and only when the item
// would be offered; a key refused goes on to the frame's own handling.
TEST_F(WorkspaceRunTest, ControlKeysReachTheRunner) {
    struct Case {
        RunState state;
        char letter;
        const char* call;  // nil: nothing reaches the runner
    } cases[] = {
        {RunState::Stop, 'g', "run"}, {RunState::Pause, 'g', "run"},  {RunState::Run, 'g', nullptr},
        {RunState::Stop, 't', "into"}, {RunState::Run, 't', nullptr},  {RunState::Run, 'p', "pause"},
        {RunState::Stop, 'p', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " in " + std::to_string(static_cast<int>(c.state)));
        runner.calls.clear();
        modelSession().runState = c.state;
        control(c.letter);
        EXPECT_EQ(runner.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
}

// The tool bar's buttons follow their menu items: Run is greyed while a program runs,
// Stop while it is stopped.
TEST_F(WorkspaceRunTest, ToolBarButtonsFollowTheirMenuItems) {
    MainToolBar* bar = frame->standardToolbar();
    ASSERT_NE(bar, nullptr);
    show(RunState::Run);
    EXPECT_FALSE(bar->runButton()->editEnabled());
    EXPECT_TRUE(bar->stopButton()->editEnabled());
    show(RunState::Stop);
    EXPECT_TRUE(bar->runButton()->editEnabled());
    EXPECT_FALSE(bar->stopButton()->editEnabled());
}

// Before create the run state shows nowhere; a second create adds nothing.
TEST_F(WorkspaceRunTest, TheIndicatorWaitsForCreateAndCreateRunsOnce) {
    MainToolBar* bare = MainToolBar::new_();
    bare->executionStateRunning();
    EXPECT_EQ(bare->shownPicture(), nullptr);
    bare->free();
    MainToolBar* bar = frame->standardToolbar();
    const int fixtures = bar->numberOfFixtures();
    bar->create(false);
    EXPECT_EQ(bar->numberOfFixtures(), fixtures);
}

// A main program that calls the user function Half; no window of the function is open.
class RunHoldTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        frame->open(program("callstack.qel").c_str());
        frame->runner(&runner);
        half = static_cast<UserFunc*>(frame->rootContext()->localFunctions()->at(0));
    }
    void TearDown() override {
        modelSession().runState = RunState::Stop;
        frame->runner(nullptr);
        WorkspaceFixture::TearDown();
    }
    void holdAt(NPortDevice* next) {
        runner.pending = next;
        runner.atBreakpoint = true;
        modelSession().runState = RunState::Break;
        frame->displayRunState();
    }

    FakeRunner runner;
    UserFunc* half = nullptr;
};

// A hold inside a user function brings the function's window forward with the object
// that runs next marked, as the user must see where the run stands; a hold in the
// main program leaves the windows as they are, unless the run came back to it out of
// the function whose window is in front.
TEST_F(RunHoldTest, AHoldInsideAUserFunctionShowsTheFunctionsWindow) {
    NPortDevice* call = frame->rootContext()->deviceAt(0);
    holdAt(call);
    EXPECT_EQ(half->contextCarrier(), nullptr);
    EXPECT_EQ(frame->activeWindow(), frame->mainWindow());
    EXPECT_TRUE(call->haveNextToExecuteHighlight());
    NPortDevice* body = half->deviceAt(0);
    holdAt(body);
    auto* window = dynamic_cast<Window*>(half->contextCarrier());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(frame->isInMDIWindowList(window));
    EXPECT_EQ(frame->activeWindow(), window);
    EXPECT_TRUE(body->haveNextToExecuteHighlight());
    // Behind the main window, it comes forward again at the next hold inside.
    frame->activateRestoring(frame->mainWindow());
    holdAt(body);
    EXPECT_EQ(frame->activeWindow(), window);
    holdAt(call);
    EXPECT_EQ(frame->activeWindow(), frame->mainWindow());
}

}  // namespace
}  // namespace qel
