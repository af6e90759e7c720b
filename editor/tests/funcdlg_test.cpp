#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/funcdlg.h"
#include "editor/listview.h"
#include "editor/pcall.h"
#include "editor/tests/workspacetesting.h"
#include "kinds/callfunc.h"
#include "kinds/formula.h"
#include "model/inputterm.h"
#include "model/locuflib.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/textview.h"

namespace qel {
namespace {

std::vector<std::string> listLines(const ListView* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->modelSize(); ++i) out.emplace_back(list->formattedStrAt(i));
    return out;
}

int lineNamed(const ListView* list, const std::string& text) {
    const std::vector<std::string> lines = listLines(list);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text) return int(i);
    return -1;
}

// callstack.qel holds the local user function Half (input A, output X); the program
// imports a library "tools" with Twice and an empty library "none" too.
class FuncDlgTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        frame->getProgramFrom(copyOfProgram("callstack.qel").c_str());
        program()->addLibrary(library("tools", {"Twice"}), Library::importedUserFunctions);
        program()->addLibrary(library("none", {}), Library::importedUserFunctions);
    }
    // The view goes before the program its object is in.
    void TearDown() override {
        callView.reset();
        WorkspaceFixture::TearDown();
    }
    RootContext* program() const { return frame->rootContext(); }
    static Library* library(const char* name, const std::vector<const char*>& functions) {
        auto* lib = ExtUFLib::new_();
        lib->name(name);
        for (const char* f : functions) {
            UserFunc* u = UserFunc::new_();
            u->name(f);
            lib->add(u);
        }
        return lib;
    }
    FuncDlg* made(bool userFunctionsOnly) {
        dialog.reset(FuncDlg::new_());
        dialog->userFunctionsOnly(userFunctionsOnly);
        dialog->createViews(program());
        return dialog.get();
    }
    // Chooses the lines of that text in the three lists.
    void choose(const char* type, const char* category = nullptr, const char* member = nullptr) {
        dialog->typeIndex(lineNamed(dialog->typeList(), type));
        if (category) dialog->catIndex(lineNamed(dialog->categoryList(), category));
        if (member) dialog->funcIndex(lineNamed(dialog->memberList(), member));
    }
    // A Call Function object in the main program, with its open view.
    Call* placeCall() {
        frame->openRootCarrier();
        auto* call = static_cast<Call*>(Call::new_());
        program()->addDevice(call);
        callView.reset(static_cast<PCall*>(PCall::new_()));
        callView->model(call);
        return call;
    }
    std::string confirmLabel() const { return dialog->buttonAt(0)->label(); }
    static FuncDlg* shown() { return dynamic_cast<FuncDlg*>(DispDriver::topModalView()); }
    void press(const char* label) {
        if (FuncDlg* d = shown()) click(d->buttonNamed(label)->outsideOrigin() + PackedPoint(5, 5));
    }

    Owned<FuncDlg> dialog;
    Owned<PCall> callView;
};

