/*
 * Checks the menu, the panel and pin commands, the title rules and the properties dialog of a
 * context's window against the state of the model behind it. A test reads a program from text,
 * takes the ContextCarrier for one of its contexts, sets flags on the model or the session's run
 * state, and then asks the window what it offers or permits. Menus and dialogs are built after
 * that state is set. The run state, the message box hook and the compatibility mode outlive a
 * single test, so the fixture or the test puts them back. Refused calls run inside raisedCode,
 * which yields the error number, or 0 when nothing was raised.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/panelview.h"
#include "editor/propdlg.h"
#include "editor/radiovg.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/viewsearch.h"
#include "editor/tests/workareatesting.h"
#include "editor/viewclasses.h"
#include "kinds/operatordialogs.h"
#include "model/ipfiler.h"
#include "model/locuflib.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "runtime/editmodel.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/titledvg.h"
#include "values/compatmode.h"

namespace qel {
namespace {

using menutesting::itemLabelled;
using menutesting::labels;

// A missing item and a hidden one both read as false. The labels expected to be hidden below are
// therefore also expected to be visible in some other state, which proves that the spelling is
// right.
bool shown(MenuView* menu, const std::string& label) {
    MenuItem* item = itemLabelled(menu, label);
    return item && item->isVisible();
}

// The answer the confirmation box gives, and what it was asked.
int boxAnswer = 0;
MessageRequest lastQuestion;
// Keeps the request for the test to inspect and answers at once with boxAnswer, an index into the
// request's buttons: with Yes and No, 0 chooses Yes and 1 chooses No. boxAnswer is not reset
// between tests, so a test that reaches the box must set it first.
bool answerBox(const MessageRequest& request, PopupAnswer& answer) {
    lastQuestion = request;
    answer.chosen = boxAnswer;
    return true;
}

// The windows of programs read from text: the user object "Scale" (inputs A and B,
// output X, no panel) and the user function "Dial" (output X, a panel shown).
class ContextWindowMenu : public WorkAreaTest {
protected:
    // The current message box hook is saved before answerBox replaces it, because TearDown has to
    // put it back.
    void SetUp() override {
        WorkAreaTest::SetUp();
        IPFiler::unbindClasses();
        IPFiler::bindClasses(viewClassNamed);
        boxBefore = operatorDialogs().messageBox;
        operatorDialogs().messageBox = answerBox;
    }
    // Some tests end with the session still at Run, so it is stopped before the programs are
    // freed. The programs go before the base class tears down its own part.
    void TearDown() override {
        operatorDialogs().messageBox = boxBefore;
        modelSession().runState = RunState::Stop;
        for (RootContext* p : programs) p->free();
        WorkAreaTest::TearDown();
    }
    // The fixture owns what it reads: a program is recorded here and freed in TearDown. A failed
    // read gives null and is not recorded, so programs.back() is the last program that was read
    // successfully.
    RootContext* load(const char* file) {
        RootContext* program = readProgram(testFileText(file));
        if (program) programs.push_back(program);
        return program;
    }
    // Reads a new copy of the program on each call and points scale into it. The user object is
    // the program's first device, and the static_cast relies on that position.
    ContextCarrier* scaleWindow() {
        RootContext* program = load("userobject.qel");
        scale = program ? static_cast<Context*>(program->deviceAt(0)) : nullptr;
        return ContextCarrier::forContext(scale);
    }
    ContextCarrier* dialWindow() {
        // Finds the function by name instead of by position. A missing function, or one that is
        // not a Context, leaves dial null.
        RootContext* program = load("panelfunc.qel");
        dial = program ? dynamic_cast<Context*>(program->localFunctionNamed("Dial")) : nullptr;
        return ContextCarrier::forContext(dial);
    }
    // The window's properties dialog as its command builds it, not run.
    static PropDlg* dialog(ContextCarrier* w) {
        // The caller owns the dialog. The title is added before the window's own properties, so
        // the title field comes first among the edit fields, and a test may rely on that order.
        PropDlg* d = PropDlg::new_();
        d->contextWindow(w);
        d->addMainTab();
        d->addTitleToMain();
        d->addColorsTab();
        d->addFontsTab();
        w->addPropertiesTo(d);
        return d;
    }

    decltype(operatorDialogs().messageBox) boxBefore = nullptr;
    std::vector<RootContext*> programs;
    Context* scale = nullptr;
    Context* dial = nullptr;
};

TEST_F(ContextWindowMenu, TheMenuFollowsTheKindOfContextAndWhetherItIsSecured) {
    // In these strings a bar ends an entry, a lone hyphen is a separator line and square brackets
    // hold a submenu. The shortcut follows a literal backslash and the letter a, not a bell
    // character. Hidden items are listed too: Delete Panel is expected for the user object
    // although it has no panel.
    const std::string window = "&Restore|&Move|&Size|Mi&nimize|Ma&ximize|&Cut|Co&py|-|Cl&one|&Help|-|Prop&erties|&Description|-|";
    const std::string deletePins = "De&lete Terminal[&Input...\\aCtrl+D|&Output...\\aCtrl+D]|-|";
    const std::string objectPins =
        "Add &Terminal[&Data Input...\\aCtrl+A|&Control Input...|-|Data &Output...\\aCtrl+A|&Error Output]|" + deletePins;
    // A user function has neither the control input nor the error output that a user object
    // offers, so its Add Terminal submenu is shorter.
    const std::string functionPins = "Add &Terminal[&Data Input...\\aCtrl+A|Data &Output...\\aCtrl+A]|" + deletePins;
    const std::string panel = "-|Create Panel|Delete Panel|";
    const std::string generate = "-|&Generate[&Call|&Formula Call|&If/Then/Else Call|&ShowPanel|&HidePanel]|";
    const std::string secure = "Save Sec&ured Version...|";
    ContextCarrier* object = scaleWindow();
    ContextCarrier* function = dialWindow();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(function, nullptr);
    struct Case {
        const char* what;
        ContextCarrier* w;
        bool secured;
        std::string menu;
    } cases[] = {
        {"a user object", object, false,
         window + objectPins + "Make User&Function|Un&pack|" + secure + "&Print...|Loc&ate|-|C&alls|" + panel + "-|C&lose"},
        {"a secured user object", object, true, window + "Make User&Function|Loc&ate|-|C&lose"},
        {"a user function", function, false,
         window + functionPins + "Make UserOb&ject|" + secure + "&Print...|Loc&ate|" + generate + "C&alls|Called &By|" + panel +
             "-|C&lose"},
        {"a secured user function", function, true,
         window + "Make UserOb&ject|Loc&ate|" + generate + "Called &By|-|C&lose"},
    };
    for (const Case& c : cases) {
        // The flag is set before the menu is built, because the set of entries depends on it. A
        // secured user object loses the terminal, unpack, save, print, calls and panel entries; a
        // secured user function still keeps Generate and Called By.
        c.w->contextModel()->isSecured(c.secured);
        Owned<MenuView> menu(c.w->defaultMenu());
        EXPECT_EQ(labels(menu.get()), c.menu) << c.what;
        EXPECT_STREQ(menu->title(), c.w->contextModel()->defaultName()) << c.what;
        // Both windows serve two rows, so the flag is cleared for the next one.
        c.w->contextModel()->isSecured(false);
    }
}

// A user object may always be secured; a user function only with both views, stopped,
// its pop-up panel hidden and not imported; nothing secured twice.
TEST_F(ContextWindowMenu, WhatMayBeSecured) {
    ContextCarrier* object = scaleWindow();
    ContextCarrier* function = dialWindow();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(function, nullptr);
    struct Case {
        const char* what;
        ContextCarrier* w;
        bool running, imported, secured, withoutPanel, yes;
    } cases[] = {
        {"a user object", object, false, false, false, false, true},
        {"a running user object", object, true, false, false, false, true},
        {"a secured user object", object, false, false, true, false, false},
        {"a user function with a panel", function, false, false, false, false, true},
        {"a running user function", function, true, false, false, false, false},
        {"an imported user function", function, false, true, false, false, false},
        {"a secured user function", function, false, false, true, false, false},
        {"a user function without a panel", function, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        Context* m = c.w->contextModel();
        // Deleting the panel is not undone, so the row that asks for it has to stay the last one
        // for the function. This call asks no question, unlike the menu command.
        if (c.withoutPanel) c.w->deletePanel();
        modelSession().runState = c.running ? RunState::Run : RunState::Stop;
        m->isImported(c.imported);
        m->isSecured(c.secured);
        EXPECT_EQ(c.w->canBeSecured(), c.yes) << c.what;
        // The model is shared by the rows, so both flags go back to false before the next row. The
        // run state is set afresh at the top of the loop.
        m->isImported(false);
        m->isSecured(false);
    }
    modelSession().runState = RunState::Stop;
}

TEST_F(ContextWindowMenu, EditsAreHiddenWhileRunningImportedOrSecured) {
    ContextCarrier* w = scaleWindow();
    ASSERT_NE(w, nullptr);
    // All of these change the context or its place in the program, so they appear and disappear
    // together.
    const std::vector<std::string> edits = {"&Data Input...\\aCtrl+A", "&Control Input...", "&Error Output", "&Cut",
                                            "Cl&one", "Un&pack", "Make User&Function"};
    struct Case {
        const char* what;
        bool running, imported, editsShown, createShown;
    } cases[] = {{"stopped", false, false, true, true},
                 {"running", true, false, false, false},
                 {"imported", false, true, false, false}};
    for (const Case& c : cases) {
        modelSession().runState = c.running ? RunState::Run : RunState::Stop;
        scale->isImported(c.imported);
        // Built anew for each row, after the run state and the imported flag have been set.
        Owned<MenuView> menu(w->defaultMenu());
        for (const std::string& e : edits) EXPECT_EQ(shown(menu.get(), e), c.editsShown) << c.what << ": " << e;
        EXPECT_EQ(shown(menu.get(), "Create Panel"), c.createShown) << c.what;
        // The user object has no panel, so there is nothing to delete even in the stopped row,
        // where Create Panel is shown.
        EXPECT_FALSE(shown(menu.get(), "Delete Panel")) << c.what;
        EXPECT_TRUE(shown(menu.get(), "Prop&erties")) << c.what;
        EXPECT_TRUE(shown(menu.get(), "C&lose")) << c.what;
    }
    scale->isImported(false);
}

// Create Panel from the menu shows an empty panel; Delete Panel asks first, and on Yes
// the window goes back to its work area without view buttons.
TEST_F(ContextWindowMenu, DeletePanelAsksAndOnYesLeavesTheWorkArea) {
    ContextCarrier* w = scaleWindow();
    ASSERT_NE(w, nullptr);
    w->createPanelFromMenu();
    ASSERT_NE(w->panelView(), nullptr);
    EXPECT_EQ(w->clientType(), clientTypePanel);
    {
        // The block frees this menu before the panel it was built for is deleted.
        Owned<MenuView> menu(w->defaultMenu());
        EXPECT_FALSE(shown(menu.get(), "Create Panel"));
        EXPECT_TRUE(shown(menu.get(), "Delete Panel"));
    }
    // Index 1 is No: the question is asked and recorded, but the panel must survive.
    boxAnswer = 1;
    w->deletePanelFromMenu();
    EXPECT_EQ(lastQuestion.place.title, "Confirm Panel Delete");
    EXPECT_EQ(lastQuestion.message, "Are you sure you want to delete the panel?");
    EXPECT_EQ(lastQuestion.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(lastQuestion.symbol, 1);
    EXPECT_EQ(lastQuestion.defaultButton, 0);
    EXPECT_TRUE(w->hasPanelView());

    // Index 0 is Yes, which is also the default button of the question.
    boxAnswer = 0;
    w->deletePanelFromMenu();
    EXPECT_FALSE(w->hasPanelView());
    EXPECT_EQ(w->clientType(), clientTypeDetail);
    EXPECT_EQ(w->toPanelButton(), nullptr);
}

// Only a stopped, open context changes its pins, and only optional pins may go.
TEST_F(ContextWindowMenu, PinTestsFollowTheModelAndTheRunState) {
    ContextCarrier* w = scaleWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->moreDataInputsAllowed());
    scale->isSecured(true);
    // Securing alone blocks changes here, since the session is still stopped.
    EXPECT_FALSE(w->moreDataInputsAllowed());
    EXPECT_FALSE(w->deleteOutputsAllowed());
    scale->isSecured(false);
    modelSession().runState = RunState::Run;
    EXPECT_FALSE(w->moreDataOutputsAllowed());
    // The refusal must come before any change: the error is raised and the count stays at 2, the
    // inputs A and B.
    EXPECT_EQ(raisedCode([&] { w->addDataInput(); }), 900);
    EXPECT_EQ(scale->numDataInputs(), 2);
}

TEST_F(ContextWindowMenu, AUserFunctionLeavesTheProgramOnDeleteButNotWhileRunning) {
    ContextCarrier* w = dialWindow();
    ASSERT_NE(w, nullptr);
    // dialWindow has just read this program, so it is the last one recorded.
    RootContext* program = programs.back();
    EXPECT_TRUE(w->deleteAllowed());
    modelSession().runState = RunState::Run;
    EXPECT_FALSE(w->deleteAllowed());
    EXPECT_EQ(raisedCode([&] { w->deleteContext(); }), 900);
    // A refused delete leaves the function in its program. Both lookups go through the program by
    // name, so the test does not touch dial after the delete.
    EXPECT_NE(program->localFunctionNamed("Dial"), nullptr);
    modelSession().runState = RunState::Stop;
    w->deleteContext();
    EXPECT_EQ(program->localFunctionNamed("Dial"), nullptr);
}

TEST_F(ContextWindowMenu, APresentationViewIsTheWindowForItsModelElseAFrameOfItsWorkArea) {
    ContextCarrier* w = scaleWindow();
    ASSERT_NE(w, nullptr);
    ContextView* area = w->detailView();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(w->presentationViewFor(scale), w);
    // A device within the user object, for which the window has no view of its own and has to ask
    // its work area.
    NPortDevice* inside = scale->deviceAt(1);
    EXPECT_EQ(w->presentationViewFor(inside), area->presentationViewFor(inside));
    // Without this check the comparison above would also hold if both sides were null.
    EXPECT_NE(w->presentationViewFor(inside), nullptr);
    // The program encloses the user object and is not shown inside its window, so the answer is
    // null.
    EXPECT_EQ(w->presentationViewFor(programs.back()), nullptr);
}

TEST_F(ContextWindowMenu, AUserFunctionsTitleMustBeAFreeValidName) {
    ContextCarrier* object = scaleWindow();
    ContextCarrier* function = dialWindow();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(function, nullptr);
    // A user object accepts any of the titles tried, even a taken name or one with a blank. For a
    // function, 621 means the name is taken, whatever the case of its letters, and 629 means it is
    // not a valid name: 9lives starts with a digit and "a b" holds a blank. DIAL passes because
    // the only function it matches is the one being renamed.
    struct Case {
        ContextCarrier* w;
        const char* title;
        int error;
    } cases[] = {
        {object, "Main", 0}, {object, "2 words", 0}, {function, "mAIN", 621}, {function, "DIAL", 0},
        {function, "Gauge", 0}, {function, "9lives", 629}, {function, "a b", 629},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raisedCode([&] { c.w->verifyTitleStr(c.title); }), c.error) << c.title;
}

// In the 5.0 compatibility mode a function's title may not take a name its library
// already holds, a library variable too; the older modes ask only the program's functions.
TEST_F(ContextWindowMenu, InThe50ModeATitleMayNotTakeANameOfItsLibrary) {
    ContextCarrier* function = dialWindow();
    ASSERT_NE(function, nullptr);
    auto* library = dynamic_cast<LocUFLib*>(static_cast<UserFunc*>(dial)->library());
    ASSERT_NE(library, nullptr);
    // The variable is Level and the title tried is "level", so the 5.0 row also shows that case is
    // ignored. No function needs to have that name for the title to be refused.
    library->declareVariableScope(namedReal("Level", 1), LocUFLib::libraryScope);
    const std::int16_t modeBefore = currentCompatMode();
    struct Case {
        std::int16_t mode;
        int error;
    } cases[] = {{COMPAT_50, 621}, {COMPAT_4X, 0}, {COMPAT_3X, 0}};
    for (const Case& c : cases) {
        setCompatMode(c.mode);
        EXPECT_EQ(raisedCode([&] { function->verifyTitleStr("level"); }), c.error) << c.mode;
    }
    // A failed EXPECT does not leave the test, so the mode is put back after the loop in that case
    // too.
    setCompatMode(modeBefore);
}

// The trig mode, the pop-up panel's settings and the title reach the model on OK; a
// context without a panel may not pop one up.
TEST_F(ContextWindowMenu, PropertiesSetTheTrigModeAndThePopUpPanel) {
    ContextCarrier* w = dialWindow();
    ASSERT_NE(w, nullptr);
    // A known start: the dialog must show 1, read from the model, before 3 is chosen. Clearing the
    // modified mark lets the last check prove that applying the dialog sets it.
    dial->trigMode(1);
    dial->clearModified();
    Owned<PropDlg> d(dialog(w));
    auto* trig = viewsOf<RadioVG>(d.get()).at(0);
    EXPECT_EQ(trig->value(), 1);
    trig->value(3);
    auto* popup = labelled<TitledVG>(d.get(), "Pop-Up Panel");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->editEnabled());
    labelled<CheckBox>(d.get(), "Show Title Bar")->setState(false);
    // This box has the opposite sense to the model's flag: unlocked here means popupMoveable is
    // true below.
    labelled<CheckBox>(d.get(), "Lock Panel Position")->setState(false);
    labelled<CheckBox>(d.get(), "Show Panel On Execute")->setState(true);
    std::vector<EditView*> fields = viewsOf<EditView>(d.get());
    // Must hold before the fields are indexed: the first is the context's title, the second the
    // title of the pop-up panel.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_STREQ(PropDlg::textOf(fields[0]), "Dial");
    fields[0]->editModel()->readFromStr("Gauge");
    fields[1]->editModel()->readFromStr("Dial Panel");
    // The two calls stand in for OK: first the dialog's own, then the window's, which takes its
    // settings from the dialog.
    d->setProperties();
    w->setPropertiesFrom(d.get());
    EXPECT_STREQ(dial->name(), "Gauge");
    EXPECT_EQ(dial->trigMode(), 3);
    EXPECT_FALSE(dial->showPopupTitle());
    EXPECT_TRUE(dial->popupMoveable());
    EXPECT_TRUE(dial->showOnExec());
    EXPECT_STREQ(dial->popupTitle(), "Dial Panel");
    EXPECT_TRUE(dial->isModified());
}

TEST_F(ContextWindowMenu, WithoutAPanelOrWhileRunningThePopUpCannotBeSet) {
    ContextCarrier* w = scaleWindow();
    ASSERT_NE(w, nullptr);
    {
        Owned<PropDlg> d(dialog(w));
        EXPECT_FALSE(labelled<TitledVG>(d.get(), "Pop-Up Panel")->editEnabled());
        EXPECT_TRUE(labelled<TitledVG>(d.get(), "Trig Mode")->editEnabled());
        // Setting the state from code gets past the disabled group, so it is up to the window to
        // ignore the box when there is no panel.
        labelled<CheckBox>(d.get(), "Show Panel On Execute")->setState(true);
        w->setPropertiesFrom(d.get());
        EXPECT_FALSE(scale->showOnExec());
    }
    // With a panel present, the disabled pop-up group can only come from the running session. The
    // trig mode, which was open to editing above, is now closed as well.
    w->createPanel();
    modelSession().runState = RunState::Run;
    Owned<PropDlg> d(dialog(w));
    EXPECT_FALSE(labelled<TitledVG>(d.get(), "Pop-Up Panel")->editEnabled());
    EXPECT_FALSE(labelled<TitledVG>(d.get(), "Trig Mode")->editEnabled());
}

}  // namespace
}  // namespace qel
