// Running a program from the editor, as a user does: the Run button of the tool bar, a
// breakpoint set from the keyboard, Step and Continue, and a run that fails in a formula
// with the error dialog's Go To. Each step acts and judges the settled screen; run once
// without a window manager and once under twm.

#include <iostream>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* runningProgram();
const char* formulaErrorProgram();
const char* functionErrorProgram();
const char* watchProgram();

namespace {

// Where the program on the command line shows its parts, in the main window's
// coordinates: a For Count of 10 feeding a Formula of A*2 feeding an AlphaNumeric.
constexpr Point stepIntoButton{217, 33};
constexpr Point formulaFrame{192, 134};
constexpr Point background{200, 250};
constexpr Box formulaBox{160, 120, 70, 40};
constexpr Box displayBox{250, 100, 135, 60};
// Inside the field's sunken edge.
constexpr Box displayField{265, 131, 100, 16};

constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t nextToRun = 0xffff00;
constexpr std::uint32_t errorColor = 0xcf0e30;
constexpr std::uint32_t errorTitle = 0xd01435;
constexpr std::uint32_t activeTitle = 0x000080;

// The display holds text: the final value, once the run ended.
bool displayShowsText(const Picture& s) { return showsText(s, displayField); }

}  // namespace

class RunFromTheEditor : public Walkthrough {
public:
    struct Step {
        const char* name;
        void (RunFromTheEditor::*run)();
        const char* disabled;
    };
    static const std::vector<Step> steps;

protected:
    std::string programSource() const override { return runningProgram(); }

    // The tool bar's Run runs the program to its end: the display shows the last count
    // doubled, the status bar is ready again and the indicator shows the stopped state.
    void pressRun() {
        settledWhen([](const Picture& s) { return !displayShowsText(s); }, "loaded");
        click(runButton);
        const Picture ran = settledWhen(
            [](const Picture& s) { return displayShowsText(s) && s.count(statusBar(s), importantStatus) == 0; }, "ran");
        expectGolden(ran, "ran");
    }

    // Ctrl+B on the selected Formula sets its breakpoint; Run stops there with the Formula
    // marked as the object that runs next, and the status bar says why.
    void runToABreakpoint() {
        click(formulaFrame);
        key("ctrl+b");
        click(background);
        settled();
        click(runButton);
        const Picture held = settledWhen(
            [](const Picture& s) {
                return s.count(formulaBox, nextToRun) > 100 && s.count(statusBar(s), importantStatus) > 100;
            },
            "breakpoint");
        expectGolden(held, "breakpoint");
    }

    // Step runs the Formula and holds at the display, which is marked in its turn.
    void stepToTheNextObject() {
        click(stepIntoButton);
        const Picture stepped = settledWhen(
            [](const Picture& s) { return s.count(displayBox, nextToRun) > 100 && s.count(formulaBox, nextToRun) == 0; },
            "stepped");
        expectGolden(stepped, "stepped");
    }

    // With the breakpoint cleared (Ctrl+B on the Formula again), Run continues the held
    // run to its end: the display shows the final value and no mark is left.
    void continueToTheEnd() {
        click(formulaFrame);
        key("ctrl+b");
        click(background);
        click(runButton);
        settledWhen(
            [](const Picture& s) {
                return displayShowsText(s) && s.count(displayBox, nextToRun) == 0 &&
                       s.count(statusBar(s), importantStatus) == 0;
            },
            "continued");
    }
};

const std::vector<RunFromTheEditor::Step> RunFromTheEditor::steps{
    {"press Run on the tool bar", &RunFromTheEditor::pressRun, nullptr},
    {"run to a breakpoint", &RunFromTheEditor::runToABreakpoint, nullptr},
    {"step to the next object", &RunFromTheEditor::stepToTheNextObject, nullptr},
    {"continue to the end", &RunFromTheEditor::continueToTheEnd, nullptr},
};

TEST_P(RunFromTheEditor, EachStepShowsWhatTheUserExpects) {
    for (const Step& step : steps) {
        if (step.disabled) {
            std::cout << "[ disabled ] " << step.name << ": " << step.disabled << "\n";
            continue;
        }
        SCOPED_TRACE(step.name);
        (this->*step.run)();
        if (HasFatalFailure()) return;
    }
}

// A run that fails in a formula marks it and opens the run-time error dialog beside the
// work; its Go To selects the failed object and leaves the dialog in front.
class RunThatFails : public Walkthrough {
protected:
    std::string programSource() const override { return formulaErrorProgram(); }
};

