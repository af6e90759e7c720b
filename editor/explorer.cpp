/*
 * Sets up the tree pane and turns the tree's notifications into a selection that the commands work
 * on. initialize makes this object the tree's dependent under a selector, which the class record
 * maps to treeViewCallbackWithParam. That callback copies the item's node, label and tree position
 * into the selected members, then starts the menu, the double click's action or the key handling,
 * which read those members and not the item. nodeOf leads from a tree item to its node; showObject
 * goes the other way, from an object to its item.
 */
#include "editor/explorer.h"

#include <algorithm>
#include <string>

#include "model/editorlinks.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/treeview.h"
#include "toolkit/viewgroup.h"

namespace qel {

// Methods are found here by selector text: the menu entries name their commands and visibility
// tests by these strings, and the tree's callback arrives the same way. A selector changed here
// must change in those strings too, as the compiler does not compare them.
QEL_DEFINE_CLASS(Explorer, nullptr,
                 QEL_METHOD("treeViewCallback:withParam:", &Explorer::treeViewCallbackWithParam),
                 QEL_METHOD("cmContextNotSecured", &Explorer::cmContextNotSecured),
                 QEL_METHOD("cmOpen", &Explorer::cmOpen), QEL_METHOD("cmFind", &Explorer::cmFind),
                 QEL_METHOD("cmDocument", &Explorer::cmDocument), QEL_METHOD("cmPrint", &Explorer::cmPrint),
                 QEL_METHOD("cmPrintExp", &Explorer::cmPrintExp), QEL_METHOD("cmCalls", &Explorer::cmCalls),
                 QEL_METHOD("cmCallers", &Explorer::cmCallers),
                 QEL_METHOD("cmReferencesToGlobal", &Explorer::cmReferencesToGlobal),
                 QEL_METHOD("cmDeleteAllowed", &Explorer::cmDeleteAllowed),
                 QEL_METHOD("cmSetPropertiesAllowed", &Explorer::cmSetPropertiesAllowed),
                 QEL_METHOD("genCallBoxAllowed", &Explorer::genCallBoxAllowed), QEL_METHOD("cmDelete", &Explorer::cmDelete),
                 QEL_METHOD("cmDescription", &Explorer::cmDescription), QEL_METHOD("cmProperties", &Explorer::cmProperties),
                 QEL_METHOD("genCallBox", &Explorer::genCallBox), QEL_METHOD("genFormulaCallBox", &Explorer::genFormulaCallBox),
                 QEL_METHOD("genIfThenElseBox", &Explorer::genIfThenElseBox),
                 QEL_METHOD("genShowPanel", &Explorer::genShowPanel), QEL_METHOD("genHidePanel", &Explorer::genHidePanel),
                 QEL_METHOD("cmViewUndeclaredGlobal", &Explorer::cmViewUndeclaredGlobal),
                 QEL_METHOD("cmViewDeclaredGlobal", &Explorer::cmViewDeclaredGlobal),
                 QEL_METHOD("cmViewLibraryGlobal", &Explorer::cmViewLibraryGlobal),
                 QEL_METHOD("cmViewLocalVariable", &Explorer::cmViewLocalVariable),
                 QEL_METHOD("cmReferencesToLibraryGlobal", &Explorer::cmReferencesToLibraryGlobal),
                 QEL_METHOD("cmReferencesToLocalVariable", &Explorer::cmReferencesToLocalVariable),
                 QEL_METHOD("cmCopyAllowed", &Explorer::cmCopyAllowed),
                 QEL_METHOD("cmCopyExtUFToLocalUFLib", &Explorer::cmCopyExtUFToLocalUFLib),
                 QEL_METHOD("cmViewNameSpace", &Explorer::cmViewNameSpace),
                 QEL_METHOD("programRenamed", &Explorer::programRenamed),
                 QEL_METHOD("localUserFunctionAdded:", &Explorer::localUserFunctionAdded),
                 QEL_METHOD("userFunctionRemoved:", &Explorer::userFunctionRemoved),
                 QEL_METHOD("userObjectAdded:toParentContext:", &Explorer::userObjectAdded),
                 QEL_METHOD("userObjectRemoved:", &Explorer::userObjectRemoved),
                 QEL_METHOD("contextDeleted:", &Explorer::contextDeleted),
                 QEL_METHOD("contextRenamed:", &Explorer::contextRenamed),
                 QEL_METHOD("libraryAdded:ofType:", &Explorer::libraryAdded),
                 QEL_METHOD("libraryDeleted:", &Explorer::libraryDeleted),
                 QEL_METHOD("libraryRenamed:", &Explorer::libraryRenamed),
                 QEL_METHOD("globalAdded:ofType:", &Explorer::globalAdded),
                 QEL_METHOD("globalDeleted:ofType:", &Explorer::globalDeleted),
                 QEL_METHOD("allUndeclaredGlobalsDeleted", &Explorer::allUndeclaredGlobalsDeleted),
                 QEL_METHOD("libraryGlobalAdded:toLib:", &Explorer::libraryGlobalAdded),
                 QEL_METHOD("libraryGlobalDeleted:fromLib:", &Explorer::libraryGlobalDeleted),
                 QEL_METHOD("localVariableAdded:toContext:", &Explorer::localVariableAdded),
                 QEL_METHOD("localVariableDeleted:fromContext:", &Explorer::localVariableDeleted));

namespace {

// Shared by all Explorer objects; -1 stands for not looked up yet.
ColorIndex dialogBox = -1, dialogBoxText = -1;

}  // namespace

Object* Explorer::initialize() {
    super::initialize();
    // The lookup needs a display driver with a colour table. Without one both stay -1, and the
    // next Explorer made tries again.
    if (dialogBox == -1 && currentDispDriver && currentDispDriver->colorTable()) {
        dialogBox = currentDispDriver->allocColorByName("Dialog Box");
        dialogBoxText = currentDispDriver->allocColorByName("Dialog Box Text");
    }
    makeVertical();
    edge(false);
    tree_ = TreeView::new_();
    tree_->styleFlags(TreeView::hasButtons | TreeView::hasLines);
    tree_->doubleClickExpands(false);
    tree_->tipsEnabled(true);
    // The selector must match its entry in the class record, and the method behind it takes the
    // code and the item in this order.
    tree_->dependentMessage(this, "treeViewCallback:withParam:");
    addPictures();
    tree_->attachTo(this);
    // Colours still at -1 become index 0 here, so no negative index reaches the view.
    backgroundColorIndex(std::max<ColorIndex>(dialogBox, 0));
    foregroundColorIndex(std::max<ColorIndex>(dialogBoxText, 0));
    redrawOnResize(false);
    return this;
}

// The program model tells it nothing more: its items could outlive their objects.
Object* Explorer::free() {
    // The link is withdrawn only if it still points here; another explorer may hold it.
    if (editorLinks().explorer == this) editorLinks().explorer = nullptr;
    // Clearing comes before the base class frees the group, while the tree and its items can still
    // be worked on.
    clear();
    return super::free();
}

Object* Explorer::copy() const { raiseInternal("copy Explorer not needed"); }

// A null item and an item without data both give null, so callers have one result to test.
const ExplorerNode* Explorer::nodeOf(const TreeItem* item) {
    return item && item->data ? reinterpret_cast<const ExplorerNode*>(item->data) : nullptr;
}

namespace {

// Searches depth first: an item is compared before its children, and those before its next
// sibling. Items without a node are passed over, but their children are still searched.
TreeNode* nodeShowing(const TreeView* tree, TreeNode* n, const NPortDevice* object) {
    for (; n; n = tree->getNextSiblingItem(n)) {
        if (const ExplorerNode* node = Explorer::nodeOf(n->item); node && node->object == object) return n;
        if (TreeNode* inner = nodeShowing(tree, tree->getChildItem(n), object)) return inner;
    }
    return nullptr;
}

}  // namespace

bool Explorer::showObject(const NPortDevice* object) {
    // A null object is turned away first: variables and fixed folders carry a null object, so a
    // search for null would stop at the first of them.
    TreeNode* n = object ? nodeShowing(tree_, tree_->getChildItem(tree_->getRootItem()), object) : nullptr;
    if (!n) return false;
    tree_->ensureVisible(n);
    tree_->selectItem(n);
    return true;
}

Explorer* Explorer::treeViewCallbackWithParam(int code, TreeItem* item) {
    const ExplorerNode* node = nodeOf(item);
    // An item without a node leaves the former selection as it was.
    if (!node) return this;
    // The node is copied by value, before the code is looked at, so a right click on an unselected
    // item already shows the menu of that item. Codes other than the three below just select.
    selected_ = *node;
    selectedLabel_ = item->text ? item->text : "";
    selectedItem_ = item->node;
    if (code == TreeView::rightClick) return performTreeItemContextMenu();
    if (code == TreeView::dblClick) openSelected();
    if (code == TreeView::keyPressed) keyPressedOnSelected();
    return this;
}

}  // namespace qel
