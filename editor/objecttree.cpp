/*
 * Builds the printouts' object trees in three stages. newObjectTree makes an empty tree with its
 * font and style, addObjectTreeItem and addPropertyItems hang items in it, and fitObjectTree comes
 * last because the extent it sets depends on the items already there. objectTreeName supplies a
 * view's label.
 */
#include "editor/objecttree.h"

#include <algorithm>
#include <cstring>

#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/treeview.h"

namespace qel {

namespace {

constexpr std::size_t longestName = 20;

// False for null text or an object without a class record, so a missing name never counts as a
// class name.
bool isClassName(const Object* o, const char* text) {
    return text && o->class_() && std::strcmp(text, o->class_()->className()) == 0;
}

}  // namespace

TreeNode* addObjectTreeItem(TreeView* tree, TreeNode* parent, const std::string& text) {
    TreeItem item;
    item.mask = TreeItem::maskText | TreeItem::maskState;
    item.text = const_cast<char*>(text.c_str());
    // The mask names the same bit as the state, so expansion is the one state bit this sets.
    item.state = item.stateMask = TreeItem::stateExpanded;
    return tree->insertItemWithParentAfterChild(&item, parent, parent ? TreeView::insertLast : TreeView::insertRoot);
}

void addPropertyItems(TreeView* tree, TreeNode* parent, NPortDevice* device) {
    for (const NPortDevice::PropertyItem& p : device->propertyItems(true)) {
        TreeNode* item = addObjectTreeItem(tree, parent, p.text);
        for (const std::string& line : p.children) addObjectTreeItem(tree, item, line);
    }
}

std::string objectTreeName(const Object* view, const Object* model) {
    const char* own = view->str();
    const char* name = own && *own && !isClassName(view, own) ? own : nullptr;
    if (!name && model && !isClassName(view, model->name())) name = model->name();
    std::string shown = name ? name : "";
    // A name of 20 stays whole; one of 21 keeps 17 and gains three dots, so the result is 20
    // again.
    if (shown.size() > longestName) shown = shown.substr(0, longestName - 3) + "...";
    return shown;
}

TreeView* newObjectTree() {
    TreeView* tree = TreeView::new_();
    // A negative index from the allocation becomes font 0; without a driver or font table the tree
    // keeps the font it was made with.
    if (DispDriver* d = currentDispDriver; d && d->fontTable())
        tree->font(std::max<FontIndex>(d->allocFontByPropertyName("Printout Object Description Text"), 0));
    tree->styleFlags(2);
    return tree;
}

TreeView* fitObjectTree(TreeView* tree) {
    tree->disableVScrollbar();
    tree->disableHScrollbar();
    tree->borderWidth(0);
    tree->setMinimumExtentUsingFont();
    return tree;
}

}  // namespace qel
