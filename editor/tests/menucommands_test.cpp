#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/tests/fakerunner.h"
#include "editor/tests/workspacetesting.h"
#include "model/modelsession.h"
#include "runtime/msgruntime.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/menubar.h"
#include "toolkit/menubarview.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/nativemenu.h"

namespace qel {
namespace {

// The states a user meets the menus in.
enum class State { noProgram, program, selection, running, stopped };
constexpr State states[] = {State::noProgram, State::program, State::selection, State::running, State::stopped};
constexpr const char* stateNames[] = {"none", "program", "selected", "running", "stopped"};

struct Entry {
    std::string path;
    MenuItem* item;
};

class MenuCommandsTest : public WorkspaceFixture {
protected:
    // A copy of a drawn program, which Save may write over, opened once so that the
    // recent files list it in every state.
    void SetUp() override {
        WorkspaceFixture::SetUp();
        copy = copyOfProgram("drawnprogram.qel", "drawn.qel");
        frame->getProgramFrom(copy.c_str());
        frame->runner(&runner);
    }
    void TearDown() override {
        frame->runner(nullptr);
        WorkspaceFixture::TearDown();
    }
    // From whatever the last command left: the program of the state, with its Main
    // window open and active.
    void enter(State s) {
        pump.steps.clear();
        running = false;
        modelSession().runState = RunState::Stop;
        answering->answer = 2;
        errClear();
        if (s == State::noProgram) {
            frame->fileNew();
        } else {
            frame->getProgramFrom(copy.c_str());
        }
        frame->openRootCarrier();
        if (s == State::selection) area()->selectAllObjects();
        // The run state the engine would leave, so that the debugging items see it too.
        running = s == State::running;
        if (running) modelSession().runState = RunState::Run;
        // Stopped: a run ended after the program was edited.
        if (s == State::stopped) frame->rootCarrier()->setModified();
        reporter.reports.clear();
    }
    // Every labelled item that is not a sub-menu, depth first, named by its labels.
    static void collect(MenuView* menu, const std::string& path, std::vector<Entry>& out) {
        for (int i = 0; i < menu->size(); ++i) {
            MenuItem* item = menu->itemAt(i);
            if (!item->str()) continue;
            const std::string label = path.empty() ? item->str() : path + " > " + item->str();
            if (item->subMenu())
                collect(item->subMenu(), label, out);
            else
                out.push_back({label, item});
        }
    }
    std::vector<Entry> items() {
        std::vector<Entry> out;
        collect(frame->menuBar(), "", out);
        return out;
    }
    static SelectorId command(MenuItem* item) {
        return item->selectorName() ? msgSelectorIdForName(Selector(item->selectorName())) : item->selector();
    }
    // Why an item is greyed: no object answers its command yet, or its test said no.
    static std::string reason(MenuItem* item) {
        const SelectorId c = command(item);
        if (!c || !item->answererOf(c))
            return std::string("not built: ") + (item->selectorName() ? item->selectorName() : "?");
        if (!item->visibilitySelector()) return "its test is not built";
        return std::string(msgSelectorText(item->visibilitySelector())) + " says no";
    }
    // Fails on every serious error reported or raised.
    void expectNoSeriousError(int code, const std::string& where) {
        EXPECT_FALSE(errSeriousError(code)) << where << ": " << errorState.errorMessageBuffer;
        for (const std::string& r : reporter.reports)
            EXPECT_FALSE(errSeriousError(std::atoi(r.c_str()))) << where << ": " << r;
        reporter.reports.clear();
    }

    std::string copy;
    FakeRunner runner;
};

// Opening each pull-down asks every item's tests of the command target: none may fail.
TEST_F(MenuCommandsTest, EveryPullDownOpensInEveryState) {
    const int titles = static_cast<int>(frame->menuBarView()->titleEdges().size()) - 1;
    for (State s : states) {
        enter(s);
        for (int i = 0; i < titles; ++i) {
            pump.steps.push_back([this] { type("\x1b"); });
            const int code = raisedCode([&] { frame->menuBarView()->pullDown(i); });
            expectNoSeriousError(code, std::string(stateNames[int(s)]) + " pull-down " + std::to_string(i));
            EXPECT_EQ(code, 0) << stateNames[int(s)] << " pull-down " << i << ": " << errorState.errorMessageBuffer;
            pump.steps.clear();
        }
    }
}

// Each item, in each state: enabled, checked, or greyed and why. The table is read by a
// person: commands not built yet are greyed, the others follow their tests.
TEST_F(MenuCommandsTest, EachItemIsEnabledForItsReason) {
    std::vector<std::string> lines(items().size());
    std::vector<std::string> reasons(lines.size());
    for (State s : states) {
        enter(s);
        const std::vector<Entry> all = items();
        for (std::size_t i = 0; i < all.size(); ++i) {
            bool enabled = false, checked = false;
            const int code = raisedCode([&] {
                enabled = all[i].item->isVisible();
                checked = all[i].item->isChecked();
            });
            EXPECT_EQ(code, 0) << stateNames[int(s)] << " " << all[i].path;
            if (lines[i].empty()) lines[i] = all[i].path + ":";
            lines[i] += std::string(" ") + (enabled ? "on" : "off") + (checked ? "+check" : "");
            if (!enabled && reasons[i].empty()) reasons[i] = reason(all[i].item);
        }
    }
    std::string text = "# item: none program selected running stopped (why greyed)\n";
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (reasons[i].empty() ? "" : " (" + reasons[i] + ")") + "\n";
    expectGolden(std::string(testDataDir()) + "/menustates.txt", text);
}

// Choosing each enabled item runs its command, or gives the command's own error; a
// dialog it opens is closed with Escape.
TEST_F(MenuCommandsTest, EveryEnabledItemRunsWithoutASeriousError) {
    for (State s : states) {
        enter(s);
        std::vector<std::string> enabled;
        for (const Entry& e : items())
            if (e.item->isVisible()) enabled.push_back(e.path);
        for (const std::string& path : enabled) {
            enter(s);
            MenuItem* item = nullptr;
            for (const Entry& e : items())
                if (e.path == path) item = e.item;
            ASSERT_NE(item, nullptr) << path;
            for (int i = 0; i < 6; ++i) pump.steps.push_back([this] { type("\x1b"); });
            // The probes wait for a press: one on the status bar picks nothing.
            pump.steps.push_back([this] { click({700, 590}); });
            const int code = raisedCode([&] { item->execute(); });
            expectNoSeriousError(code, std::string(stateNames[int(s)]) + " " + path);
            errClear();
        }
    }
}

}  // namespace
}  // namespace qel
