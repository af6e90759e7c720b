#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tests/workspacetesting.h"
#include "editor/maintoolbar.h"
#include "runtime/collection.h"
#include "runtime/scinstall.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/editview.h"
#include "toolkit/menubar.h"
#include "toolkit/menubarview.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/okbox.h"
#include "toolkit/toolkithost.h"

namespace qel {
namespace {

class WorkspaceQuitTest : public WorkspaceFixture {
protected:
    void TearDown() override {
        runOnly = false;
        if (MenuView* shown = MenuView::pendingPopUp()) shown->reallyFree();
        WorkspaceFixture::TearDown();
    }
};

// The run-only edition asks before it ends its program: Yes stops it and closes the
// session, No and a refused close leave it running.
TEST_F(WorkspaceQuitTest, RunOnlyEditionAsksBeforeItStops) {
    struct Case {
        const char* name;
        bool disallowClose;
        int button;  // pressed in the question; -1: no question expected
        bool ends;
    } cases[] = {
        {"yes", false, 0, true},
        {"no", false, 1, false},
        {"close disallowed", true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOnly = true;
        running = true;
        frame->rootContext()->popupTitle("Station 4");
        frame->disallowClose(c.disallowClose);
        frame->openRootCarrier();
        app.stops = 0;
        std::vector<std::string> shown;
        pump.steps.push_back([&] {
            auto* box = dynamic_cast<OKBox*>(DispDriver::topModalView());
            if (!box) return;
            shown.emplace_back(box->titleBar() && box->titleBar()->str() ? box->titleBar()->str() : "");
            StrArray* lines = box->textView()->lines();
            for (int i = 0; i < lines->size(); ++i) shown.emplace_back(lines->strAt(i));
            click(box->buttonAt(c.button)->outsideOrigin() + PackedPoint(5, 5));
        });
        toolkitHost().quit();
        pump.steps.clear();
        running = false;
        const std::vector<std::string> question{"Station 4", "Are you sure you want to exit?"};
        EXPECT_EQ(shown, c.button < 0 ? std::vector<std::string>{} : question);
        EXPECT_EQ(app.stops > 0, c.ends);
        EXPECT_EQ(frame->mdiWindowList()->size(), c.ends ? 0 : 1);
        EXPECT_TRUE(answering->asked.empty());
    }
}

// Exit with unsaved changes asks; Cancel keeps the session, No ends it with the
// program stopped and its windows closed.
TEST_F(WorkspaceQuitTest, ExitAsksAboutChangesThenStopsTheProgram) {
    frame->rootCarrier()->setModified();
    answering->answer = 0;
    frame->fileExit();
    EXPECT_EQ(answering->asked.size(), 1u);
    EXPECT_EQ(frame->mdiWindowList()->size(), 1);
    EXPECT_EQ(app.stops, 0);
    answering->answer = 2;
    frame->showCallStack();
    frame->fileExit();
    EXPECT_EQ(answering->asked.size(), 2u);
    EXPECT_EQ(frame->mdiWindowList()->size(), 0);
    EXPECT_GT(app.stops, 0);
    EXPECT_FALSE(frame->callStackVisible());
}

// A right click on the frame's own area pops up the Edit menu under its own title; the
// press is taken so that nothing behind the frame sees it.
TEST_F(WorkspaceQuitTest, RightClickOnTheFramePopsUpTheEditMenu) {
    EXPECT_TRUE(frame->rightButtonDown());
    currentEvent.position = {300, 400};
    pump.steps.push_back([&] { type("\x1b"); });
    EXPECT_TRUE(frame->rightButtonUp());
    pump.steps.clear();
    // The menu shown stays until the next one is shown, for the command chosen from it.
    MenuView* shown = MenuView::pendingPopUp();
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->title(), "Edit");
    EXPECT_EQ(shown->receiver(), commandTargetReceiver());
    MenuView* edit = frame->menuBar()->findMenuItemNamedNumCharsToMatch("Edit", 4)->subMenu();
    auto labels = [](MenuView* menu) {
        std::vector<std::string> out;
        for (int i = 0; i < menu->size(); ++i) out.emplace_back(menu->itemAt(i)->str() ? menu->itemAt(i)->str() : "-");
        return out;
    };
    EXPECT_EQ(labels(shown), labels(edit));
}

// The internals menu's immediate quit ends the process with status 1, asking nothing.
TEST_F(WorkspaceQuitTest, QuitAbsolutelyEndsAtOnceWithStatusOne) {
    frame->rootCarrier()->setModified();
    EXPECT_EXIT(frame->abortSession(), testing::ExitedWithCode(1), "");
}

// Points of the frame count from below the menu bar and the tool bar.
TEST_F(WorkspaceQuitTest, RelativePointsStartBelowTheBars) {
    int above = 0;
    if (MenuBarView* bar = frame->menuBarView(); bar && bar->superView()) above += bar->outsideExtent().y();
    if (MainToolBar* tools = frame->standardToolbar(); tools && tools->superView()) above += tools->outsideExtent().y();
    EXPECT_GT(above, 0);
    EXPECT_EQ(frame->absoluteToRelative({40, 200}), PackedPoint(40, static_cast<std::int16_t>(200 - above)));
    frame->disableStandardToolbar();
    EXPECT_GT(frame->absoluteToRelative({40, 200}).y(), 200 - above);
}

}  // namespace
}  // namespace qel
