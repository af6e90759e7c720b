/*
 * Drives the main window's Find dialog against one loaded program and checks the rows, texts and
 * marks its results window ends up with. Searches made through the dialog use findFromDialog,
 * which queues steps on the fixture's pump, opens the dialog modally and lets the steps fill it in
 * and press Enter; column then reads one field of the result rows back. The dialog is reached
 * through the frame and keeps its settings and conditions between searches, so tests reset what
 * they depend on. named looks objects up without the search, which gives the tests something
 * independent to compare with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/colorfield.h"
#include "editor/columntable.h"
#include "editor/columnview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "editor/finddlg.h"
#include "editor/findresdlg.h"
#include "editor/findresults.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/listview.h"
#include "editor/propvg.h"
#include "editor/tests/viewsearch.h"
#include "editor/tests/workspacetesting.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/rolodex.h"
#include "toolkit/sensor.h"
#include "toolkit/toolbar.h"

namespace qel {
namespace {

// callstack.qel: Main holds the Formula Caller and the user object Box, which holds the
// Formula Deep; the local function Half holds the Formula Inner.
class FindTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        frame->getProgramFrom(program("callstack.qel").c_str());
        frame->openRootCarrier();
    }
    // Walks the main context depth first and returns the first device with exactly this name, or
    // null. Local functions hang off the root context's library, not among its devices, so they
    // are walked afterwards; a name used in both is therefore answered from the main part.
    NPortDevice* named(const char* name) {
        NPortDevice* found = nullptr;
        // A generic lambda cannot name itself, so it is handed itself as self to recurse.
        auto walk = [&](auto& self, Context* c) -> void {
            for (int i = 0; !found && i < c->numDevices(); ++i) {
                NPortDevice* d = c->deviceAt(i);
                // A device may have no name, and a string cannot be built from null.
                if (d->name() && std::string(d->name()) == name) found = d;
                if (auto* inner = dynamic_cast<Context*>(d)) self(self, inner);
            }
        };
        walk(walk, frame->rootContext());
        LocUFLib* functions = frame->rootContext()->localFunctions();
        for (int i = 0; !found && functions && i < functions->size(); ++i)
            if (auto* f = dynamic_cast<Context*>(functions->at(i))) walk(walk, f);
        return found;
    }
    // Find from the menu (or as the command given opens it): the dialog gets the text
    // and its settings, then Find.
    void findFromDialog(const char* text, const std::function<void(FindDlg*)>& settings = {},
                        const std::function<void()>& open = {}) {
        // The steps refer to the arguments by reference, which holds because the call that opens
        // the dialog plays them before this method returns.
        pump.steps.push_back([&] {
            auto* dialog = dynamic_cast<FindDlg*>(DispDriver::topModalView());
            ASSERT_NE(dialog, nullptr);
            // The dialog keeps its settings between searches: each starts from the defaults.
            dialog->matchCaseBox()->setState(false);
            dialog->allMatchesBox()->setState(false);
            dialog->nestedBox()->setState(true);
            dialog->occurrence(FindSpec::contain);
            if (settings) settings(dialog);
            type(text);
            type("\r");
        });
        // Escape is typed only while a Find dialog is still on top, so it cannot land in another
        // window.
        pump.steps.push_back([this] {
            if (dynamic_cast<FindDlg*>(DispDriver::topModalView())) type("\x1b");
        });
        open ? open() : (void)frame->findSomething();
        pump.steps.clear();
    }
    bool control(char letter) { return controlKey(frame, letter); }
    FindResDlg* results() { return frame->findDlg()->findResDlg(); }
    // Columns run from 0 to 3: the context that holds the object, its title, its type and the text
    // that matched. Rows come in their current order.
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (const auto& r : results()->results().rows()) out.push_back(r.cells[std::size_t(c)]);
        return out;
    }
};

TEST_F(FindTest, FindByNameListsTheHitsAndGoToSelectsTheObjectInItsWindow) {
    findFromDialog("deep");
    ASSERT_TRUE(results()->isActive());
    EXPECT_STREQ(results()->titleBar()->str(), "Find Results -- 1 Match Found.");
    EXPECT_EQ(results()->searchText(), "Find: \"deep\"");
    EXPECT_EQ(results()->scopeText(), "Search in:  Entire Program ");
    EXPECT_TRUE(frame->findResultsExist());
    ASSERT_EQ(results()->results().hitCount(), 1);
    const auto& row = results()->results().rows()[0];
    EXPECT_EQ(row.cells, (std::array<std::string, 4>{"Box", "Deep", "Formula", "Deep"}));

    NPortDevice* deep = named("Deep");
    // Deep lives in Box, whose window is not open yet; Go To has to open it before Deep has a view
    // to select.
    results()->doubleClickOnLine(0);
    auto* deepFrame = dynamic_cast<DevCarrier*>(deep->viewIfExists());
    ASSERT_NE(deepFrame, nullptr) << "the user object's window opened";
    EXPECT_TRUE(deepFrame->isSelected());
    EXPECT_TRUE(deepFrame->isFound());
    EXPECT_EQ(ConViewUtils::lastFoundObject(), deep);
    EXPECT_TRUE(results()->isActive()) << "kept visible";
    // The window starts out pinned, so this call unpins it: the next Go To closes the results and
    // takes the found mark off the object.
    results()->keepVisible();
    results()->doubleClickOnLine(0);
    EXPECT_FALSE(results()->isActive());
    EXPECT_FALSE(deepFrame->isFound()) << "the mark goes with the window";
}

// The results' tool bar: the pin keeps the window up after Go To, the arrows step
// through the rows.
TEST_F(FindTest, TheResultsToolBarsPicturesPinAndStep) {
    findFromDialog("result");
    ASSERT_EQ(results()->results().hitCount(), 4);
    ToolBar* tools = results()->toolBar();
    ASSERT_NE(tools, nullptr);
    for (const char* label : {"Keep Visible", "Previous", "Next", "Find"}) EXPECT_NE(tools->findButton(label), nullptr) << label;
    // Hides the fixture's key helper of the same name: clicks a tool by its label and handles
    // events until the queue is empty, so the effect can be checked at once.
    auto press = [&](const char* label) {
        Button* b = tools->findButton(label);
        click(b->outsideOrigin() + PackedPoint(5, 5));
        while (pendingEventCount() > 0) {
            Sensor::readEvent();
            driver->processEvent();
        }
    };
    results()->tableView()->body()->currentRow(0);
    press("Next");
    EXPECT_EQ(results()->currentRow(), 1);
    press("Previous");
    EXPECT_EQ(results()->currentRow(), 0);
    ASSERT_TRUE(results()->keepsVisible());
    press("Keep Visible");
    EXPECT_FALSE(results()->keepsVisible());
    results()->doubleClickOnLine(0);
    EXPECT_FALSE(results()->isActive()) << "unpinned, Go To puts it away";
}

// Ctrl+F finds as the menu does; Ctrl+R shows the results again once they were put away,
// and only when there are results.
TEST_F(FindTest, ControlFFindsAndControlRShowsTheResultsAgain) {
    // With no search made yet there is nothing to show, and the key must not create results.
    control('r');
    EXPECT_FALSE(frame->findResultsExist());
    findFromDialog("deep", {}, [this] { EXPECT_TRUE(control('f')); });
    ASSERT_TRUE(frame->findResultsExist());
    ASSERT_TRUE(results()->isActive());
    results()->keepVisible();
    results()->doubleClickOnLine(0);
    ASSERT_FALSE(results()->isActive());
    EXPECT_TRUE(control('r'));
    EXPECT_TRUE(results()->isActive());
    EXPECT_EQ(results()->results().hitCount(), 1);
}

TEST_F(FindTest, TheDialogsSettingsShapeTheSearch) {
    struct Case {
        const char* text;
        std::function<void(FindDlg*)> settings;
        std::vector<std::string> titles;
    };
    // Column 1 has a row for each object, or for each matching text with All Matches: "a" is found
    // twice in Deep, hence the second Deep. The nested case comes up empty because Deep lies
    // inside Box, and "ER" with Match Case because no text searched has it in capitals.
    const Case cases[] = {
        {"er", {}, {"Caller", "Inner"}},
        {"deep", {}, {"Deep"}},
        {"deep", [](FindDlg* d) { d->nestedBox()->setState(false); }, {}},
        {"ER", [](FindDlg* d) { d->matchCaseBox()->setState(true); }, {}},
        {"a", [](FindDlg* d) { d->occurrence(FindSpec::exactlyMatch); }, {"Box", "Deep", "Half", "Inner"}},
        {"a",
         [](FindDlg* d) {
             d->occurrence(FindSpec::exactlyMatch);
             d->allMatchesBox()->setState(true);
         },
         {"Box", "Deep", "Deep", "Half", "Inner"}},
        {"cal", [](FindDlg* d) { d->occurrence(FindSpec::beginWith); }, {"Caller"}},
        {"ER", [](FindDlg* d) { d->occurrence(FindSpec::endWith); }, {"Caller", "Inner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        findFromDialog(c.text, c.settings);
        EXPECT_EQ(column(1), c.titles);
    }
}

TEST_F(FindTest, NoHitsOrADismissedDialogLeaveNoResults) {
    findFromDialog("no such text");
    EXPECT_STREQ(results()->titleBar()->str(), "Find Results -- No Matches Found.");
    EXPECT_FALSE(frame->findResultsExist());
    findFromDialog("deep");
    // The search above did leave results; reopening Find and dismissing it is what must clear
    // them.
    answerDialog([this] { type("\x1b"); }, [this] { frame->findSomething(); });
    EXPECT_FALSE(frame->findResultsExist()) << "closing the dialog drops the results";
    EXPECT_FALSE(results()->isActive());
}

TEST_F(FindTest, AReferenceSearchIgnoresTheDialogsSettings) {
    // Leaves Match Case and Begin With set in the dialog, settings under which the search for "e"
    // below could not find Deep by its title.
    findFromDialog("x", [](FindDlg* d) {
        d->matchCaseBox()->setState(true);
        d->occurrence(FindSpec::beginWith);
    });
    FindDlg* dialog = frame->findDlg();
    dialog->findStartingInLevelSearchFor(frame->rootContext(), FindSpec::entireProgram, "RESULT");
    // The unnamed Formula of Half answers by its output's name.
    EXPECT_EQ(column(1), (std::vector<std::string>{"Caller", "Deep", "Inner", "Formula"}));
    EXPECT_EQ(results()->searchText(), "Find: \"RESULT\"");
    NPortDevice* box = named("Box");
    // Started from Box, the search covers Box itself and what it holds, so Caller, though it has
    // an e in its title, stays out.
    dialog->findStartingInLevelSearchFor(box, 1, "e", false);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Box", "Deep"})) << "its context only";
    EXPECT_EQ(results()->scopeText(), "Search in: Box");
}

// The advanced conditions: a row on "Object Type" with some kinds chosen searches those
// kinds only; a row on a property searches only the objects whose property matches.
TEST_F(FindTest, ConditionsRestrictTheSearchToKindsAndPropertyValues) {
    struct Case {
        const char* text;
        std::function<void(FindDlg*)> conditions;
        std::vector<std::string> titles;
    };
    // Rows on object type add up: UserObject in one and Formula in the other search both kinds.
    // Rows on a property narrow: "result" alone is found in four objects, and the values "half"
    // and "2)" leave only Caller, whose formula contains them. An empty search text lets the
    // conditions decide alone.
    const Case cases[] = {
        {"", [](FindDlg* d) { d->conditionRow(0)->setClassList({"UserObject"}); }, {"Box"}},
        {"e",
         [](FindDlg* d) {
             d->conditionRow(0)->setClassList({"UserObject"});
             d->conditionRow(1)->setPropertyField(PropVG::objectTypeName);
             d->conditionRow(1)->setClassList({"Formula"});
         },
         {"Caller", "Box", "Deep", "Inner", "Formula"}},
        {"",
         [](FindDlg* d) {
             d->conditionRow(1)->setPropertyField("Formula");
             d->conditionRow(1)->valueField()->str("half");
         },
         {"Caller"}},
        {"result",
         [](FindDlg* d) {
             d->conditionRow(1)->setPropertyField("Formula");
             d->conditionRow(1)->valueField()->str("half");
             d->conditionRow(2)->setPropertyField("Formula");
             d->conditionRow(2)->valueField()->str("2)");
         },
         {"Caller"}},
        {"",
         [](FindDlg* d) {
             d->conditionRow(1)->setPropertyField("Formula");
             d->conditionRow(1)->valueField()->str("nowhere");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        findFromDialog(c.text, [&](FindDlg* d) {
            // Rows set by the case before would still apply, so each starts from no conditions;
            // row 0 then stands on object type with all types allowed.
            d->clearAdvancedOptions();
            EXPECT_FALSE(d->advancedSet());
            EXPECT_EQ(d->conditionRow(0)->propertyName(), PropVG::objectTypeName);
            EXPECT_STREQ(d->conditionRow(0)->typesLabel(), PropVG::allTypesLabel);
            c.conditions(d);
        });
        EXPECT_EQ(column(1), c.titles);
        EXPECT_TRUE(results()->advancedShown());
    }
    FindDlg* dialog = frame->findDlg();
    // Several types show as the first one followed by dots, a single type by its name alone.
    dialog->conditionRow(0)->setClassList({"Formula", "UserObject"});
    EXPECT_STREQ(dialog->conditionRow(0)->typesLabel(), "  Formula ...  ");
    dialog->conditionRow(0)->setClassList({"UserObject"});
    EXPECT_STREQ(dialog->conditionRow(0)->typesLabel(), "  UserObject  ");
    dialog->clearAdvancedOptions();
    findFromDialog("deep");
    EXPECT_FALSE(results()->advancedShown()) << "after Reset";
}

// A condition's value is edited as the search meets the property: a colour by its index,
// a flag as on or off, an enumeration by its labels; a range takes none. The edited value
// restricts the search.
TEST_F(FindTest, EachConditionValueIsEditedAsThePropertysType) {
    // Names the kind of editor a row offers; a null editor, as for a range, reads as "none".
    auto editorOf = [](const View* v) -> std::string {
        if (!v) return "none";
        if (dynamic_cast<const ColorField*>(v)) return "colour";
        if (dynamic_cast<const EnumField*>(v)) return "choice";
        if (dynamic_cast<const GenField*>(v)) return "text";
        return "other";
    };
    struct Case {
        const char* property;
        std::string editor;
        std::string constraint;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"Popup Panel Title Text Color", "colour", std::to_string(Context::defPopupTitleFG()), {}},
        {"Show Popup Panel Title", "choice", "on", {"on", "off"}},
        {"Trig mode", "choice", "Radians", {"Radians", "Degrees", "Gradians"}},
        {"Popup Panel Title Text", "text", "", {}},
        {"Value Range", "none", "", {}},
    };
    PropVG* row = frame->findDlg()->conditionRow(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        row->setPropertyField(c.property);
        EXPECT_EQ(editorOf(row->valueEditor()), c.editor);
        EXPECT_EQ(row->stringForConstraint(), c.constraint);
        // A label counts only when the field reads back as what was just set, so one it does not
        // accept would be missing from the list compared.
        if (auto* choice = dynamic_cast<EnumField*>(row->valueEditor())) {
            std::vector<std::string> labels;
            for (const std::string& label : c.labels)
                if (choice->str(label.c_str())->str() == label) labels.push_back(label);
            EXPECT_EQ(labels, c.labels) << "each label can be chosen";
        }
    }
    // The loop ended on the range, which has no editor, so the row goes back to the colour
    // property first.
    row->setPropertyField(cases[0].property);
    auto* colour = dynamic_cast<ColorField*>(row->valueEditor());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->defaultIndex(), Context::defPopupTitleFG()) << "the kind's default is offered";

    // Box is the only user object; its title shows and its colour is the default.
    const struct {
        const char* property;
        const char* value;
        std::vector<std::string> titles;
    } searches[] = {
        {"Show Popup Panel Title", "on", {"Box"}},
        {"Show Popup Panel Title", "off", {}},
        {"Popup Panel Title Text Color", nullptr, {"Box"}},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(std::string(s.property) + " " + (s.value ? s.value : "default"));
        // Both conditions apply together: row 0 keeps the search to user objects, row 1 tests the
        // property.
        findFromDialog("", [&](FindDlg* d) {
            d->clearAdvancedOptions();
            d->conditionRow(0)->setClassList({"UserObject"});
            d->conditionRow(1)->setPropertyField(s.property);
            if (s.value) dynamic_cast<EnumField*>(d->conditionRow(1)->valueEditor())->str(s.value);
        });
        EXPECT_EQ(column(1), s.titles);
    }
    frame->findDlg()->clearAdvancedOptions();
}

// Every condition's value starts at one place, past the property's button whatever name
// it shows, in a row at least 380 wide, so a colour's name has room up to the Reset
// button beside the rows.
TEST_F(FindTest, ConditionValuesLineUpInRowsOfTheirOwnWidth) {
    answerDialog(
        [&] {
            auto* d = dynamic_cast<FindDlg*>(DispDriver::topModalView());
            ASSERT_NE(d, nullptr);
            const std::vector<RoloDex*> tabs = viewsOf<RoloDex>(d);
            ASSERT_EQ(tabs.size(), 1u);
            tabs[0]->activeOffset(1);
            const char* properties[] = {"Popup Panel Title Background Color", "Show Popup Panel Title",
                                        "Popup Panel Title Text"};
            Button* reset = buttonLabelled(d, " Reset ");
            ASSERT_NE(reset, nullptr);
            // -1 marks that no row has been measured; the first sets the distance and the others
            // must match it. Distances are taken from each row's own left edge, so the test does
            // not depend on where the rows stand.
            int valueAt = -1;
            for (int i = 0; i < 3; ++i) {
                PropVG* row = d->conditionRow(i);
                SCOPED_TRACE(properties[i]);
                row->setPropertyField(properties[i]);
                View* value = row->valueEditor();
                ASSERT_NE(value, nullptr);
                if (valueAt < 0) valueAt = value->outsideLeft() - row->outsideLeft();
                EXPECT_EQ(value->outsideLeft() - row->outsideLeft(), valueAt);
                EXPECT_GE(row->outsideWidth(), 380);
                EXPECT_GE(reset->outsideLeft(), row->outsideRight());
            }
            EXPECT_GE(valueAt, 190) << "past the property's button";
            d->clearAdvancedOptions();
        },
        [&] { frame->findSomething(); });
}

// The property list and the object-type checklist each open where the user left them,
// never smaller than 180 by 100; the first time centred, at least 180 by 150.
TEST_F(FindTest, EachConditionListReopensWhereItWasLeft) {
    PropVG* row = frame->findDlg()->conditionRow(0);
    const std::function<void()> openers[] = {[row] { row->selectProperty(); }, [row] { row->selectClassDlg(); }};
    for (const auto& open : openers) {
        // Each opening reports its place, then is left at the next place given.
        auto leave = [&](PackedPoint origin, PackedPoint extent) {
            // The step below writes both while open runs the dialog, so they are ready once open
            // returns.
            PackedPoint shownAt, shownSize;
            pump.steps.push_back([&, origin, extent] {
                auto* box = dynamic_cast<DlgBox*>(DispDriver::topModalView());
                ASSERT_NE(box, nullptr);
                shownAt = box->origin();
                shownSize = box->extent();
                box->extent(extent);
                box->origin(origin);
                type("\x1b");
            });
            open();
            pump.steps.clear();
            return std::pair{shownAt, shownSize};
        };
        // This call reports where the list opened by itself; the 30, 40 and 260 by 300 it leaves
        // behind come back in the second call.
        const auto [firstAt, firstSize] = leave({30, 40}, {260, 300});
        EXPECT_GE(firstSize.x(), 180);
        EXPECT_GE(firstSize.y(), 150);
        const PackedPoint screen = driver->extent();
        // Halving an odd width rounds down, hence the tolerance of 2.
        EXPECT_NEAR(firstAt.x() + firstSize.x() / 2, screen.x() / 2, 2) << "centred";
        // Left at 90 by 40, the list must come back at 180 by 100 in the third call, while its
        // origin 50, 60 is kept.
        const auto [secondAt, secondSize] = leave({50, 60}, {90, 40});
        EXPECT_EQ(secondAt, PackedPoint(30, 40));
        EXPECT_EQ(secondSize, PackedPoint(260, 300));
        const auto [thirdAt, thirdSize] = leave({50, 60}, {260, 300});
        EXPECT_EQ(thirdAt, PackedPoint(50, 60));
        EXPECT_EQ(thirdSize, PackedPoint(180, 100)) << "never smaller";
        // The tests after this one find the list where it first opened.
        leave(firstAt, firstSize);
    }
}

// The object-type checklist: OK only while a type is ticked; its choice labels the button.
TEST_F(FindTest, TheObjectTypeChecklistNeedsOneTypeTicked) {
    PropVG* row = frame->findDlg()->conditionRow(0);
    pump.steps.push_back([this] {
        auto* box = dynamic_cast<DlgBox*>(DispDriver::topModalView());
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->titleBar()->str(), "Select Object Type(s)");
        click(box->buttonNamed("Clear All")->outsideOrigin() + PackedPoint(5, 5));
    });
    // A step of its own, so the click on Clear All has been handled before OK is looked at.
    pump.steps.push_back([this] {
        auto* box = dynamic_cast<DlgBox*>(DispDriver::topModalView());
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->buttonAt(0)->editEnabled()) << "nothing ticked";
        auto* list = dynamic_cast<ListView*>(box->fieldAt(0));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->modelSize(); ++i)
            if (std::string(list->formattedStrAt(i)) == "Formula" || std::string(list->formattedStrAt(i)) == "Counter")
                list->select(i);
        // Selecting from code is followed by running the change action by hand, and OK is expected
        // to be enabled straight after it.
        list->performChangeAction();
        EXPECT_TRUE(box->buttonAt(0)->editEnabled());
        click(box->buttonAt(0)->outsideOrigin() + PackedPoint(5, 5));
    });
    row->selectClassDlg();
    pump.steps.clear();
    EXPECT_EQ(row->getClassList(), (std::vector<std::string>{"Counter", "Formula"}));
    EXPECT_STREQ(row->typesLabel(), "  Counter ...  ") << "the first in list order";
    EXPECT_TRUE(frame->findDlg()->advancedSet());
}

TEST_F(FindTest, ResultsCountObjectsSortByColumnAndLoseTheRowsOfAnObjectThatGoes) {
    NPortDevice *caller = named("Caller"), *deep = named("Deep"), *inner = named("Inner");
    // A list of its own, filled by hand, so texts and sorting are checked without a search.
    FindResults r;
    EXPECT_EQ(r.statusText(false), "No Matches Found.");
    r.record(caller, "Caller");
    EXPECT_EQ(r.statusText(true), "Search Stopped, 1 Match Found.");
    EXPECT_EQ(r.progressText(), "Searching . . . 1 Match Found.");
    // The object count appears only when it differs from the match count: one match on one object
    // shows matches alone, while a second text of Caller gives 2 Matches (1 Object).
    r.record(caller, "Result");
    EXPECT_EQ(r.statusText(false), "2 Matches (1 Object) Found.");
    r.record(inner, "Inner");
    r.record(deep, "Deep");
    EXPECT_EQ(r.statusText(false), "4 Matches (3 Objects) Found.");
    EXPECT_EQ(r.progressText(), "Searching . . . 4 Matches Found.");

    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& row : r.rows()) out.push_back(row.cells[3]);
        return out;
    };
    r.sortOn(3);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Caller", "Deep", "Inner", "Result"}));
    // A second sort on the same column turns the order round.
    r.sortOn(3);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Result", "Inner", "Deep", "Caller"}));
    // Column 0 holds the contexts; ascending, Box, which holds Deep, comes before Half, which
    // holds Inner, so a descending order carried over from column 3 would put another row first.
    r.sortOn(0);
    EXPECT_EQ(r.rows()[0].cells[0], "Box") << "another column starts ascending";
    // Columns are 0 to 3, so 4 is refused with error 999.
    EXPECT_EQ(raisedCode([&] { r.sortOn(4); }), 999);

    // Caller's two rows: one above the current row, one at it.
    r.sortOn(3);
    ASSERT_EQ(titles(), (std::vector<std::string>{"Caller", "Deep", "Inner", "Result"}));
    // Caller's rows are 0 and 3 and the current row is 2, Inner. Losing row 0 moves Inner up to 1,
    // the answer; losing row 3 below it changes nothing.
    EXPECT_EQ(r.removeObject(caller, 2), 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Deep", "Inner"}));
    // Inner was both the last row and the current one, so the current row falls back to 0, where
    // Deep is left.
    EXPECT_EQ(r.removeObject(inner, 1), 0) << "the last row went";
}

TEST_F(FindTest, AnObjectDeletedFromItsWorkAreaLeavesTheResults) {
    findFromDialog("result");
    ASSERT_EQ(column(1), (std::vector<std::string>{"Caller", "Deep", "Inner", "Formula"}));
    NPortDevice* caller = named("Caller");
    // The results window is not asked to refresh: the row of Caller has to go because of the
    // deletion itself.
    area()->deleteDevice(dynamic_cast<DevCarrier*>(caller->viewIfExists()));
    EXPECT_EQ(column(1), (std::vector<std::string>{"Deep", "Inner", "Formula"}));
    EXPECT_EQ(results()->currentRow(), 0);
}

}  // namespace
}  // namespace qel
