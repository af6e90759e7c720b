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
#include "kinds/operatordialogs.h"
#include "model/context.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/menuitem.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"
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
        TreeNode* item = itemNamed(c.node);
        ASSERT_NE(item, nullptr);
        frame->explorer()->treeViewCallbackWithParam(TreeView::click, item->item);
        Owned<MenuView> menu(MenuView::new_());
        menu->receiver(frame->explorer());
        menu->readFromString(frame->explorer()->contextMenuText().c_str());
        std::vector<std::string> labels;
        for (int i = 0; i < menu->size(); ++i)
            if (MenuItem* entry = menu->itemAt(i); entry && entry->str() && *entry->str()) labels.emplace_back(entry->str());
        EXPECT_EQ(labels, c.labels);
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

}  // namespace
}  // namespace qel
