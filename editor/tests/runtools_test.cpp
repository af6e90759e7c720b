/*
 * Tests the tools that show the state of a program: call stack, profiler, watch window, call graph
 * and internals menu. The fixture opens one saved program and keeps pointers to its parts, against
 * which the tests compare what the tools list. Where a tool has a plain list or table behind its
 * window, that is tested on its own before the window opened by the main frame. Run state, debug
 * level, declared globals and global symbols outlive a single test, so what a test sets there is
 * put back by the fixture or by the test itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/callgraphdlg.h"
#include "editor/callstackdlg.h"
#include "editor/callstackrows.h"
#include "editor/contextcarrier.h"
#include "editor/contview.h"
#include "editor/devcarrier.h"
#include "editor/genfield.h"
#include "editor/internalsmenu.h"
#include "editor/columntable.h"
#include "editor/objectinview.h"
#include "editor/profilerdlg.h"
#include "editor/profileroptions.h"
#include "editor/profiletable.h"
#include "editor/runtoollinks.h"
#include "editor/runtoolwindows.h"
#include "editor/tests/workspacetesting.h"
#include "editor/watchdlg.h"
#include "editor/watchlist.h"
#include "model/declglobs.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/profiler.h"
#include "model/runcontrol.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/editview.h"
#include "toolkit/menuitem.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/treeview.h"
#include "toolkit/viewgroup.h"
#include "toolkit/window.h"
#include "values/declsymtab.h"
#include "values/globalwatch.h"
#include "values/hal.h"
#include "values/real.h"
#include "values/record.h"

namespace qel {
namespace {

using L = std::vector<std::string>;

// The code the action raised, 0 when it raised nothing.
template <class F>
int raisedBy(F&& action) {
    // The handler only stores the code. errClear then empties the error state, so that the next
    // action is not judged by the error of this one.
    int code = 0;
    escGuard(action, [&](int c) { code = c; });
    errClear();
    return code;
}

// The call-stack program: main holds "Caller" (which calls Half) and the user object
// "Box" with "Deep" inside; Half holds "Inner" and an unnamed Formula.
class RunToolsTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        // The positions are those of the saved program: function 0 is Half, device 0 Caller and
        // device 1 Box. The casts are not checked, so a change to the program's order has to be
        // followed here.
        frame->open(program("callstack.qel").c_str());
        root = frame->rootContext();
        half = static_cast<UserFunc*>(root->localFunctions()->at(0));
        caller = root->deviceAt(0);
        box = static_cast<Context*>(root->deviceAt(1));
    }
    void TearDown() override {
        // Half drops its caller before the base fixture takes the program down. Run state and
        // debug level are global and would carry over into the next test.
        half->callingDevice(nullptr);
        modelSession().runState = RunState::Stop;
        errorState.debugLevel = 0;
        WorkspaceFixture::TearDown();
    }
    RootContext* root = nullptr;
    UserFunc* half = nullptr;
    NPortDevice* caller = nullptr;
    Context* box = nullptr;
};

TEST_F(RunToolsTest, CallStackListsEachFrameFromTheInnermostOutward) {
    // This link back to the caller is what lets the walk go on from Half to main. Deep needs none,
    // as its user object stands in main itself.
    half->callingDevice(caller);
    NPortDevice* inner = half->deviceAt(0);
    NPortDevice* plain = half->deviceAt(1);
    NPortDevice* deep = box->deviceAt(0);
    struct Case {
        const char* name;
        NPortDevice* start;
        bool error;
        const char* status;
        L lines;
        std::vector<NPortDevice*> frames;
    };
    // Lines and frames go together, innermost first, with main as number 0. From Inner the walk
    // gives Half(A) with Inner, then main() with Caller, the object there that made the call.
    // Started at the function itself, there is no object inside it to name, hence the null first
    // frame and the empty status.
    const Case cases[] = {
        {"in a function", inner, false, "  Next Object:  Inner (Formula)  ", {" 1:  Half(A)", " 0:  main()"},
         {inner, caller}},
        {"name is the kind's", plain, false, "  Next Object:  Formula  ", {" 1:  Half(A)", " 0:  main()"},
         {plain, caller}},
        {"an error in a user object", deep, true, "  Error Object:  Deep (Formula)  ", {" 1:  Box[A]", " 0:  main()"},
         {deep, box}},
        {"at the function itself", half, false, "", {" 1:  Half(A)", " 0:  main()"}, {nullptr, caller}},
        {"in main", caller, false, "  Next Object:  Caller (Formula)  ", {" 0:  main()"}, {caller}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallStackRows rows = callStackRowsFrom(c.start, c.error);
        EXPECT_EQ(rows.status, c.status);
        EXPECT_EQ(rows.statusSet, *c.status != '\0');
        EXPECT_EQ(rows.lines, c.lines);
        EXPECT_EQ(rows.frameObjects, c.frames);
    }
}

TEST_F(RunToolsTest, CallStackTellsWhenThereIsNoStackToShow) {
    struct Case {
        RunState state;
        const char* status;
    };
    // The Pause state alone does not give a stack: this test stops at no object, so the third text
    // appears and the rows stay empty.
    for (const Case& c : {Case{RunState::Stop, " Program is stopped."}, Case{RunState::Run, " Program is running."},
                          Case{RunState::Pause, " Stack Information Unavailable."}}) {
        modelSession().runState = c.state;
        const CallStackRows rows = callStackRowsNow();
        EXPECT_EQ(rows.status, c.status);
        EXPECT_TRUE(rows.lines.empty());
    }
}

// The stack writes a function with parentheses, as in Half(A), and a user object with brackets, as
// in Box[A]. A text that ends in no parenthesis comes back as it was.
TEST_F(RunToolsTest, ParenthesesTurnToBracketsOnlyAtTheEnd) {
    EXPECT_EQ(translateParensToBrackets("Box( )"), "Box[ ]");
    EXPECT_EQ(translateParensToBrackets("plain"), "plain");
}

TEST_F(RunToolsTest, CallStackWindowTogglesAndReopensWhereItWas) {
    EXPECT_TRUE(frame->callStackAllowed());
    frame->toggleCallStack();
    ASSERT_TRUE(frame->callStackVisible());
    CallStackDlg* w = frame->runTools()->callStack;
    EXPECT_STREQ(w->statusText(), " Program is stopped.");
    EXPECT_EQ(w->superView(), driver);
    // Put partly off the left edge and made too small. Reopening must bring x from -40 to 0, keep
    // y at 30 and raise the 100 by 50 extent to at least 150 by 75.
    w->outsideOrigin({-40, 30});
    w->outsideExtent({100, 50});
    frame->toggleCallStack();
    EXPECT_FALSE(frame->callStackVisible());
    // Closing detaches the window but keeps the object, which the next toggle shows again; that is
    // why w can still be used below.
    EXPECT_EQ(w->superView(), nullptr);
    frame->toggleCallStack();
    EXPECT_EQ(w->outsideOrigin(), PackedPoint(0, 30));
    EXPECT_GE(w->outsideExtent().x(), 150) << "never narrower than its least width";
    EXPECT_GE(w->outsideExtent().y(), 75);
    running = true;
    EXPECT_FALSE(frame->callStackAllowed());
}

// A function's window brought into view from under the call stack window moves beside
// it, inside the main window; one already clear of it stays where it is.
TEST_F(RunToolsTest, AWindowBroughtIntoViewMovesOutFromUnderAToolWindow) {
    frame->toggleCallStack();
    CallStackDlg* tool = frame->runTools()->callStack;
    // The first call makes sure that Half has a window, which is then looked up through its
    // carrier.
    ASSERT_TRUE(bringObjectIntoView(half));
    auto* window = dynamic_cast<Window*>(ContextCarrier::forContext(half));
    ASSERT_NE(window, nullptr);
    // Gives the left, top, right and bottom edge, in the order in which the checks below index
    // them.
    const auto box = [](const View* v) {
        const PackedPoint o = v->outsideOrigin(), e = v->outsideExtent();
        return std::vector<int>{o.x(), o.y(), o.x() + e.x(), o.y() + e.y()};
    };
    // The comparisons are strict, so two windows that merely touch do not overlap.
    const auto overlap = [&] {
        const std::vector<int> a = box(window), b = box(tool);
        return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    };
    window->outsideExtent({200, 150});
    // The window is 200 by 150, so a tool window whose corner lies 150 to the right and 40 down
    // covers part of it.
    tool->outsideOrigin(window->outsideOrigin() + PackedPoint(150, 40));
    ASSERT_TRUE(overlap());
    ASSERT_TRUE(bringObjectIntoView(half));
    EXPECT_FALSE(overlap()) << "the window left from under the tool window";
    const std::vector<int> client = box(window->superView()), moved = box(window);
    EXPECT_TRUE(moved[0] >= client[0] && moved[1] >= client[1] && moved[2] <= client[2] && moved[3] <= client[3]);
    EXPECT_EQ(window->outsideExtent(), PackedPoint(200, 150));
    // Repeating the call must change nothing, or the window would wander a little further each
    // time.
    ASSERT_TRUE(bringObjectIntoView(half));
    EXPECT_EQ(box(window), moved) << "clear already: it stays";
}

TEST_F(RunToolsTest, ProfileTableSortsByTheClickedColumn) {
    ProfileTable t;
    // Each row holds name, executions, percentage and seconds. They go in unsorted, as the table
    // has to order them itself.
    t.rows({{"b", 3, 30, 0.3}, {"A", 1, 60, 0.6}, {"c", 2, 10, 0.1}});
    auto names = [&] {
        L out;
        for (const ProfileRow& r : t.rows()) out.push_back(r.name);
        return out;
    };
    EXPECT_EQ(names(), (L{"A", "b", "c"})) << "slowest first before any click";
    struct Click {
        int column;
        L order;
    };
    // The first click on a column sorts names upwards and numbers downwards; clicking the same
    // column again turns the order round. Executions are b 3, c 2 and A 1, so the first click on
    // column 1 gives b, c, A. Although the table starts with the slowest first, the first click on
    // column 2 keeps that order and the second reverses it.
    for (const Click& c : {Click{2, {"A", "b", "c"}}, Click{2, {"c", "b", "A"}}, Click{0, {"A", "b", "c"}},
                           Click{0, {"c", "b", "A"}}, Click{1, {"b", "c", "A"}}}) {
        t.clickOnHeader(c.column);
        EXPECT_EQ(names(), c.order) << "column " << c.column;
    }
    EXPECT_EQ(raisedBy([&] { t.clickOnHeader(4); }), 999) << "the diagnostic columns exist only in debug";
    // The rows were given no context, so 0 matches the three of them. The second call finds none
    // left and returns false.
    EXPECT_TRUE(t.removeContext(0));
    EXPECT_TRUE(t.rows().empty());
    EXPECT_FALSE(t.removeContext(0));
}

TEST_F(RunToolsTest, ProfileTableColumnsFollowTheDebugLevel) {
    ProfileTable t;
    // The value 0x1F is shown as 1F, a text that the other values do not contain, so its absence
    // from the line means that the column is hidden.
    ProfileRow r{"Main", 4, 100, 1.23456, 3, 5, 0x1F, 7};
    t.rows({r});
    EXPECT_EQ(t.numColumns(), 4);
    EXPECT_EQ(t.line(0).find("1F"), std::string::npos);
    errorState.debugLevel = 1;
    // The rows are given again once the level has gone from 0 to 1, and columns 4 to 6 must then
    // have joined the first four.
    t.rows({r});
    EXPECT_EQ(t.numColumns(), 7);
    EXPECT_EQ(t.cell(0, 3), "1.235");
    EXPECT_EQ(t.cell(0, 6), "1F");
    // The digits are applied when a cell is read, so the new count works without giving the rows
    // again: 1.23456 now shows as 1.2 instead of 1.235.
    t.secondsDigits = 1;
    EXPECT_EQ(t.cell(0, 3), "1.2");
}

// A file that cannot be opened gives an empty string, so it shows up as a failed comparison in the
// caller.
std::string fileText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(RunToolsTest, SavedProfileEndsWithTheTotalLine) {
    TempFolder folder;
    const std::string path = folder.path() + "/profile.dat";
    ProfileTable t;
    // The percentages add up to 95 while the Total line below reads 100.0, so that figure is not
    // the sum of the rows. The total time does agree with them: 0.75 + 0.25 = 1.
    t.rows({{"Main", 2, 75, 0.75}, {"F", 1, 20, 0.25}});
    t.save(path.c_str(), true, false);
    EXPECT_EQ(fileText(path),
              "Name                       # Executions   % Time      Time (sec)\n"
              "Main                          \t2    \t75.00     \t0.750     \n"
              "F                             \t1    \t20.00     \t0.250     \n"
              "Total                         \t     \t100.0     \t1         \n");
    // Now appending, and with commas. In this form names and headings are quoted, while numbers
    // are written bare and without padding.
    t.save(path.c_str(), false, true);
    const std::string both = fileText(path);
    EXPECT_NE(both.find("Total"), std::string::npos) << "appended, not replaced";
    EXPECT_NE(both.find("\"Name\",\"# Executions\",\"% Time\",\"Time (sec)\"\n\"Main\",2,75,0.75\n"), std::string::npos);
    // The folder does not exist, and a save that cannot write its file has to raise.
    EXPECT_NE(raisedBy([&] { t.save((folder.path() + "/missing/x.dat").c_str(), true, false); }), 0);
}

TEST_F(RunToolsTest, ProfilerWindowShowsTheProgramsContextsAndSwitchesProfiling) {
    frame->toggleProfiler();
    ASSERT_TRUE(frame->profilerVisible());
    ProfilerDlg* w = frame->runTools()->profiler;
    L rows;
    for (const ProfileRow& r : w->table().rows()) rows.push_back(r.name);
    EXPECT_EQ(rows.size(), 3u) << "main, its user object and the function, though none ran";
    EXPECT_EQ(w->tableView()->numRows(), 3);
    std::vector<Context*> contexts;
    for (int i = 0; i < 3; ++i) contexts.push_back(w->contextOfRow(i));
    // The order of the rows is not part of this check, so both lists are sorted by address before
    // they are compared.
    std::sort(contexts.begin(), contexts.end());
    std::vector<Context*> expected{root, box, half};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contexts, expected) << "each row finds its context again";
    EXPECT_EQ(w->contextOfRow(3), nullptr);
    w->toggleProfiling();
    EXPECT_TRUE(profilerEnabled());
    // While profiling is on, the button names what the next press will do.
    EXPECT_STREQ(w->toggleButton()->label(), " Stop Profiling ");
    // The tool windows go with this call, so w must not be used after it.
    frame->freeRunTools();
    EXPECT_FALSE(profilerEnabled()) << "a new program starts with profiling off";
    EXPECT_FALSE(frame->profilerVisible());
}

// A user object deleted while the window is up loses its row at once; the chosen row
// stays on the row it was (one up when a row above it went).
TEST_F(RunToolsTest, ADeletedUserObjectLeavesTheProfilerAtOnce) {
    frame->toggleProfiler();
    ProfilerDlg* w = frame->runTools()->profiler;
    ASSERT_EQ(w->table().rows().size(), 3u);
    int boxRow = -1;
    // Box's row is found through its context, because the test does not rely on a fixed order of
    // the rows.
    for (int i = 0; i < 3; ++i)
        if (w->contextOfRow(i) == box) boxRow = i;
    ASSERT_GE(boxRow, 0);
    // Picks a row other than Box's. If Box is at 0 or 1, row 2 is chosen and has to become row 1;
    // if Box is at 2, row 1 is chosen and keeps its number.
    const int chosen = boxRow == 2 ? 1 : 2;
    Context* chosenContext = w->contextOfRow(chosen);
    w->tableView()->currentRow(chosen);
    // Deleted as the work area deletes it, with its frame when it has one.
    auto* frameOfBox = dynamic_cast<DevCarrier*>(box->viewIfExists());
    if (frameOfBox && frameOfBox->workArea()) {
        frameOfBox->cut();
    } else {
        // Without a frame on a work area the user object is first taken out of its context and
        // then freed, which are two separate steps.
        root->removeDevice(box);
        box->free();
    }
    // The object is gone, so the fixture's pointer to it is cleared.
    box = nullptr;
    ASSERT_EQ(w->table().rows().size(), 2u);
    EXPECT_EQ(w->tableView()->numRows(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_NE(w->contextOfRow(i), nullptr);
    // Compared by context and not by number, since the number may have gone down by one.
    EXPECT_EQ(w->contextOfRow(w->tableView()->currentRow()), chosenContext);
}

// The options dialog shows the window's settings; what it holds on OK changes the
// digits shown, which contexts are listed and how the table is saved. A digit count
// that is no number keeps the old one.
TEST_F(RunToolsTest, ProfilerOptionsSetDigitsListedContextsAndSaving) {
    frame->toggleProfiler();
    ProfilerDlg* w = frame->runTools()->profiler;
    // The dialog is filled and read here without being shown. What it holds reaches the window by
    // way of chosen and applyOptions.
    Owned<ProfilerOptionsDlg> dialog(ProfilerOptionsDlg::new_());
    dialog->fill(w->options());
    EXPECT_STREQ(dialog->percentField()->str(), "2");
    EXPECT_STREQ(dialog->secondsField()->str(), "3");
    EXPECT_FALSE(dialog->onlyExecutedBox()->isActive());
    EXPECT_STREQ(dialog->fileButton()->label(), "profile.dat");
    EXPECT_TRUE(dialog->overwriteBox()->isActive());
    EXPECT_FALSE(dialog->commaBox()->isActive());
    dialog->percentField()->str("4");
    dialog->secondsField()->str("many");
    dialog->onlyExecutedBox()->setState(true);
    dialog->overwriteBox()->setState(false);
    dialog->commaBox()->setState(true);
    ProfilerOptions chosen = dialog->chosen();
    EXPECT_EQ(chosen.percentDigits, 4);
    EXPECT_EQ(chosen.secondsDigits, 3) << "no number: the count it had";
    w->applyOptions(chosen);
    EXPECT_TRUE(w->table().rows().empty()) << "none of the contexts ran";
    EXPECT_FALSE(w->overwriteOnSave);
    EXPECT_TRUE(w->commaDelimited);
    // With the filter off the three contexts are listed again, which gives cells whose digits can
    // be counted.
    chosen.showOnlyExecuted = false;
    w->applyOptions(chosen);
    ASSERT_EQ(w->table().rows().size(), 3u);
    // Counts the characters after the point: a text such as 0.0000 is 6 long with its point at
    // position 1, and 6 - 1 - 1 = 4.
    const std::string percent = w->table().cell(0, 2);
    EXPECT_EQ(percent.size() - percent.find('.') - 1, 4u) << percent;
}

// The file button asks for the name in a file dialog that starts from the name held;
// the name chosen labels the button, and the program's modified mark stays as it was.
TEST_F(RunToolsTest, TheProfilerFileButtonNamesTheSaveFile) {
    frame->toggleProfiler();
    Owned<ProfilerOptionsDlg> dialog(ProfilerOptionsDlg::new_());
    dialog->fill(frame->runTools()->profiler->options());
    std::string held = "profile.dat";
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        // Both states are tried because a dialog that sets the mark would go unnoticed if it were
        // already set, and one that clears it if it were already clear.
        modelSession().modified = modified;
        const std::string name = config.path() + (modified ? "/second.dat" : "/first.dat");
        // acceptFileDialog gives back the name the file dialog began with. The first pass
        // therefore expects profile.dat, and the second the first.dat chosen before it.
        EXPECT_EQ(acceptFileDialog([&] { dialog->chooseFileName(); }, name), held);
        EXPECT_EQ(dialog->fileButton()->label(), name);
        EXPECT_EQ(modelSession().modified, modified);
        held = name;
    }
    EXPECT_EQ(dialog->chosen().saveFileName, held);
}

TEST_F(RunToolsTest, WatchRowsShowTypeShapeAndValue) {
    // The container already holds 2.5, yet the row below reads Undefined: a declared variable
    // counts as having no value until one is set.
    Container* g = namedReal("gain", 2.5);
    DeclGlobs::declareVariableScope(g, DeclGlobs::globalScope);
    WatchList list;
    EXPECT_TRUE(list.add("gain"));
    EXPECT_TRUE(list.add("nothing"));
    EXPECT_FALSE(list.add(""));
    EXPECT_EQ(list.line(0), "gain:   Undefined") << "declared, not yet given a value";
    EXPECT_EQ(list.line(1), "nothing:   Undefined");
    // Set for the row of gain alone, which is why update later returns true for that name and
    // false for the other.
    list.pauseAfterModify(0, true);
    DeclGlobs::setDeclaredVariableValue("gain", realScalar(4));
    // A name already listed is accepted without a second row, and its row keeps the spelling it
    // was first given.
    EXPECT_TRUE(list.add("GAIN")) << "the same name in another case";
    EXPECT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(list.line(0), "gain:   Real Scalar  =  4");
    EXPECT_TRUE(list.update("Gain")) << "its row asks to pause";
    EXPECT_FALSE(list.update("nothing"));
    // Two rows are there already, so counting from 2 fills the list to exactly maxNames and the
    // next name is refused.
    for (int i = 2; i < WatchList::maxNames; ++i) EXPECT_TRUE(list.add("v" + std::to_string(i)));
    EXPECT_FALSE(list.add("one too many"));
    // Declared variables are global and would still be there for the next test.
    DeclGlobs::reset();
}

TEST_F(RunToolsTest, WatchWindowTakesNamesAndRefusesTypingWhileRunning) {
    frame->showWatchWindow();
    WatchDlg* w = frame->runTools()->watch;
    ASSERT_TRUE(w->isActive());
    // One name comes in through the field and add, the other through addName. They differ only in
    // case, so they have to end up in one row.
    w->nameField()->insertStr("level");
    w->add();
    w->addName("LEVEL");
    ASSERT_EQ(w->rowCount(), 1);
    EXPECT_STREQ(w->rowGroup(0)->title(), "level:   Undefined");
    EXPECT_EQ(w->valueView(0), nullptr) << "no value, no value view";
    EXPECT_STREQ(w->pauseBox(0)->label(), "Pause after modify");
    running = true;
    modelSession().runState = RunState::Run;
    // The run state was set directly, so the window has to be told to look at it.
    w->updateForProgramState();
    EXPECT_FALSE(w->nameField()->editEnabled());
    modelSession().runState = RunState::Stop;
    w->updateForProgramState();
    EXPECT_TRUE(w->nameField()->editEnabled());
    w->clear();
    EXPECT_EQ(w->rowCount(), 0);
    EXPECT_EQ(w->fieldVG()->subViews()->size(), 1) << "only the name field is left";
}

// The text a watch row's value view shows: a cell view's value or elements, a group's
// parts each in braces after its label.
std::string shownValue(View* v) {
    // A cell view ends the recursion. No dimensions means a scalar, printed as the container
    // writes it.
    if (auto* cells = dynamic_cast<ContView*>(v)) {
        const Container* c = cells->container();
        if (c->numDims() == 0) return c->conciseString();
        std::string elements;
        // Elements are read as doubles, so the array must be a Real one, and their fractions are
        // cut off, so the tests use whole numbers.
        for (std::int32_t i = 0; i < c->size(); ++i)
            elements += (i ? " " : "") + std::to_string(int(*static_cast<const double*>(c->scalarValueAtOffset(i))));
        return "[" + elements + "]";
    }
    std::string text;
    // A null view, or one without subviews, gives an empty text.
    for (int i = 0; v && v->subViews() && i < v->subViews()->size(); ++i) {
        auto* part = static_cast<View*>(v->subViews()->at(i));
        if (auto* label = dynamic_cast<StringView*>(part))
            text += label->str();
        else
            text += "{" + shownValue(part) + "}";
    }
    return text;
}

// A row shows a scalar, an array and a record each in a view of its own; a record's
// fields each show their own value, a nested record field by field.
TEST_F(RunToolsTest, WatchRowsShowRecordsFieldByFieldAndArraysWhole) {
    frame->showWatchWindow();
    WatchDlg* w = frame->runTools()->watch;
    Owned<Container> seven(realScalar(7)), one(realScalar(1)), pair(realArray({2, 3}));
    // The record is built from the inside out: the inner one has the field k = 7, and the outer
    // one holds a = 1, b = [2 3] and the inner record as in.
    Container* innerFields[] = {seven.get()};
    const char* innerNames[] = {"k"};
    Owned<Container> inner(Record::buildRecordScalar(1, innerFields, innerNames));
    Container* fields[] = {one.get(), pair.get(), inner.get()};
    const char* names[] = {"a", "b", "in"};
    Owned<Container> rec(Record::buildRecordScalar(3, fields, names));
    Owned<Container> array(realArray({4, 5, 6}));
    Hal::atGlobalSymbolPutValue("r", rec.get());
    Hal::atGlobalSymbolPutValue("arr", array.get());
    w->addName("r");
    w->addName("arr");
    ASSERT_EQ(w->rowCount(), 2);
    EXPECT_EQ(std::string(w->rowGroup(0)->title()), "r:   Record Scalar");
    // Each field is a group of a label and a value view, and both the group and the value get
    // braces: a gives {a:{1}}. The value of in is itself a record view, so its braces hold the
    // group of k, which gives {in:{{k:{7}}}}.
    EXPECT_EQ(shownValue(w->valueView(0)), "{a:{1}}{b:{[2 3]}}{in:{{k:{7}}}}");
    EXPECT_EQ(std::string(w->rowGroup(1)->title()), "arr:   Real Array 1D");
    EXPECT_EQ(shownValue(w->valueView(1)), "[4 5 6]");
    Owned<Container> two(realScalar(2));
    // The same symbol now holds a scalar, so the row has to change its record view for a plain
    // one. The view is therefore asked for again after the refresh.
    Hal::atGlobalSymbolPutValue("r", two.get());
    w->refresh();
    EXPECT_EQ(std::string(w->rowGroup(0)->title()), "r:   Real Scalar");
    EXPECT_EQ(shownValue(w->valueView(0)), "2") << "a record's row takes a plain value";
    // The symbols are global and would otherwise be found by later tests.
    Hal::removeGlobalSymbol("r");
    Hal::removeGlobalSymbol("arr");
}

// Each assignment of a watched variable reaches the window while it is up, an
// undeclared global's and a declared one's, stored whole or in place. Stopped, the row
// shows the value at once; while the run goes on the row waits for the tick unless its
// box asks to pause, when the run is paused with the value shown. A store to another
// variable of the same name is not the watched one's. Closed, the window hears nothing.
TEST_F(RunToolsTest, AnAssignedVariableReachesTheWatchWindowWhileItIsUp) {
    // Static, because pauseProgram is set to a lambda without captures, which cannot reach an
    // ordinary local.
    static int pauses = 0;
    runToolLinks().pauseProgram = [] { ++pauses; };
    // A second container named gain that is never declared. It serves below as the other variable
    // of that name.
    Owned<Container> other(namedReal("gain", 0));
    DeclGlobs::declareVariableScope(namedReal("gain", 0), DeclGlobs::globalScope);
    using Assign = void (*)(double);
    const struct {
        const char* name;
        Assign assign;
    } cases[] = {
        {"level",
         [](double v) {
             Owned<Container> value(realScalar(v));
             Hal::atGlobalSymbolPutValue("level", value.get());
         }},
        {"gain", [](double v) { DeclGlobs::setDeclaredVariableValue("gain", realScalar(v)); }},
        // What compiled code does once it has found the variable: its number written
        // into the value the table holds.
        {"gain",
         [](double v) {
             // The mark comes after the write, so whatever it sets off already finds the new
             // number in place.
             DeclSymTab* table = DeclGlobs::declaredVars();
             const int i = table->offsetOfNameEvenIfNotSet("gain");
             static_cast<Real*>(table->valueAtOffset(i))->realValue(v);
             table->markSetAtOffset(i);
         }},
    };
    for (const auto& c : cases) {
        // The cases share the counter and the tool window, so both are emptied for each; row 0 is
        // then the case's own name.
        pauses = 0;
        frame->showWatchWindow();
        WatchDlg* w = frame->runTools()->watch;
        w->clear();
        w->addName(c.name);
        const auto shown = [&] { return std::string(w->rowGroup(0)->title()) + " = " + shownValue(w->valueView(0)); };
        // Stored while the program is stopped, so 3 has to show without a tick.
        c.assign(3);
        const std::string type = std::string(c.name) + ":   Real Scalar = ";
        EXPECT_EQ(shown(), type + "3") << c.name;
        running = true;
        modelSession().runState = RunState::Run;
        // The row still reads 3 after this store of 5, and the tick below brings it up to date.
        c.assign(5);
        EXPECT_EQ(shown(), type + "3") << c.name << ": shown at the screen's pace";
        w->tick();
        EXPECT_EQ(shown(), type + "5") << c.name;
        // From here a store no longer waits for the tick: 6 appears at once and the pause function
        // runs exactly once.
        w->pauseBox(0)->setState(true);
        c.assign(6);
        EXPECT_EQ(shown(), type + "6") << c.name;
        EXPECT_EQ(pauses, 1) << c.name;
        // Reported under the watched name but with another container. The name alone must not
        // count, so pauses stays at 1.
        globalAssigned(c.name, other.get());
        EXPECT_EQ(pauses, 1) << c.name << ": another variable of that name";
        modelSession().runState = RunState::Stop;
        running = false;
        // The window object outlives its closing, so its row can still be read: 7 is stored while
        // the row stays at 6.
        w->closeTool();
        c.assign(7);
        EXPECT_EQ(shown(), type + "6") << c.name;
        EXPECT_EQ(pauses, 1) << c.name;
    }
    Hal::removeGlobalSymbol("level");
    DeclGlobs::reset();
    // The link is global, so it is emptied again, or later assignments would go on counting here.
    runToolLinks().pauseProgram = nullptr;
}

TEST_F(RunToolsTest, CallGraphTreeHoldsMainThenTheLocalFunctions) {
    Owned<TreeView> tree(TreeView::new_());
    CallGraphDlg::fillTree(root, tree.get());
    TreeNode* top = tree->getChildItem(tree->getRootItem());
    ASSERT_NE(top, nullptr);
    // Main itself counts as 1; then come the devices under it, the local functions and the devices
    // inside those.
    const int total = 1 + root->numChildDevices() + root->numLocUFs() + root->numLocDevices();
    EXPECT_EQ(std::string(top->item->text), "Program Call Graph (" + std::to_string(total) + " devices total)");
    L under;
    for (TreeNode* n = top->firstChild; n; n = n->next) under.emplace_back(n->item->text);
    ASSERT_EQ(under.size(), 2u);
    // Searching backwards from position 0 tests whether the text begins this way and leaves the
    // rest of it open.
    EXPECT_EQ(under[0].rfind("Main: is", 0), 0u) << under[0];
    EXPECT_EQ(under[1], "Local UserFunctions (2 devs in 1 UFs)");
    TreeNode* mainItem = top->firstChild;
    // The item's data is the address of the object it stands for, kept as a number and cast back
    // for the comparison.
    EXPECT_EQ(reinterpret_cast<NPortDevice*>(mainItem->item->data), root);
    ASSERT_NE(mainItem->lastChild, nullptr);
    EXPECT_EQ(std::string(mainItem->lastChild->item->text).rfind("Box: is", 0), 0u) << "user objects nest";
    TreeNode* function = top->lastChild->firstChild;
    ASSERT_NE(function, nullptr);
    EXPECT_NE(std::string(function->item->text).find("(1 call)"), std::string::npos) << function->item->text;
}

// A formula that calls functions lists them under its own item by where they live;
// the functions of an imported library follow the local ones under the library.
TEST_F(RunToolsTest, CallGraphListsAFormulasCalleesAndTheImportedLibraries) {
    // The library holds one function, Twice, with one user object in it, Inner. The numbers in the
    // library's lines below come from these.
    auto* library = ExtUFLib::new_();
    library->name("lib");
    UserFunc* twice = UserFunc::new_();
    twice->name("Twice");
    Context* inner = Context::new_();
    inner->name("Inner");
    twice->addDevice(inner);
    library->add(twice);
    // Added before the tree is filled, since the tree is built from the program as it stands at
    // that call.
    root->addLibrary(library, Library::importedUserFunctions);
    Owned<TreeView> tree(TreeView::new_());
    CallGraphDlg::fillTree(root, tree.get());
    TreeNode* top = tree->getChildItem(tree->getRootItem());
    ASSERT_NE(top, nullptr);
    // Main, the devices under it, the function Half, the 2 devices in Half, the function Twice and
    // the 1 device in Twice. The library itself is not counted.
    const int total = 1 + root->numChildDevices() + 1 + 2 + 1 + 1;
    EXPECT_EQ(std::string(top->item->text), "Program Call Graph (" + std::to_string(total) + " devices total)");
    L under;
    for (TreeNode* n = top->firstChild; n; n = n->next) under.emplace_back(n->item->text);
    ASSERT_EQ(under.size(), 3u);
    EXPECT_EQ(under[2], "External Libraries (1 devs in 1 libs, 1 UFs)");
    TreeNode* lib = top->lastChild->firstChild;
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(std::string(lib->item->text), "lib (1 devices in 1 UFs)");
    ASSERT_NE(lib->firstChild, nullptr);
    EXPECT_EQ(std::string(lib->firstChild->item->text).rfind("Twice: is", 0), 0u) << lib->firstChild->item->text;
    EXPECT_EQ(reinterpret_cast<NPortDevice*>(lib->firstChild->item->data), twice);

    // Caller is the first device of main, so its item comes first, and the functions it calls hang
    // below it.
    TreeNode* calls = top->firstChild->firstChild;
    ASSERT_NE(calls, nullptr);
    const std::string text = calls->item->text;
    EXPECT_EQ(text.rfind("Caller: is", 0), 0u) << text;
    // The ending is nine characters long, with the colon that announces the callees.
    EXPECT_EQ(text.substr(text.size() - 9), ", 1 call:") << text;
    EXPECT_EQ(reinterpret_cast<NPortDevice*>(calls->item->data), caller);
    ASSERT_NE(calls->firstChild, nullptr);
    // First and last child being the same item means there is exactly one callee. Its data leads
    // to the function itself and not to the formula that calls it.
    EXPECT_EQ(calls->firstChild, calls->lastChild);
    EXPECT_EQ(std::string(calls->firstChild->item->text), "Half");
    EXPECT_EQ(reinterpret_cast<NPortDevice*>(calls->firstChild->item->data), half);
}

TEST_F(RunToolsTest, InternalsMenuListsWhatThisBuildCanDo) {
    Owned<InternalsMenu> menu(InternalsMenu::new_());
    L labels;
    // Entries whose text is null are left out of the list.
    for (int i = 0; i < menu->size(); ++i)
        if (const char* s = menu->itemAt(i)->str()) labels.emplace_back(s);
    // The whole list is compared, so the order counts as well. In the Refresh entry the text holds
    // a backslash followed by the letter a, not a control character.
    EXPECT_EQ(labels, (L{"Debug", "Debug Level...", "Show View Hierarchy", "Show Color Table", "Show Font Table",
                         "Show Engine State", "Show Call Graph", "Show All Contexts", "Show Watch Window",
                         "Create All Properties", "Refresh\\aCtrl+Z", "Opaque Move", "Misc", "Quit Absolutely"}));
    // The item refers to its check mark method by the id of its name, so the name written here has
    // to match the menu's.
    EXPECT_EQ(menu->itemAt(0)->checkMarkSelector(), msgSelectorIdForName("debugModeEnabled"));
    msgSend(menu.get(), "toggleDebugMode");
    // The level goes from the fixture's 0 to 1, and the fixture sets it back.
    EXPECT_EQ(errorState.debugLevel, 1);
    msgSend(menu.get(), "showCallGraph");
    ASSERT_NE(frame->runTools()->callGraph, nullptr);
    EXPECT_TRUE(frame->runTools()->callGraph->isActive());
    // More than 3 items shows that the tree was filled when the window opened and holds more than
    // its headings.
    EXPECT_GT(frame->runTools()->callGraph->tree()->getCount(), 3);
}

}  // namespace
}  // namespace qel
