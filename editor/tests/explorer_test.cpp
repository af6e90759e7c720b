#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/explorer.h"
#include "editor/finddlg.h"
#include "editor/findresdlg.h"
#include "editor/tests/workspacetesting.h"
#include "toolkit/dispdriver.h"
#include "model/tests/modeltesting.h"
#include "model/declglobs.h"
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
#include "toolkit/treeview.h"

namespace qel {
namespace {

class ExplorerTest : public WorkspaceFixture {
protected:
    // Each item as "label kind", indented by its depth; a folder without a node shows "-".
    static void outline(TreeNode* n, int depth, std::string& out) {
        for (; n; n = n->next) {
            const ExplorerNode* node = Explorer::nodeOf(n->item);
            out += std::string(std::size_t(depth * 2), ' ') + n->item->text + " " +
                   (node ? std::to_string(node->kind) : "-") + "\n";
            outline(n->firstChild, depth + 1, out);
        }
    }
    // The item of that label, depth first; nil when none.
    static TreeNode* itemNamed(TreeNode* n, const std::string& label) {
        for (; n; n = n->next) {
            if (label == n->item->text) return n;
            if (TreeNode* inside = itemNamed(n->firstChild, label)) return inside;
        }
        return nullptr;
    }
    TreeNode* itemNamed(const std::string& label) {
        TreeNode* root = frame->explorer()->treeView()->getRootItem();
        return root ? itemNamed(root->firstChild, label) : nullptr;
    }
    // The labels of the results window's rows, in its order, and its title.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (const auto& r : frame->findDlg()->findResDlg()->results().rows()) out.push_back(r.cells[1]);
        return out;
    }
    std::string outline() {
        std::string out;
        if (TreeNode* root = frame->explorer()->treeView()->getRootItem()) outline(root->firstChild, 0, out);
        return out;
    }
    // The labels of the folders shown open, depth first.
    static void openFolders(TreeNode* n, std::vector<std::string>& out) {
        for (; n; n = n->next) {
            if (n->firstChild && n->expanded()) out.emplace_back(n->item->text);
            openFolders(n->firstChild, out);
        }
    }
    std::vector<std::string> openFolders() {
        std::vector<std::string> out;
        openFolders(frame->explorer()->treeView()->getRootItem()->firstChild, out);
        return out;
    }
    void select(const char* label) {
        TreeNode* item = itemNamed(label);
        ASSERT_NE(item, nullptr) << label;
        frame->explorer()->treeViewCallbackWithParam(TreeView::click, item->item);
    }
    std::vector<std::string> menuLabels() {
        Owned<MenuView> menu(MenuView::new_());
        menu->receiver(frame->explorer());
        menu->readFromString(frame->explorer()->contextMenuText().c_str());
        std::vector<std::string> labels;
        for (int i = 0; i < menu->size(); ++i)
            if (MenuItem* entry = menu->itemAt(i); entry && entry->str() && *entry->str()) labels.emplace_back(entry->str());
        return labels;
    }
    // An imported library "tools" of user functions, each holding a user object "Inner".
    void importFunctions(std::initializer_list<const char*> names) {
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
    EXPECT_EQ(outline(), "callstack.qel 18\n"
                         "  Main 1\n"
                         "    Box 1\n"
                         "  Local User Functions 3\n"
                         "    Half 2\n");
    TreeNode* box = frame->explorer()->treeView()->getRootItem()->firstChild->firstChild->firstChild;
    auto* context = dynamic_cast<Context*>(Explorer::nodeOf(box->item)->object);
    ASSERT_NE(context, nullptr);
    frame->explorer()->treeViewCallbackWithParam(TreeView::dblClick, box->item);
    ContextCarrier* window = ContextCarrier::forContext(context);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->superView(), nullptr) << "its window opened";

    frame->fileNew();
    EXPECT_EQ(outline(), "Untitled 18\n  Main 1\n") << "the new program's tree";
    frame->toggleProgramExplorer();
    EXPECT_FALSE(frame->programExplorerVisible());
    frame->getProgramFrom(program("callstack.qel").c_str());
    EXPECT_EQ(outline(), "") << "hidden, it keeps nothing";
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
        pump.steps.push_back([this] { type("\x1b"); });
        frame->explorer()->treeViewCallbackWithParam(TreeView::dblClick, item->item);
        pump.steps.clear();
        EXPECT_TRUE(shown);
    }
}

// The answer the confirmation box gives, and what it was asked.
int deleteAnswer = 0;
std::vector<MessageRequest> asked;
bool answerDeletion(const MessageRequest& request, PopupAnswer& answer) {
    asked.push_back(request);
    answer.chosen = deleteAnswer;
    return true;
}

