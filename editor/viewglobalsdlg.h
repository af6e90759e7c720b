#pragma once

// The "View Variables" dialog: a tree of every variable of the program, the declared
// and undeclared globals first, then the program's and its user objects', then those of
// the local and the imported user functions. A double click on a variable shows its
// value, read-only.

#include "toolkit/dlgbox.h"

namespace qel {

class Context;
class LocUFLib;
class RootContext;
class TreeView;
struct TreeItem;
struct TreeNode;

class ViewGlobalsDlg : public DlgBox {
    QEL_CLASS(ViewGlobalsDlg, DlgBox)
public:
    Object* initialize() override;

    // Shows the dialog modally on the program, sized within the main window.
    static void showFor(RootContext* program);
    // 100 less than the main window each way, at most 400 by 440.
    static PackedPoint sizeWithin(PackedPoint mainWindow);

    ViewGlobalsDlg* fill(RootContext* program);
    // The tree's notifications: a double click on a variable opens its value.
    ViewGlobalsDlg* viewGlobalsCallbackWithParam(int code, TreeItem* item);
    TreeView* tree() const { return tree_; }

private:
    struct ShownVariable;
    // The variable's record, when given, is the item's from now on.
    TreeNode* insert(TreeNode* parent, const char* text, int image, int selectedImage, bool open,
                     ShownVariable* variable);
    TreeNode* folder(TreeNode* parent, const char* text, bool open);
    TreeNode* variable(TreeNode* parent, const char* text, int image, Object* value, bool setYet);
    void showGlobals(TreeNode* parent, int level, int expandTo);
    void showContext(Context* context, TreeNode* parent, int level, int expandTo);
    void showLibrary(LocUFLib* library, TreeNode* parent, int level, int expandTo);

    TreeView* tree_ = nullptr;
    int folderClosed_ = 0, folderOpen_ = 0, global_ = 0, local_ = 0, userFunction_ = 0, userObject_ = 0;
};

}  // namespace qel
