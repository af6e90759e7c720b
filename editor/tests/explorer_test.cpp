/*
 * Loads small programs into a main frame, shows its program explorer and checks the tree, menus,
 * windows and searches that come of it. Tests act as a user would, by passing an item to the tree
 * callback or by sending the explorer a command by name. Commands work on the selected node, so a
 * click or `select` has to come first. Results are read back mostly through `outline`,
 * `menuLabels` and `listed`, and two derived fixtures add variables and a compiled library. The
 * debug level, the message box hook, the current event and the run state outlive a single step, so
 * tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/explorer.h"
#include "editor/finddlg.h"
#include "editor/findresdlg.h"
#include "editor/tests/explorertesting.h"
#include "toolkit/dispdriver.h"
#include "model/tests/modeltesting.h"
#include "model/declglobs.h"
#include "model/editorlinks.h"
#include "toolkit/dockedframe.h"
#include "editor/termattred.h"
#include "expr/namescope.h"
#include "kinds/operatordialogs.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/modelsession.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/menuitem.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"
#include "toolkit/okbox.h"
#include "runtime/strarray.h"
#include "toolkit/editview.h"
#include "toolkit/stringview.h"
#include "toolkit/treeview.h"
#include "extcall/dlllib.h"
#include "model/contextmessages.h"
#include "runtime/testsupport/raised.h"
#include "values/hal.h"

namespace qel {

// Both are declared outside the unnamed namespace below on purpose: inside it they would be
// different functions with internal linkage, and the calls would not link to the real ones.
const char* testFuncsLibrary();
const char* testFuncsHeader();

namespace {

// Adds to the common explorer fixture the helpers that several tests here share: reading which
// folders are open, catching a value window while it is up, and building an imported library.
class ExplorerTest : public ExplorerFixture {
protected:
    // The labels of the folders shown open, depth first.
    static void openFolders(TreeNode* n, std::vector<std::string>& out) {
        // Walks the siblings and goes down into each one's children, even below a folded item, so
        // a folder left open inside a folded one is still reported. An expanded item without
        // children is not counted as an open folder.
        for (; n; n = n->next) {
            if (n->firstChild && n->expanded()) out.emplace_back(n->item->text);
            openFolders(n->firstChild, out);
        }
    }
    std::vector<std::string> openFolders() {
        std::vector<std::string> out;
        // The walk starts below the root item, which is not itself listed; its first child is the
        // program's item, the top line of `outline`.
        openFolders(frame->explorer()->treeView()->getRootItem()->firstChild, out);
        return out;
    }
    // The item of that label under the item of another, depth first.
    TreeNode* itemUnder(const std::string& above, const std::string& label) {
        TreeNode* outer = itemNamed(above);
        return outer ? itemNamed(outer->firstChild, label) : nullptr;
    }
    // The value window a command shows: its title and whether it shows a value; empty
    // when none came up.
    std::optional<std::pair<std::string, bool>> valueShownBy(const std::function<void()>& command) {
        std::optional<std::pair<std::string, bool>> shown;
        // The first function runs while the command's window is still up, since that is the only
        // time its title and contents can be read. If some other window is on top it returns
        // early, `shown` stays empty and the caller's check on `has_value` fails.
        answerDialog(
            [&] {
                auto* window = dynamic_cast<TermAttrEd*>(DispDriver::topModalView());
                if (!window) return;
                // A window for a variable without a value has no data view, so the second half of
                // the pair tells set from unset.
                shown = {window->titleBar()->str(), window->dataView() != nullptr};
                EXPECT_TRUE(window->nameLocked());
                EXPECT_EQ(window->buttonNamed("Cancel"), nullptr);
            },
            command);
        return shown;
    }
    // An imported library "tools" of user functions, each holding a user object "Inner".
    void importFunctions(std::initializer_list<const char*> names) {
        // Built from the inside out: the user object goes into its function, the function into the
        // library, and the finished library into the root context. An explorer that is already
        // showing therefore gets the library with its contents complete. Nothing is freed here, as
        // each add hands the object on to its new holder.
        auto* library = ExtUFLib::new_();
        library->name("tools");
        for (const char* name : names) {
            UserFunc* f = UserFunc::new_();
            f->name(name);
            Context* inner = Context::new_();
            inner->name("Inner");
            f->addDevice(inner);
            library->add(f);
        }
        frame->rootContext()->addLibrary(library, Library::importedUserFunctions);
    }
};

TEST_F(ExplorerTest, ShowsTheProgramsTreeAndOpensWhatIsDoubleClicked) {
    frame->getProgramFrom(program("callstack.qel").c_str());
    EXPECT_FALSE(frame->programExplorerVisible());
    frame->toggleProgramExplorer();
    ASSERT_TRUE(frame->programExplorerVisible());
    // In an outline each level is indented by two spaces and the number after a label goes with
    // the kind of node: 1 for Main and user objects inside it, 2 for the program's own functions,
    // 3 for their folder.
    EXPECT_EQ(outline(), "callstack.qel 18\n"
                         "  Main 1\n"
                         "    Box 1\n"
                         "  Local User Functions 3\n"
                         "    Half 2\n");
    // Steps down by position: the root item, the program, Main, then Box as Main's first child.
    // This holds only while Main has no variables, because their folder would come first.
    TreeNode* box = frame->explorer()->treeView()->getRootItem()->firstChild->firstChild->firstChild;
    // The tree item only carries a record of its node, and `nodeOf` gets from it to the model
    // object. The cast then makes sure that the node stands for a context, the key by which its
    // window is looked up below.
    auto* context = dynamic_cast<Context*>(Explorer::nodeOf(box->item)->object);
    ASSERT_NE(context, nullptr);
    frame->explorer()->treeViewCallbackWithParam(TreeView::dblClick, box->item);
    ContextCarrier* window = ContextCarrier::forContext(context);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->superView(), nullptr) << "its window opened";

    frame->fileNew();
    EXPECT_EQ(outline(), "Untitled 18\n  Main 1\n") << "the new program's tree";
    frame->toggleProgramExplorer();
    // Hiding destroys the explorer rather than just taking it off the screen. A pointer to it, its
    // tree or an item must not be used after this call; fetch them again once it is shown.
    EXPECT_FALSE(frame->programExplorerVisible());
    EXPECT_EQ(frame->explorer(), nullptr) << "hidden, it is gone";
    EXPECT_EQ(editorLinks().explorer, nullptr) << "and the program's changes are told to nobody";
    // This program is read while no explorer exists, so the tree checked below can only come from
    // the program itself and not from notices of its changes.
    frame->getProgramFrom(program("callstack.qel").c_str());
    frame->toggleProgramExplorer();
    EXPECT_EQ(outline(), "callstack.qel 18\n"
                         "  Main 1\n"
                         "    Box 1\n"
                         "  Local User Functions 3\n"
                         "    Half 2\n")
        << "shown again, built from the program read meanwhile";
}

// The explorer is a pane of the side dock, the tree filling it, as wide as the user drags
// the dock's splitter; hidden, the dock takes no room, and shown again, however often, the
// pane comes back as wide as it was left.
TEST_F(ExplorerTest, ThePaneComesBackAsWideAsItWasLeft) {
    frame->getProgramFrom(program("callstack.qel").c_str());
    DockedFrame* dock = frame->leftDock();
    EXPECT_EQ(dock->outsideWidth(), 0);
    frame->toggleProgramExplorer();
    Explorer* pane = frame->explorer();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->superView(), nullptr);
    // The pane is not a direct child of the dock: one view stands between them, which is why two
    // steps up are needed.
    EXPECT_EQ(pane->superView()->superView(), dock);
    EXPECT_EQ(pane->treeView()->outsideExtent(), pane->extent()) << "the tree fills the pane";
    EXPECT_GT(pane->extent().y(), frame->mdiClientView()->outsideHeight() / 2) << "the pane runs down the side";
    EXPECT_EQ(pane->outsideWidth(), pane->defaultExtent().x()) << "first shown at its default width";
    const int first = dock->outsideWidth();

    // The splitter is the dock's right edge; the release point becomes its last column.
    const PackedPoint grip(dock->outsideLeft() + first - 2, dock->outsideTop() + 100);
    // The grip lies two columns inside the dock's right edge. If the dock were 200 wide, the grip
    // would be at column 198 from its left, the release at 318, and the new width 319, since
    // columns count from 0 and the release column is included.
    const PackedPoint release = grip + PackedPoint(120, 0);
    pressDragRelease(grip, {grip + PackedPoint(60, 0), release});
    const int dragged = dock->outsideWidth();
    EXPECT_EQ(dragged, release.x() - dock->outsideLeft() + 1);
    EXPECT_EQ(frame->mdiClientView()->outsideLeft(), dragged);
    // The extent is kept by value, because the pane it was measured on does not survive the
    // toggles below.
    const PackedPoint left = frame->explorer()->outsideExtent();
    // The dock grows by 119 columns in all, so the pane must have gained more than 100 of them,
    // which shows that the drag widened the pane and not only its surroundings.
    EXPECT_GT(left.x(), pane->defaultExtent().x() + 100);

    // Two rounds are needed to catch a width that drifts: a pane that came back slightly off would
    // pass or fail only by the second time. Each round asks the frame for the explorer again,
    // since `pane` is gone after the first toggle.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        frame->toggleProgramExplorer();
        EXPECT_EQ(dock->outsideWidth(), 0);
        EXPECT_EQ(frame->mdiClientView()->outsideLeft(), 0);
        frame->toggleProgramExplorer();
        ASSERT_NE(frame->explorer(), nullptr);
        EXPECT_EQ(frame->explorer()->outsideExtent(), left);
        EXPECT_EQ(dock->outsideWidth(), dragged);
    }
}

// calls.qel: Main's Caller calls Half; Quarter's Twice Half calls Half twice. Calls lists the user functions called inside the node, Called By the
// objects that call it, each once.
TEST_F(ExplorerTest, CallsAndCalledByListTheCallGraph) {
    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    struct Case {
        const char* node;
        const char* command;
        std::string title;
        std::vector<std::string> rows;
    };
    // Half calls nothing, yet its results window must still come up with its title and no rows.
    // Main's row for Quarter comes from Deep inside Box, so Calls also looks into nested user
    // objects.
    const Case cases[] = {
        {"Half", "cmCallers", "\"Half\" called by:", {"Caller", "Twice Half"}},
        {"Quarter", "cmCalls", "\"Quarter\" calls these UserFunctions:", {"Half"}},
        {"Half", "cmCalls", "\"Half\" calls these UserFunctions:", {}},
        // Box's formula calls Quarter from inside the user object.
        {"Quarter", "cmCallers", "\"Quarter\" called by:", {"Deep"}},
        {"Main", "cmCalls", "\"Main\" calls these UserFunctions:", {"Half", "Quarter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.command);
        TreeNode* item = itemNamed(c.node);
        ASSERT_NE(item, nullptr);
        frame->explorer()->treeViewCallbackWithParam(TreeView::click, item->item);
        EXPECT_EQ(frame->explorer()->selectedLabel(), c.node);
        msgSend(frame->explorer(), c.command);
        FindResDlg* results = frame->findDlg()->findResDlg();
        ASSERT_NE(results, nullptr);
        EXPECT_TRUE(results->isActive());
        EXPECT_STREQ(results->titleBar()->str(), c.title.c_str());
        std::vector<std::string> rows = listed();
        // Only which rows are found matters here, not the order of the search, so they are sorted
        // before comparing.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows);
    }
}

// The menu offers what the node's kind allows; a node that is no user object or
// function opens nothing.
TEST_F(ExplorerTest, EachKindOfNodeHasItsOwnMenu) {
    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    struct Case {
        const char* node;
        std::vector<std::string> labels;
    };
    // The differences between the rows are the point: Main cannot be cut while Box can, only the
    // function offers Generate and Called By, and the folder and the program have no Open.
    const Case cases[] = {
        {"calls.qel", {"Find...", "Print Program...", "Print Program Explorer...", "Document..."}},
        {"Main", {"&Open", "Find...", "Print...", "Document...", "C&alls", "&Description", "&Properties"}},
        {"Box", {"&Open", "Find...", "Print...", "Document...", "C&alls", "&Cut", "&Description", "&Properties"}},
        {"Half",
         {"&Open", "Find...", "Print...", "Document...", "&Generate", "C&alls", "Called &By", "&Cut", "&Description",
          "&Properties"}},
        {"Local User Functions", {"Find...", "Print...", "Document..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        select(c.node);
        EXPECT_EQ(menuLabels(), c.labels);
    }
}

// A declared global's node offers View, and a double click shows its value read-only;
// one never set says so.
TEST_F(ExplorerTest, AGlobalsNodeShowsItsValue) {
    frame->getProgramFrom(program("calls.qel").c_str());
    // Both globals are declared before the explorer is shown, so the tree is built with them in
    // place. Only the first is given a value, which makes the second the case that was never set.
    DeclGlobs::declareVariableScope(namedReal("level", 0), DeclGlobs::globalScope);
    DeclGlobs::setDeclaredVariableValue("level", realScalar(4));
    DeclGlobs::declareVariableScope(namedReal("unset", 0), DeclGlobs::globalScope);
    frame->toggleProgramExplorer();
    for (const auto& [name, hasValue] : {std::pair{"level", true}, std::pair{"unset", false}}) {
        SCOPED_TRACE(name);
        TreeNode* item = itemNamed(name);
        ASSERT_NE(item, nullptr);
        frame->explorer()->treeViewCallbackWithParam(TreeView::click, item->item);
        EXPECT_NE(frame->explorer()->contextMenuText().find("cmViewDeclaredGlobal"), std::string::npos);
        // The checks inside the step would be skipped without a trace if no value window came up,
        // so this flag is tested afterwards to prove that they ran.
        bool shown = false;
        pump.steps.push_back([&] {
            auto* window = dynamic_cast<TermAttrEd*>(DispDriver::topModalView());
            if (!window) return;
            shown = true;
            EXPECT_TRUE(window->nameLocked());
            EXPECT_EQ(window->dataView() != nullptr, hasValue);
            EXPECT_EQ(window->buttonNamed("Cancel"), nullptr);
            type("\r");
        });
        // A second step in reserve: if Return did not end the window, or another one is on top,
        // Escape closes it and the double click below can return.
        pump.steps.push_back([this] { type("\x1b"); });
        frame->explorer()->treeViewCallbackWithParam(TreeView::dblClick, item->item);
        // A step that was not needed must not remain, or it would answer the window of the next
        // round.
        pump.steps.clear();
        EXPECT_TRUE(shown);
    }
}

// The answer the confirmation box gives, and what it was asked.
int deleteAnswer = 0;
// Every question since the last clear, so a test can check both the wording and that nothing was
// asked at all.
std::vector<MessageRequest> asked;
// Takes the place of the modal confirmation box: it records the request and answers at once with
// `deleteAnswer`, an index into the request's buttons, so 0 is Yes and 1 is No.
bool answerDeletion(const MessageRequest& request, PopupAnswer& answer) {
    asked.push_back(request);
    answer.chosen = deleteAnswer;
    return true;
}

// Delete asks and Shift+Delete does not, by key or from the menu's Cut; the main program
// stays whatever is pressed.
TEST_F(ExplorerTest, DeleteAsksFirstAndShiftDeleteDoesNot) {
    // The hook is shared by the whole program, so the previous one is kept and put back at the end
    // of the test.
    const auto before = operatorDialogs().messageBox;
    operatorDialogs().messageBox = answerDeletion;
    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    struct Case {
        const char* node;
        const char* how;  // "key", "shift+key" or "menu"
        int answer;       // 0 Yes, 1 No
        const char* title;  // of the question; empty when none is asked
        bool gone;
    };
    // The cases run in this order on one program. Half is first refused and must survive, because
    // the next case deletes it for good. For Quarter the answer is No, yet it goes all the same,
    // which shows that Shift skips the question instead of answering it.
    const Case cases[] = {
        {"Half", "key", 1, "Confirm UserFunction Delete", false},
        {"Half", "key", 0, "Confirm UserFunction Delete", true},
        {"Quarter", "shift+key", 1, "", true},
        {"Main", "key", 0, "", false},
        {"Box", "menu", 0, "Confirm UserObject Delete", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.how);
        TreeNode* item = itemNamed(c.node);
        ASSERT_NE(item, nullptr);
        asked.clear();
        deleteAnswer = c.answer;
        if (std::string(c.how) == "menu") {
            frame->explorer()->treeViewCallbackWithParam(TreeView::click, item->item);
            msgSend(frame->explorer(), "cmDelete");
        } else {
            // The callback only says that a key was pressed on the item; which key and which
            // modifiers are read from the current event, so they are set before the call.
            currentEvent.keyCode = keyDelete;
            currentEvent.modifiers = std::string(c.how) == "shift+key" ? modifierShift : 0;
            frame->explorer()->treeViewCallbackWithParam(TreeView::keyPressed, item->item);
        }
        // An assertion and not an expectation, because `asked[0]` below would read past the end if
        // no question had been recorded.
        ASSERT_EQ(asked.size(), *c.title ? 1u : 0u);
        if (*c.title) {
            EXPECT_EQ(asked[0].place.title, c.title);
            EXPECT_EQ(asked[0].message, std::string("Are you sure you want to delete `") + c.node +
                                            "' ?\n(Press Shift+Del to delete without confirmation)");
            EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Yes", "No"}));
        }
        // The label is looked up afresh, since `item` may no longer exist once its node has been
        // deleted.
        EXPECT_EQ(itemNamed(c.node) == nullptr, c.gone);
    }
    currentEvent = InputEvent();
    operatorDialogs().messageBox = before;
}

// An imported function goes into the program's own functions as a copy, by the menu (only
// at a debug level above 0 and while no own function has its name) or by Insert (at any
// level); a taken name becomes the next free one, and the copy's window opens.
TEST_F(ExplorerTest, AnImportedFunctionIsCopiedIntoTheProgramsOwn) {
    frame->getProgramFrom(program("calls.qel").c_str());
    importFunctions({"Twice", "Half"});
    frame->toggleProgramExplorer();
    const signed char level = errorState.debugLevel;
    struct Case {
        const char* node;
        signed char debugLevel;
        bool offered;
    };
    // Twice is free among the program's own functions and so depends on the level alone; Half is
    // taken by a local function and is not offered even at level 1.
    const Case offers[] = {{"Twice", 0, false}, {"Twice", 1, true}, {"Half", 1, false}};
    for (const Case& c : offers) {
        SCOPED_TRACE(std::string(c.node) + " at level " + std::to_string(c.debugLevel));
        errorState.debugLevel = c.debugLevel;
        select(c.node);
        const auto labels = menuLabels();
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Cop&y to Local Lib"), c.offered ? 1 : 0);
    }
    // Put back before the Insert key is tried, so that the copies below do not depend on the
    // raised level.
    errorState.debugLevel = level;

    RootContext* root = frame->rootContext();
    Library* tools = root->getLibraryNamed("tools");
    // Twice keeps its name because it is free. Half is taken, and the next free name for it is
    // Half1.
    for (const auto& [node, copiedAs] : {std::pair{"Twice", "Twice"}, std::pair{"Half", "Half1"}}) {
        SCOPED_TRACE(node);
        // The program has a local Half as well, so the search starts inside the imported folder to
        // get the right one. The folder is found anew in each round because the copy made in the
        // round before has changed the tree.
        TreeNode* imported = itemNamed("Imported User Functions");
        ASSERT_NE(imported, nullptr);
        TreeNode* item = itemNamed(imported->firstChild, node);
        ASSERT_NE(item, nullptr);
        currentEvent.keyCode = keyInsert;
        frame->explorer()->treeViewCallbackWithParam(TreeView::keyPressed, item->item);
        currentEvent = InputEvent();
        auto* copy = dynamic_cast<Context*>(root->localFunctionNamed(copiedAs));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, tools->getFunctionNamed(node)) << "a copy, not the imported one";
        // The user object inside the function must come along, or the copy would be an empty
        // function with the right name.
        ASSERT_EQ(copy->numDevices(), 1);
        EXPECT_STREQ(copy->deviceAt(0)->name(), "Inner");
        EXPECT_NE(itemNamed(copiedAs), nullptr) << "the tree shows the copy";
        EXPECT_TRUE(frame->isInMDIWindowList(ContextCarrier::forContext(copy))) << "the copy opens";
    }
    EXPECT_NE(root->localFunctionNamed("Half"), nullptr) << "the local Half stays";
    EXPECT_EQ(tools->size(), 2) << "the library keeps its functions";
    EXPECT_TRUE(modelSession().modified);
}

// Each entry of a name space, then the chained ones under their heading.
TEST_F(ExplorerTest, TheNameSpaceIsListedEntryByEntry) {
    Owned<NameSpace> names(NameSpace::new_());
    names->addNameValueType("Beta", nullptr, NS_USER_OBJECT);
    names->addNameValueType("Alpha", nullptr, NS_USER_OBJECT);
    const std::string type = nameSpaceTypeName(NS_USER_OBJECT);
    // Beta was added first but Alpha is entry 0, so the listing goes by name and not by order of
    // adding. An entry without a value is printed as 0x0.
    EXPECT_EQ(Explorer::nameSpaceText(names.get()), "  0:  Name 'Alpha'     Type '" + type + "'     Value 0x0\n\n"
                                                    "  1:  Name 'Beta'     Type '" + type + "'     Value 0x0\n\n");
    names->addChainedNameValueType("Gamma", nullptr, NS_USER_OBJECT);
    // The chained entries are numbered from 0 again under their own heading instead of continuing
    // after the 1 of Beta.
    const std::string text = Explorer::nameSpaceText(names.get());
    EXPECT_NE(text.find("\n*** Chained NameSpaces ***\n\n  0:  Name 'Gamma'"), std::string::npos) << text;

    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    const signed char level = errorState.debugLevel;
    // The level doubles as the expected count: at 0 the menu has no such entry and at 1 it has
    // exactly one.
    for (signed char debugLevel : {0, 1}) {
        errorState.debugLevel = debugLevel;
        select("Box");
        const auto labels = menuLabels();
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "&View NameSpace"), debugLevel);
    }
    errorState.debugLevel = level;
    EXPECT_TRUE(okBoxShownBy(
        [&] {
            select("Main");
            frame->explorer()->cmViewNameSpace();
        },
        [](OKBox* box) { EXPECT_STREQ(box->titleBar()->str(), "Name Space for Main"); }));
}

// Folders the user opened or folded stay so when the tree is built again after a deletion.
TEST_F(ExplorerTest, TheRebuiltTreeKeepsItsFolders) {
    const auto before = operatorDialogs().messageBox;
    operatorDialogs().messageBox = answerDeletion;
    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    // The state a new tree starts in: the program and Main are open and everything else is folded.
    // The steps below turn this round, so that a rebuilt tree falling back to its defaults would
    // be noticed.
    ASSERT_EQ(openFolders(), (std::vector<std::string>{"calls.qel", "Main"}));
    TreeView* tree = frame->explorer()->treeView();
    tree->expandWithCode(itemNamed("Main"), TreeView::collapse);
    tree->expandWithCode(itemNamed("Local User Functions"), TreeView::expandIt);
    tree->expandWithCode(itemNamed("Half"), TreeView::expandIt);
    // Main is now folded and the local functions are open. Half has nothing beneath it in the
    // tree, so it does not count as an open folder even though it was expanded.
    const std::vector<std::string> opened = openFolders();
    currentEvent.keyCode = keyDelete;
    currentEvent.modifiers = modifierShift;
    // Shift deletes Quarter without a question. Its folder is one of those the user opened, so the
    // deletion falls within the part whose state must last.
    frame->explorer()->treeViewCallbackWithParam(TreeView::keyPressed, itemNamed("Quarter")->item);
    currentEvent = InputEvent();
    ASSERT_EQ(itemNamed("Quarter"), nullptr);
    EXPECT_EQ(openFolders(), opened);

    // The same file is read again, so its labels match those of the old tree; even so, the folder
    // state must not carry over from one reading to the next.
    frame->getProgramFrom(program("calls.qel").c_str());
    EXPECT_EQ(openFolders(), (std::vector<std::string>{"calls.qel", "Main"})) << "a program read anew starts afresh";
    operatorDialogs().messageBox = before;
}

// Each change of the program is made to its own items: the folder the user opened stays
// open and the selected item stays the same item through all of them.
TEST_F(ExplorerTest, TheTreeFollowsEachChangeItemByItem) {
    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    RootContext* root = frame->rootContext();
    TreeView* tree = frame->explorer()->treeView();
    tree->expandWithCode(itemNamed("Local User Functions"), TreeView::expandIt);
    // Kept for the whole test and compared by address after every step. A tree built anew would
    // hold a different node for Half and fail even if its outline were right.
    TreeNode* half = itemNamed("Half");
    tree->selectItem(half);
    // Declared outside the steps because three of them share it: one creates the object, one
    // renames it and one frees it.
    Context* zed = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string outline;
    };
    // The steps build on each other, so each outline is the whole tree after all changes so far,
    // and a step cannot be moved or dropped without adjusting those after it. Items stand in order
    // of name within their folder: renaming Zed to Able moves it ahead of Box, and Core moves with
    // it.
    const Step steps[] = {
        {"a user object holding another added to Main",
         [&] {
             // Core is put into Zed before Zed goes into Main, so a single addition has to bring
             // up two levels of items.
             zed = Context::new_();
             zed->name("Zed");
             Context* core = Context::new_();
             core->name("Core");
             zed->addDevice(core);
             root->addDevice(zed);
         },
         "calls.qel 18\n  Main 1\n    Box 1\n    Zed 1\n      Core 1\n"
         "  Local User Functions 3\n    Half 2\n    Quarter 2\n"},
        {"renamed, it moves with what it holds", [&] { zed->name("Able"); },
         "calls.qel 18\n  Main 1\n    Able 1\n      Core 1\n    Box 1\n"
         "  Local User Functions 3\n    Half 2\n    Quarter 2\n"},
        {"a variable declared in Main",
         [&] { root->declareVariableScope(namedReal("rate", 0), ContextMessages::contextScope); },
         "calls.qel 18\n  Main 1\n    Local Variables 17\n      rate 16\n    Able 1\n      Core 1\n    Box 1\n"
         "  Local User Functions 3\n    Half 2\n    Quarter 2\n"},
        {"a variable of the local library",
         [&] { root->localFunctions()->declareVariableScope(namedReal("gain", 0), LocUFLib::libraryScope); },
         "calls.qel 18\n  Main 1\n    Local Variables 17\n      rate 16\n    Able 1\n      Core 1\n    Box 1\n"
         "  Local User Functions 3\n    Library Globals 15\n      gain 13\n    Half 2\n    Quarter 2\n"},
        {"a function whose name sorts first",
         [&] {
             // Aardvark comes before Half by name but still after Library Globals, as a folder of
             // variables stays ahead of the functions whatever their names.
             UserFunc* f = UserFunc::new_();
             f->name("Aardvark");
             root->addLocalUFCheckForDups(f, true);
         },
         "calls.qel 18\n  Main 1\n    Local Variables 17\n      rate 16\n    Able 1\n      Core 1\n    Box 1\n"
         "  Local User Functions 3\n    Library Globals 15\n      gain 13\n    Aardvark 2\n    Half 2\n    Quarter 2\n"},
        {"the user object freed", [&] { zed->free(); },
         "calls.qel 18\n  Main 1\n    Local Variables 17\n      rate 16\n    Box 1\n"
         "  Local User Functions 3\n    Library Globals 15\n      gain 13\n    Aardvark 2\n    Half 2\n    Quarter 2\n"},
        {"a library imported", [&] { importFunctions({"Tool"}); },
         "calls.qel 18\n  Main 1\n    Local Variables 17\n      rate 16\n    Box 1\n"
         "  Local User Functions 3\n    Library Globals 15\n      gain 13\n    Aardvark 2\n    Half 2\n    Quarter 2\n"
         "  Imported User Functions 6\n    tools 5\n      Tool 4\n        Inner 1\n"},
        {"a global declared", [&] { DeclGlobs::declareVariableScope(namedReal("level", 0), DeclGlobs::globalScope); },
         "calls.qel 18\n  Main 1\n    Local Variables 17\n      rate 16\n    Box 1\n"
         "  Local User Functions 3\n    Library Globals 15\n      gain 13\n    Aardvark 2\n    Half 2\n    Quarter 2\n"
         "  Imported User Functions 6\n    tools 5\n      Tool 4\n        Inner 1\n  Globals -\n    level 12\n"},
        {"the last imported library and the global gone, their folders go",
         [&] {
             // The library and the global are each the only entry under their heading, so both
             // headings must disappear as well. The next step imports again to show that a heading
             // can return to its place.
             root->deleteLibraryNamed("tools");
             DeclGlobs::removeDeclaredVariableScope("level", DeclGlobs::globalScope);
         },
         "calls.qel 18\n  Main 1\n    Local Variables 17\n      rate 16\n    Box 1\n"
         "  Local User Functions 3\n    Library Globals 15\n      gain 13\n    Aardvark 2\n    Half 2\n    Quarter 2\n"},
        {"imported again, after the local folder", [&] { importFunctions({"Tool"}); },
         "calls.qel 18\n  Main 1\n    Local Variables 17\n      rate 16\n    Box 1\n"
         "  Local User Functions 3\n    Library Globals 15\n      gain 13\n    Aardvark 2\n    Half 2\n    Quarter 2\n"
         "  Imported User Functions 6\n    tools 5\n      Tool 4\n        Inner 1\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(outline(), step.outline);
        // The folder is found by label while the selection is compared by address; together they
        // show that neither the folder's state nor the selected item was lost.
        EXPECT_TRUE(itemNamed("Local User Functions")->expanded()) << "the user's folder stays open";
        EXPECT_EQ(tree->getSelectedItem(), half) << "the same item stays selected";
    }
}

// A hidden compiled function is listed only at a debug level above 0, in a picture of
// its own.
TEST_F(ExplorerTest, AHiddenCompiledFunctionShowsOnlyAboveDebugLevelZero) {
    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    auto* library = static_cast<DLLLib*>(DLLLib::new_());
    library->name("tf");
    library->importFromFile(testFuncsLibrary(), program("hiddenfuncs.h").c_str());
    frame->rootContext()->addLibrary(library, Library::compiledFunctions);
    // The part of the outline that both checks share; what follows it is the list of functions,
    // which differs with the debug level.
    const std::string functions = "  Compiled Functions -\n    tf 10\n";
    EXPECT_NE(outline().find(functions + "      twice 9\n"), std::string::npos) << outline();
    EXPECT_EQ(itemNamed("addLongs"), nullptr);
    EXPECT_EQ(itemNamed("twice")->item->image, Explorer::compiledPicture);

    // The list of functions is settled when the tree is built, so the explorer is hidden and shown
    // again while the level is 1. After that the level can drop to 0 and the hidden function is
    // still listed.
    errorState.debugLevel = 1;
    frame->toggleProgramExplorer();
    frame->toggleProgramExplorer();
    errorState.debugLevel = 0;
    EXPECT_NE(outline().find(functions + "      addLongs 9\n      twice 9\n"), std::string::npos) << outline();
    ASSERT_NE(itemNamed("addLongs"), nullptr);
    // The outline prints 9 for both functions, so it cannot tell a hidden one from the other; the
    // picture has to be checked on the item itself.
    EXPECT_EQ(itemNamed("addLongs")->item->image, Explorer::hiddenCompiledPicture);
    EXPECT_EQ(itemNamed("twice")->item->image, Explorer::compiledPicture);
}

// varrefs.qel: Main's Top, Box's InBox, Box's Deeper's Deepest and the local function
// Scaled's InScaled each use "rate"; the program imports its own file's functions too. A variable of that name is declared in Main
// (set), in Box (not set), in the local library (set) and in an imported copy of the
// program's functions (not set); an undeclared global "loose" is set.
class ExplorerVariablesTest : public ExplorerTest {
protected:
    // Variables are set in some places and left unset in others under the same name, so that a
    // lookup in the wrong owner gives a visibly different answer. The explorer is shown last and
    // builds its tree from the finished program.
    void SetUp() override {
        ExplorerTest::SetUp();
        frame->getProgramFrom(program("varrefs.qel").c_str());
        RootContext* root = frame->rootContext();
        root->declareVariableScope(namedReal("rate", 0), ContextMessages::contextScope);
        root->setDeclaredVariableValue("rate", realScalar(5));
        // Box is the second device of Main. Its variable is declared but given no value, unlike
        // the one in Main with the same name.
        dynamic_cast<Context*>(root->deviceAt(1))->declareVariableScope(namedReal("rate", 0), ContextMessages::contextScope);
        // The imported copy brings a Scaled of its own.
        root->localFunctionNamed("Scaled")->name("Scaler");
        // The local library's variable is set to 7 while the imported library below declares the
        // same name without a value.
        LocUFLib* local = root->localFunctions();
        local->declareVariableScope(namedReal("gain", 0), LocUFLib::libraryScope);
        local->setDeclaredVariableValue("gain", realScalar(7));
        auto* imported = ExtUFLib::new_();
        // Importing the program's own file means that its functions exist twice, once as local
        // ones and once under the library refs.
        imported->importFromFile(program("varrefs.qel").c_str());
        imported->name("refs");
        imported->declareVariableScope(namedReal("gain", 0), LocUFLib::libraryScope);
        root->addLibrary(imported, Library::importedUserFunctions);
        // This one is put straight into the global symbols without a declaration, which is what
        // makes it an undeclared global. The scalar is held by `Owned` here and freed when the
        // setup ends.
        Owned<Container> loose(realScalar(3));
        Hal::atGlobalSymbolPutValue("loose", loose.get());
        frame->toggleProgramExplorer();
    }
    // The first variable in the folder first under the item labelled so.
    TreeNode* variableOf(const char* owner) {
        TreeNode* item = itemNamed(owner);
        // Returns null if the item is missing or has nothing beneath it. It relies on the folder
        // of variables coming first, so for an item without variables it would look inside some
        // other child.
        return item && item->firstChild ? item->firstChild->firstChild : nullptr;
    }
};

// Each variable stands in a folder first under what declares it, the undeclared globals
// beside the declared ones.
TEST_F(ExplorerVariablesTest, EveryVariableHasANodeWhereItIsDeclared) {
    // The numbers separate what the names do not: a library variable is 13 in the local library
    // and 14 in an imported one, and a function is 2 or 4 in the same way.
    EXPECT_EQ(outline(), "varrefs.qel 18\n"
                         "  Main 1\n"
                         "    Local Variables 17\n"
                         "      rate 16\n"
                         "    Box 1\n"
                         "      Local Variables 17\n"
                         "        rate 16\n"
                         "      Deeper 1\n"
                         "  Local User Functions 3\n"
                         "    Library Globals 15\n"
                         "      gain 13\n"
                         "    Scaler 2\n"
                         "  Imported User Functions 6\n"
                         "    refs 5\n"
                         "      Library Globals 15\n"
                         "        gain 14\n"
                         "      Scaled 4\n"
                         "  Globals -\n"
                         "    loose 11\n");
}

// A double click or View shows the value the node's own owner holds: the same name
// is set in Main, not in Box; in the local library, not in the imported one.
TEST_F(ExplorerVariablesTest, ViewShowsTheValueOfTheNodesOwnVariable) {
    struct Case {
        const char* owner;  // the item above the variable's folder; "Globals" for the global
        const char* command;
        bool set;
    };
    const Case cases[] = {
        {"Main", "cmViewLocalVariable", true},
        {"Box", "cmViewLocalVariable", false},
        {"Local User Functions", "cmViewLibraryGlobal", true},
        {"refs", "cmViewLibraryGlobal", false},
        {"Globals", "cmViewUndeclaredGlobal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        // Globals is itself the folder that holds the variables, so `variableOf` would go one
        // level too deep there and the item is found by its own name.
        TreeNode* item = std::string(c.owner) == "Globals" ? itemNamed("loose") : variableOf(c.owner);
        ASSERT_NE(item, nullptr);
        const std::string name = item->item->text;
        // Both ways must lead to the same window, so each owner is tried by double click and by
        // the menu's command.
        for (const bool byMenu : {false, true}) {
            SCOPED_TRACE(byMenu ? "menu" : "double click");
            // The click selects the node, on which both the menu text and the command sent below
            // depend.
            frame->explorer()->treeViewCallbackWithParam(TreeView::click, item->item);
            EXPECT_NE(frame->explorer()->contextMenuText().find(c.command), std::string::npos);
            const auto shown = valueShownBy([&] {
                if (byMenu)
                    msgSend(frame->explorer(), c.command);
                else
                    frame->explorer()->treeViewCallbackWithParam(TreeView::dblClick, item->item);
            });
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(shown->first, name);
            EXPECT_EQ(shown->second, c.set);
        }
    }
}

// An undeclared global that is not there is an error, from the explorer and from the
// main window's viewer alike; the viewer names the global to show.
TEST_F(ExplorerVariablesTest, AGlobalNotThereIsReportedByName) {
    // This is a static function and needs no explorer on show; `raised` catches the error so that
    // its code and text can be compared.
    Raised r = raised([] { Explorer::displayUndeclaredGlobalValue("missing"); });
    EXPECT_EQ(r.code, 603);
    EXPECT_EQ(r.message, "Variable was not found: missing");
    // No viewer has been given to the frame yet, so there is no name to look up, and this ends in
    // the same error 603. It has to be tried before the viewer is set below.
    r = raised([this] { frame->viewAGlobal(); });
    EXPECT_EQ(r.code, 603) << "no viewer names a global";

    StringView* viewer = StringView::new_();
    // The viewer's text is the name of the global to look up, not its value.
    viewer->str("loose");
    frame->globalsViewer(viewer);
    const auto shown = valueShownBy([this] { msgSend(frame, "viewAGlobal"); });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, (std::pair<std::string, bool>{"loose", true}));
}

// References look where the variable lives: a local variable in its own context only,
// a library's in that library's functions (not Main's Top), a global everywhere.
TEST_F(ExplorerVariablesTest, ReferencesSearchOnlyWhereTheVariableIsSeen) {
    struct Case {
        const char* owner;
        const char* command;
        std::vector<std::string> rows;
    };
    // Box gives InBox but not Deepest, which sits in Deeper inside Box, so a local variable is not
    // searched for in nested contexts. InScaled exists in both libraries, yet each library's
    // search finds only its own and lists it once.
    const Case cases[] = {
        {"Box", "cmReferencesToLocalVariable", {"InBox"}},
        {"Main", "cmReferencesToLocalVariable", {"Top"}},
        {"Local User Functions", "cmReferencesToLibraryGlobal", {"InScaled"}},
        {"refs", "cmReferencesToLibraryGlobal", {"InScaled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        TreeNode* item = variableOf(c.owner);
        ASSERT_NE(item, nullptr);
        frame->explorer()->treeViewCallbackWithParam(TreeView::click, item->item);
        EXPECT_NE(frame->explorer()->contextMenuText().find(c.command), std::string::npos);
        msgSend(frame->explorer(), c.command);
        std::vector<std::string> rows = listed();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows);
    }
    frame->explorer()->treeViewCallbackWithParam(TreeView::click, itemNamed("loose")->item);
    // The contrast to the cases above: a search of the whole program starting at the root context,
    // made directly in the find dialog and not by a command of a node.
    frame->findDlg()->findStartingInLevelSearchFor(frame->rootContext(), FindSpec::entireProgram, "rate");
    std::vector<std::string> everywhere = listed();
    std::sort(everywhere.begin(), everywhere.end());
    // InScaled stands here twice, once from the local Scaler and once from the imported Scaled;
    // with Top, InBox and Deepest that makes five rows.
    EXPECT_EQ(everywhere, (std::vector<std::string>{"Deepest", "InBox", "InScaled", "InScaled", "Top"}))
        << "the whole program holds them all";
}

// A compiled function's node offers the calls it can take, its callers and its
// description.
class ExplorerCompiledTest : public ExplorerTest {
protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        frame->getProgramFrom(program("calls.qel").c_str());
        auto* library = static_cast<DLLLib*>(DLLLib::new_());
        library->name("tf");
        library->importFromFile(testFuncsLibrary(), testFuncsHeader());
        frame->rootContext()->addLibrary(library, Library::compiledFunctions);
        frame->toggleProgramExplorer();
        // The selection is the last step, so the tests below can send a command straight away and
        // have it act on this function.
        select("twice");
    }
};

TEST_F(ExplorerCompiledTest, ItsMenuGeneratesCallsOfTheLibrarysFunction) {
    EXPECT_EQ(menuLabels(), (std::vector<std::string>{"&Generate", "Called &By", "&Description"}));
    // `menuLabels` gave only the top level, so a menu is built from the explorer's text to reach
    // the entries beneath Generate, the first item.
    Owned<MenuView> menu(MenuView::new_());
    menu->receiver(frame->explorer());
    menu->readFromString(frame->explorer()->contextMenuText().c_str());
    MenuView* generate = menu->itemAt(0)->subMenu();
    ASSERT_NE(generate, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < generate->size(); ++i) items.emplace_back(generate->itemAt(i)->str());
    EXPECT_EQ(items, (std::vector<std::string>{"&Call", "&Formula Call", "&If/Then/Else Call"}))
        << "a compiled function has no panel";

    EXPECT_EQ(generated("genCallBox"), "Call tf.twice");
    // A new object goes to the end of Main's devices, so the last one is the call just generated.
    // Devices are counted from 0, while the inputs checked below are counted from 1.
    auto* call = dynamic_cast<NPortDevice*>(frame->rootContext()->deviceAt(frame->rootContext()->numDevices() - 1));
    ASSERT_EQ(call->numInputs(), 1);
    EXPECT_STREQ(call->inputAt(1)->name(), "x") << "the call found the function";
    EXPECT_EQ(generated("genFormulaCallBox"), "tf.twice(x)");

    // In both states the permission is refused, and sending the command regardless must place
    // nothing either, so the command checks the state for itself.
    for (const RunState state : {RunState::Run, RunState::Pause}) {
        modelSession().runState = state;
        EXPECT_FALSE(frame->explorer()->genCallBoxAllowed());
        EXPECT_EQ(generated("genCallBox"), "") << "nothing is placed while the program runs or waits";
    }
    // The run state belongs to the session and not to this test, so it has to be back at Stop or
    // nothing could be generated afterwards.
    modelSession().runState = RunState::Stop;
}

TEST_F(ExplorerCompiledTest, CalledByListsTheFormulasThatCallIt) {
    // The program has no call of this function at first, so one is generated to give the search
    // something to find.
    ASSERT_EQ(generated("genFormulaCallBox"), "tf.twice(x)");
    // Generating the formula changed the program, so the function is selected again to make sure
    // that the command below acts on it.
    select("twice");
    msgSend(frame->explorer(), "cmCallers");
    FindResDlg* results = frame->findDlg()->findResDlg();
    ASSERT_NE(results, nullptr);
    EXPECT_STREQ(results->titleBar()->str(), "\"twice\" called by:");
    // The caller appears under its own name, which for a generated formula is the text of the
    // call.
    EXPECT_EQ(listed(), (std::vector<std::string>{"tf.twice(x)"}));
}

// The library frees its functions before it tells of its own end: their items go
// without their objects being looked at.
TEST_F(ExplorerCompiledTest, ADeletedLibraryTakesItsFolderAlong) {
    frame->rootContext()->deleteLibraryNamed("tf");
    EXPECT_EQ(itemNamed("twice"), nullptr);
    EXPECT_EQ(itemNamed("Compiled Functions"), nullptr);
    // The function was selected when its library was deleted. A selection that kept its address
    // would hand a freed object to the next command.
    EXPECT_EQ(frame->explorer()->selectedNode().object, nullptr) << "the selected function is forgotten";
}

// The description is the text the loaded library exports for the function, read-only.
TEST_F(ExplorerCompiledTest, DescriptionShowsWhatTheLibraryExports) {
    // The order matters: nothing here unloads the library again, so the state before loading has
    // to be tried first.
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "not loaded yet");
        // `preRun` is what loads the library here; until then its exported texts cannot be read
        // and the description stays empty.
        if (loaded) frame->rootContext()->librariesOfType(Library::compiledFunctions).front()->preRun();
        EXPECT_TRUE(okBoxShownBy([this] { msgSend(frame->explorer(), "cmDescription"); },
                                 [loaded](OKBox* box) {
                                     EXPECT_STREQ(box->titleBar()->str(),
                                                  "Description of \"twice\" (Compiled Function)");
                                     StrArray* lines = box->textView()->lines();
                                     // Before loading there may be no lines at all or an empty
                                     // list, so both are ruled out before the first line is read;
                                     // either counts as an empty text.
                                     EXPECT_EQ(lines && lines->size() > 0 ? std::string(lines->strAt(0)) : "",
                                               loaded ? "Doubles its argument." : "");
                                     EXPECT_FALSE(box->textView()->canTakeFocus());
                                     EXPECT_EQ(box->buttonNamed("Cancel"), nullptr);
                                 }));
    }
}

}  // namespace
}  // namespace qel
