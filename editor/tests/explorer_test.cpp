#include <gtest/gtest.h>

#include <string>

#include "editor/contextcarrier.h"
#include "editor/explorer.h"
#include "editor/tests/workspacetesting.h"
#include "model/context.h"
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

}  // namespace
}  // namespace qel