// The full browser offers every kind; the user-functions-only one the library kinds,
// each confirmed with "OK".
TEST_F(FuncDlgTest, ModesOfferTheirKindsAndConfirmLabels) {
    struct Case {
        bool userFunctionsOnly;
        const char* title;
        const char* closeLabel;
        const char* initialType;
        std::vector<std::string> types;
        std::vector<std::string> confirmLabels;
    };
    const Case cases[] = {
        {false,
         "Function & Object Browser",
         "Close",
         "ActiveX Objects",
         {"Operators", "Built-in Functions", "Local User Functions", "Imported User Functions", "Remote User Functions",
          "Compiled Functions", "ActiveX Objects"},
         {"Create Formula", "Create Formula", " Create Call  ", " Create Call  ", " Create Call  ", " Create Call  ",
          "Create Formula"}},
        {true,
         "Select Function",
         "Cancel",
         "Local User Functions",
         {"Local User Functions", "Imported User Functions", "Remote User Functions", "Compiled Functions"},
         {"OK", "OK", "OK", "OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        made(c.userFunctionsOnly);
        EXPECT_EQ(dialog->titleBar() ? std::string(dialog->titleBar()->str()) : "", c.title);
        EXPECT_STREQ(dialog->buttonAt(1)->label(), c.closeLabel);
        EXPECT_EQ(listLines(dialog->typeList()), c.types);
        EXPECT_EQ(dialog->typeList()->formattedStrAt(dialog->typeIndex()), std::string(c.initialType));
        std::vector<std::string> labels;
        for (int i = 0; i < int(c.types.size()); ++i) {
            dialog->typeIndex(i);
            labels.push_back(confirmLabel());
        }
        EXPECT_EQ(labels, c.confirmLabels);
    }
}

// The Type, Category and Member columns share the width, so a long type name leaves the
// other two room, in the full browser and in Select Function's.
TEST_F(FuncDlgTest, TheThreeColumnsShareTheWidth) {
    for (bool userFunctionsOnly : {false, true}) {
        SCOPED_TRACE(userFunctionsOnly);
        made(userFunctionsOnly)->setDefaultExtent();
        const int type = dialog->typeList()->superView()->outsideWidth();
        EXPECT_GT(type, 100);
        EXPECT_EQ(dialog->categoryList()->superView()->outsideWidth(), type);
        EXPECT_EQ(dialog->memberList()->superView()->outsideWidth(), type);
    }
}

// Each kind's groups and members, the call line shown and the text the dialog answers.
TEST_F(FuncDlgTest, AChosenMemberGivesItsCallTextAndTheTextToInsert) {
    struct Case {
        const char* type;
        const char* category;
        std::vector<std::string> categories;
        std::vector<std::string> members;
        const char* member;
        std::string callLine;
        std::string inserted;
    };
    const Case cases[] = {
        {"Local User Functions", "<All>", {"<All>"}, {"Half"}, "Half", "Half(A)", "Half"},
        {"Imported User Functions", "<All>", {"<All>", "none", "tools"}, {"tools.Twice"}, "tools.Twice",
         "Twice( )", "tools.Twice"},
        {"Imported User Functions", "tools", {"<All>", "none", "tools"}, {"Twice"}, "Twice", "Twice( )",
         "tools.Twice"},
        {"Imported User Functions", "none", {"<All>", "none", "tools"}, {}, nullptr, "", ""},
        // No library of the kind: no "<All>" either.
        {"Compiled Functions", nullptr, {}, {}, nullptr, "", ""},
        {"Built-in Functions", "Complex Parts", {}, {"conj", "im", "j", "mag", "phase", "re"}, "mag", "mag(x)", "mag(x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.category ? c.category : "-"));
        made(false);
        choose(c.type, c.category, c.member);
        if (!c.categories.empty()) {
            EXPECT_EQ(listLines(dialog->categoryList()), c.categories);
        }
        EXPECT_EQ(listLines(dialog->memberList()), c.members);
        EXPECT_EQ(dialog->callLine(), c.callLine);
        EXPECT_EQ(dialog->functionString(), c.inserted);
        if (!c.callLine.empty()) {
            EXPECT_STREQ(dialog->descriptionView()->lines()->strAt(0), c.callLine.c_str());
        }
    }
}

// A description longer than the area scrolls, and each member's is shown from its top.
TEST_F(FuncDlgTest, ALongDescriptionScrollsAndStartsAtItsTop) {
    auto* twice = program()->librariesOfType(Library::importedUserFunctions)[0]->at(0);
    StrArray* lines = StrArray::new_();
    for (int i = 1; i <= 12; ++i) lines->addStr(("Line " + std::to_string(i) + " of what Twice does.").c_str());
    twice->description(lines);
    made(false)->setDefaultExtent();
    TextView* area = dialog->descriptionView();
    choose("Local User Functions", "<All>", "Half");
    EXPECT_FALSE(area->vScrollShowing()) << "a short description fits";
    choose("Imported User Functions", "tools", "Twice");
    ASSERT_TRUE(area->vScrollShowing());
    area->scrollUp(4);
    ASSERT_NE(area->dataTop(), area->top());
    choose("Local User Functions", "<All>", "Half");
    EXPECT_EQ(area->dataTop(), area->top());
    EXPECT_FALSE(area->vScrollShowing());
    choose("Imported User Functions", "tools", "Twice");
    EXPECT_EQ(area->dataTop(), area->top()) << "the next one starts at its first line";
}

// Confirming with no members beeps and keeps the dialog; Close leaves with nothing made.
TEST_F(FuncDlgTest, ConfirmingWithoutMembersKeepsTheDialogOpen) {
    const int devices = program()->numDevices();
    bool stillShown = false;
    pump.steps.push_back([&] {
        ASSERT_NE(shown(), nullptr);
        shown()->typeIndex(lineNamed(shown()->typeList(), "Compiled Functions"));
    });
    pump.steps.push_back([&] { press(" Create Call  "); });
    pump.steps.push_back([&] { stillShown = shown() != nullptr; });
    pump.steps.push_back([&] { press("Close"); });
    const int beeps = driver->beeps;
    frame->browseFunctions();
    pump.steps.clear();
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(driver->beeps, beeps + 1);
    EXPECT_EQ(program()->numDevices(), devices);
}

// Ctrl+I opens the browser; the Formula made from a built-in function follows the pointer
// and is put down on the main program where the press comes, with a pin for the
// function's argument.
TEST_F(FuncDlgTest, ControlIPlacesAFormulaForTheChosenFunction) {
    frame->openRootCarrier();
    const int devices = program()->numDevices();
    const PackedPoint place = area()->screenOrigin() + PackedPoint(150, 120);
    pump.steps.push_back([&] {
        FuncDlg* d = shown();
        ASSERT_NE(d, nullptr);
        d->typeIndex(lineNamed(d->typeList(), "Built-in Functions"));
        d->catIndex(lineNamed(d->categoryList(), "Complex Parts"));
        d->funcIndex(lineNamed(d->memberList(), "mag"));
        press("Create Formula");
    });
    pump.steps.push_back([&] { click(place); });
    EXPECT_TRUE(controlKey(frame, 'i'));
    pump.steps.clear();
    ASSERT_EQ(program()->numDevices(), devices + 1);
    auto* made = dynamic_cast<Formula*>(program()->deviceAt(devices));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->numInputs(), 1);
    EXPECT_STREQ(made->inputAt(1)->name(), "x");
    auto* shownFrame = dynamic_cast<View*>(made->viewIfExists());
    ASSERT_NE(shownFrame, nullptr);
    // Where the press came, give or take the grid.
    const PackedPoint off = shownFrame->outsideOrigin() - place;
    EXPECT_LE(std::abs(off.x()), 10);
    EXPECT_LE(std::abs(off.y()), 10);
}

// An imported function's window calls it through its library, and cannot make it a
// user object.
TEST_F(FuncDlgTest, AnImportedFunctionIsCalledThroughItsLibrary) {
    frame->openRootCarrier();
    Library* tools = program()->getLibraryNamed("tools");
    auto* twice = dynamic_cast<UserFunc*>(tools->getFunctionNamed("Twice"));
    ASSERT_NE(twice, nullptr);
    // As importing leaves it.
    twice->library(tools);
    twice->isImported(true);
    ContextCarrier* window = ContextCarrier::forContext(twice);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->nameString(), "tools.Twice");
    EXPECT_FALSE(window->makeUOAllowed());
    const struct Case {
        std::function<void()> command;
        const char* name;
    } cases[] = {
        {[&] { window->genFormulaCallBox(); }, "tools.Twice()"},
        {[&] { window->genCallBox(); }, "Call tools.Twice"},
    };
    int step = 0;
    for (const Case& c : cases) {
        const int devices = program()->numDevices();
        pump.steps.push_back([&, step] { click(area()->screenOrigin() + PackedPoint(100 + 100 * step, 120)); });
        pump.steps.push_back([this] { type("\x1b"); });
        c.command();
        pump.steps.clear();
        ++step;
        ASSERT_EQ(program()->numDevices(), devices + 1) << c.name;
        EXPECT_STREQ(program()->deviceAt(devices)->name(), c.name);
    }
}

// Call Function's menu. Edit UserFunction opens the window of the user function named,
// and is not offered for a name nothing has. Select Function runs the browser for user
// functions: Cancel changes nothing; a function chosen becomes the object's, its title
// and pins following it. Each browser run ends with a step that leaves whatever dialog
// is still up, so a step that found nothing fails the test rather than leaving the loop
// waiting.
TEST_F(FuncDlgTest, CallFunctionsMenuEditsAndSelectsItsFunction) {
    Call* call = placeCall();
    PCall* view = callView.get();

    call->function("NoSuchFunction");
    EXPECT_FALSE(view->canEditSource());
    call->function("Half");
    ASSERT_TRUE(view->canEditSource());
    view->editUserFunctionSource();
    ContextCarrier* window = ContextCarrier::forContext(dynamic_cast<Context*>(program()->localFunctionNamed("Half")));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->superView(), nullptr) << "the function's window is open";

    ASSERT_TRUE(view->canSelectFunction());
    const auto browse = [&](const std::function<void(FuncDlg*)>& step) {
        pump.steps.push_back([&, step] {
            FuncDlg* d = shown();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->titleBar() ? std::string(d->titleBar()->str()) : "", "Select Function");
            step(d);
        });
        pump.steps.push_back([&] { press("Cancel"); });
        view->selectSymFunction();
        pump.steps.clear();
        EXPECT_EQ(shown(), nullptr);
    };
    browse([&](FuncDlg*) { press("Cancel"); });
    EXPECT_STREQ(call->function(), "Half");

    browse([&](FuncDlg* d) {
        d->typeIndex(lineNamed(d->typeList(), "Imported User Functions"));
        d->catIndex(lineNamed(d->categoryList(), "tools"));
        d->funcIndex(lineNamed(d->memberList(), "Twice"));
        press("OK");
    });
    EXPECT_STREQ(call->function(), "tools.Twice");
    EXPECT_STREQ(call->name(), "Call tools.Twice");

    browse([&](FuncDlg* d) {
        d->typeIndex(lineNamed(d->typeList(), "Local User Functions"));
        d->catIndex(lineNamed(d->categoryList(), "<All>"));
        d->funcIndex(lineNamed(d->memberList(), "Half"));
        press("OK");
    });
    EXPECT_STREQ(call->function(), "Half");
    EXPECT_STREQ(call->name(), "Call Half");
    ASSERT_EQ(call->numDataInputs(), 1);
    EXPECT_STREQ(call->inputAt(1)->name(), "A");
    ASSERT_EQ(call->numDataOutputs(), 1);
    EXPECT_STREQ(call->outputAt(1)->name(), "X");
}