TEST_P(RunThatFails, TheErrorDialogGoesToTheFailedObject) {
    settled();
    click(runButton);
    Box title;
    const Picture failed = settledWhen(
        [&](const Picture& s) {
            title = s.bounds({0, 60, s.width, s.height - 60 - statusBarHeight}, errorTitle);
            return title.width > 100 && s.count(formulaBox, errorColor) > 100;
        },
        "error-dialog");
    expectGolden(failed, "errordialog");
    if (title.empty()) return;
    // Go To is the first of the dialog's three buttons along its bottom.
    click({title.x + 35, title.y + 164});
    const Picture went = settledWhen(
        [&](const Picture& s) {
            // The dialog stays, its title drawn as the window below it took the focus.
            return s.count(title, errorTitle) + s.count(title, errorColor) > 100 && s.count(statusBar(s), black) > 20 &&
                   s.crop(statusBar(s)) != failed.crop(statusBar(failed));
        },
        "went-to");
    expectGolden(went, "wentto");
}

// A run that fails inside a user function a formula calls: the error dialog's Call
// Stack lists the function above the main program, and Go To opens the function's
// window with the failed object selected.
class RunThatFailsInAFunction : public Walkthrough {
protected:
    std::string programSource() const override { return functionErrorProgram(); }
};

TEST_P(RunThatFailsInAFunction, GoToOpensTheFunctionAndTheCallStackShowsIt) {
    settled();
    click(runButton);
    const Box title = titleBarShown(errorTitle, 60, 100, "error-dialog");
    if (title.empty()) return;
    // The buttons run along the dialog's bottom, below one more line of information
    // than a failure in the main program gives: Go To, Call Stack, Close.
    const int buttons = title.y + 178;
    const Picture failed = settled();
    click({title.x + 35, buttons});
    // The function's window opens over the main one; the dialog stays in front.
    const Picture went = settledWhen(
        [&](const Picture& s) {
            return s.count(title, errorTitle) + s.count(title, errorColor) > 100 &&
                   s.crop({0, 60, title.x, 60}) != failed.crop({0, 60, title.x, 60});
        },
        "went-to");
    expectGolden(went, "functionwentto");
    click({title.x + 108, buttons});
    const Box stackTitle{title.x - 40, title.y - 4, 200, 24};
    const Picture stack =
        settledWhen([&](const Picture& s) { return s.count(stackTitle, activeTitle) > 1000; }, "call-stack");
    expectGolden(stack, "functioncallstack");
}

// A declared global y that a For Count of 10 sets to twice each count: watched from the
// internals menu's Watch window, its row follows the value each time the run holds at a
// breakpoint on the Formula.
class WatchAGlobal : public Walkthrough {
protected:
    std::string programSource() const override { return watchProgram(); }
};

TEST_P(WatchAGlobal, TheWatchWindowShowsTheVariableChanging) {
    constexpr Point indicator{120, 33};
    constexpr Point showWatchWindow{189, 217};
    settled();
    click(formulaFrame);
    key("ctrl+b");
    click(background);
    moveTo(indicator);
    xdotool({"keydown", "shift", "keydown", "ctrl", "click", "3", "keyup", "ctrl", "keyup", "shift"});
    settled();
    click(showWatchWindow);
    // The window opens centred; its parts are found from its title bar.
    const Box title = titleBarShown(activeTitle, 100, 200, "watch-window");
    if (title.empty()) return;
    // The first row: its title and, below it, the view of the value.
    const Box firstRow{title.x + 5, title.y + 48, 220, 40};
    click({title.x + 119, title.y + 26});
    xdotool({"type", "y"});
    click({title.x + 269, title.y + 75});
    const Picture added = settledWhen([&](const Picture& s) { return s.count(firstRow, black) > 20; }, "watched");
    // Held before the first count reaches y, then after 0 and after 2 were set.
    Picture last = added;
    for (const char* name : {"first-hold", "second-hold", "third-hold"}) {
        click(runButton);
        last = settledWhen(
            [&](const Picture& s) {
                return s.count(statusBar(s), importantStatus) > 100 && s.count(formulaBox, nextToRun) > 100 &&
                       (std::string(name) == "first-hold" || s.crop(firstRow) != last.crop(firstRow));
            },
            name);
    }
    expectGolden(last, "watchchanged");
}

INSTANTIATE_TEST_SUITE_P(Screen, RunFromTheEditor, ::testing::Values(false, true), screenName);
INSTANTIATE_TEST_SUITE_P(Screen, RunThatFails, ::testing::Values(false, true), screenName);
INSTANTIATE_TEST_SUITE_P(Screen, RunThatFailsInAFunction, ::testing::Values(false, true), screenName);
INSTANTIATE_TEST_SUITE_P(Screen, WatchAGlobal, ::testing::Values(false, true), screenName);

}  // namespace qel
