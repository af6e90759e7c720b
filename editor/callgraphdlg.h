#pragma once

// The "Call Graph" window: a tree of the program's contexts with the objects that call
// functions, then the local user functions sorted by name; every item is open. A double
// click on an item brings its object into view.

#include "editor/toolwindow.h"

namespace qel {

class Context;
class RootContext;
class TreeView;
struct TreeItem;
struct TreeNode;

class CallGraphDlg : public ToolWindow {
    QEL_CLASS(CallGraphDlg, ToolWindow)
public:
    Object* initialize() override;

    // Fills the tree from the open program.
    ToolWindow* refresh() override;
    // The tree's notifications; a double click shows the item's object.
    CallGraphDlg* callGraphCallbackWithParam(int code, TreeItem* item);

    TreeView* tree() const { return tree_; }
    // What one context adds under parent: its item, open while level < expandTo, then
    // the objects in it that call functions and, one level deeper, its user objects.
    static TreeNode* showCallGraphOnTree(Context* context, TreeView* tree, TreeNode* parent, int level, int expandTo);
    static void fillTree(RootContext* program, TreeView* tree);

protected:
    Place& place() override;
    PackedPoint minimumSize() const override { return {200, 100}; }
    PackedPoint firstSize() const override;

private:
    TreeView* tree_ = nullptr;
};

}  // namespace qel