// Select Function opens the browser where the user left it last time, never smaller
// than 150 by 130, showing the lines chosen then, a cancelled run's too; a browser with
// no place yet opens at its own size, centred.
TEST_F(FuncDlgTest, SelectFunctionReopensWhereItWasLeft) {
    struct Shown {
        PackedPoint origin, extent;
        std::string type, category, member;
    };
    // Runs the command; its browser is reported, then given the lines, left at that place
    // and closed with the key.
    const auto leave = [&](const std::function<void()>& command, PackedPoint origin, PackedPoint extent,
                           const char* type, const char* key) {
        Shown seen;
        pump.steps.push_back([&, origin, extent, type, key] {
            FuncDlg* d = shown();
            ASSERT_NE(d, nullptr);
            const auto line = [](const ListView* list, int i) { return i < 0 ? "" : list->formattedStrAt(i); };
            seen = {d->origin(), d->extent(), line(d->typeList(), d->typeIndex()),
                    line(d->categoryList(), d->catIndex()), line(d->memberList(), d->funcIndex())};
            if (type) {
                d->typeIndex(lineNamed(d->typeList(), type));
                d->catIndex(lineNamed(d->categoryList(), "tools"));
                d->funcIndex(lineNamed(d->memberList(), "Twice"));
            }
            d->extent(extent);
            d->origin(origin);
            this->type(key);
        });
        pump.steps.push_back([this] { press("Cancel"); });
        command();
        pump.steps.clear();
        EXPECT_EQ(shown(), nullptr);
        return seen;
    };

    FuncDlg::Place fresh;
    made(true);
    const Shown first = leave([&] { dialog->editAt(fresh); }, {30, 40}, {400, 320}, nullptr, "\x1b");
    FuncDlg* sized = made(true);
    sized->setDefaultExtent();
    EXPECT_EQ(first.extent, sized->extent());
    const PackedPoint screen = driver->extent();
    EXPECT_NEAR(first.origin.x() + first.extent.x() / 2, screen.x() / 2, 2) << "centred";
    EXPECT_NEAR(first.origin.y() + first.extent.y() / 2, screen.y() / 2, 2) << "centred";
    EXPECT_TRUE(fresh.placed);
    EXPECT_EQ(fresh.origin, PackedPoint(30, 40));

    Call* call = placeCall();
    PCall* view = callView.get();
    call->function("Half");
    const auto select = [&] { view->selectSymFunction(); };

    leave(select, {30, 40}, {400, 320}, "Imported User Functions", "\x1b");
    EXPECT_STREQ(call->function(), "Half") << "cancelled";
    const Shown again = leave(select, {30, 40}, {400, 320}, nullptr, "\r");
    EXPECT_EQ(again.origin, PackedPoint(30, 40));
    EXPECT_EQ(again.extent, PackedPoint(400, 320));
    EXPECT_EQ(again.type, "Imported User Functions");
    EXPECT_EQ(again.category, "tools");
    EXPECT_EQ(again.member, "Twice");
    EXPECT_STREQ(call->function(), "tools.Twice") << "accepted as shown";

    leave(select, {50, 60}, {90, 40}, nullptr, "\x1b");
    const Shown small = leave(select, first.origin, first.extent, nullptr, "\x1b");
    EXPECT_EQ(small.origin, PackedPoint(50, 60));
    EXPECT_EQ(small.extent, PackedPoint(150, 130)) << "never smaller";
}

}  // namespace
}  // namespace qel