// Delete asks and Shift+Delete does not, by key or from the menu's Cut; the main program
// stays whatever is pressed.
TEST_F(ExplorerTest, DeleteAsksFirstAndShiftDeleteDoesNot) {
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
            currentEvent.keyCode = keyDelete;
            currentEvent.modifiers = std::string(c.how) == "shift+key" ? modifierShift : 0;
            frame->explorer()->treeViewCallbackWithParam(TreeView::keyPressed, item->item);
        }
        ASSERT_EQ(asked.size(), *c.title ? 1u : 0u);
        if (*c.title) {
            EXPECT_EQ(asked[0].place.title, c.title);
            EXPECT_EQ(asked[0].message, std::string("Are you sure you want to delete `") + c.node +
                                            "' ?\n(Press Shift+Del to delete without confirmation)");
            EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Yes", "No"}));
        }
        EXPECT_EQ(itemNamed(c.node) == nullptr, c.gone);
    }
    currentEvent = InputEvent();
    operatorDialogs().messageBox = before;
}

// An imported function goes into the program's own functions as a copy, by the menu (only
// at a debug level above 0 and while no own function has its name) or by Insert (at any
// level); a taken name becomes the next free one.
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
    const Case offers[] = {{"Twice", 0, false}, {"Twice", 1, true}, {"Half", 1, false}};
    for (const Case& c : offers) {
        SCOPED_TRACE(std::string(c.node) + " at level " + std::to_string(c.debugLevel));
        errorState.debugLevel = c.debugLevel;
        select(c.node);
        const auto labels = menuLabels();
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Cop&y to Local Lib"), c.offered ? 1 : 0);
    }
    errorState.debugLevel = level;

    RootContext* root = frame->rootContext();
    Library* tools = root->getLibraryNamed("tools");
    for (const auto& [node, copiedAs] : {std::pair{"Twice", "Twice"}, std::pair{"Half", "Half1"}}) {
        SCOPED_TRACE(node);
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
        ASSERT_EQ(copy->numDevices(), 1);
        EXPECT_STREQ(copy->deviceAt(0)->name(), "Inner");
        EXPECT_NE(itemNamed(copiedAs), nullptr) << "the tree shows the copy";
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
    EXPECT_EQ(Explorer::nameSpaceText(names.get()), "  0:  Name 'Alpha'     Type '" + type + "'     Value 0x0\n\n"
                                                    "  1:  Name 'Beta'     Type '" + type + "'     Value 0x0\n\n");
    names->addChainedNameValueType("Gamma", nullptr, NS_USER_OBJECT);
    const std::string text = Explorer::nameSpaceText(names.get());
    EXPECT_NE(text.find("\n*** Chained NameSpaces ***\n\n  0:  Name 'Gamma'"), std::string::npos) << text;

    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    const signed char level = errorState.debugLevel;
    for (signed char debugLevel : {0, 1}) {
        errorState.debugLevel = debugLevel;
        select("Box");
        const auto labels = menuLabels();
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "&View NameSpace"), debugLevel);
    }
    errorState.debugLevel = level;
    bool shown = false;
    answerDialog(
        [&] {
            auto* box = dynamic_cast<OKBox*>(DispDriver::topModalView());
            ASSERT_NE(box, nullptr);
            shown = true;
            EXPECT_STREQ(box->titleBar()->str(), "Name Space for Main");
        },
        [&] {
            select("Main");
            frame->explorer()->cmViewNameSpace();
        });
    EXPECT_TRUE(shown);
}

// Folders the user opened or folded stay so when the tree is built again after a deletion.
TEST_F(ExplorerTest, TheRebuiltTreeKeepsItsFolders) {
    const auto before = operatorDialogs().messageBox;
    operatorDialogs().messageBox = answerDeletion;
    frame->getProgramFrom(program("calls.qel").c_str());
    frame->toggleProgramExplorer();
    ASSERT_EQ(openFolders(), (std::vector<std::string>{"calls.qel", "Main"}));
    TreeView* tree = frame->explorer()->treeView();
    tree->expandWithCode(itemNamed("Main"), TreeView::collapse);
    tree->expandWithCode(itemNamed("Local User Functions"), TreeView::expandIt);
    tree->expandWithCode(itemNamed("Half"), TreeView::expandIt);
    const std::vector<std::string> opened = openFolders();
    currentEvent.keyCode = keyDelete;
    currentEvent.modifiers = modifierShift;
    frame->explorer()->treeViewCallbackWithParam(TreeView::keyPressed, itemNamed("Quarter")->item);
    currentEvent = InputEvent();
    ASSERT_EQ(itemNamed("Quarter"), nullptr);
    EXPECT_EQ(openFolders(), opened);

    frame->getProgramFrom(program("calls.qel").c_str());
    EXPECT_EQ(openFolders(), (std::vector<std::string>{"calls.qel", "Main"})) << "a program read anew starts afresh";
    operatorDialogs().messageBox = before;
}

}  // namespace
}  // namespace qel
