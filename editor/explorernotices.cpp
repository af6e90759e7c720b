// Explorer: the program's changes as its model tells them, each made to the items it
// touches so that the rest of the tree (open folders, the selection) stays as it was.

#include "editor/explorer.h"
#include "model/context.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "toolkit/treeview.h"

namespace qel {

namespace {

// Carries single changes of the model into the tree without building it anew. A notice finds its
// item through the id that the context or library keeps, or by kind and label under a folder, then
// inserts, relabels or removes it and repaints, directly or through scrollTo. Sorted items are
// renamed by removing them and adding them again, so that they land in their new place. Folders
// appear with their first child and go with their last. Without a program item, or for an object
// that has no item, a notice leaves the tree alone.
std::int32_t libraryVariableKind(const Library* library) {
    return library->libType() == Library::localUserFunctions ? ExplorerNode::localLibraryGlobal
                                                             : ExplorerNode::importedLibraryGlobal;
}

}  // namespace

// Only a shown tree is drawn.
void Explorer::repaintTree() {
    if (superView()) tree_->repaint();
}

// Into sight without taking the selection from the item the user chose.
void Explorer::scrollTo(TreeNode* item) {
    // The adding methods return null when they show nothing, such as for a hidden function, so
    // null is an ordinary input here.
    if (!item) return;
    // Closed ancestors are opened from the nearest one outwards; the walk stops below the tree's
    // root item.
    for (TreeNode* up = item->parent; up && up != tree_->getRootItem(); up = up->parent)
        if (!up->expanded()) tree_->expandWithCode(up, TreeView::expandIt);
    tree_->makeItemVisibleInView(item);
    repaintTree();
}

Explorer* Explorer::programRenamed() {
    if (!programItem_) return this;
    const std::string name = programName();
    TreeItem r;
    // The mask names the text alone, so the open state and the pictures are not part of the
    // change.
    r.mask = TreeItem::maskText;
    r.node = programItem_;
    // The record holds a bare pointer into name, so the string must live until setItem returns.
    r.text = const_cast<char*>(name.c_str());
    tree_->setItem(&r);
    repaintTree();
    return this;
}

Explorer* Explorer::localUserFunctionAdded(NPortDevice* function) {
    if (!programItem_ || !function || !program()) return this;
    // The program's first function brings the folder, and the folder its library.
    if (!localFolder_ || !program()->localFunctions() || program()->localFunctions()->hTreeItem() == 0) {
        // This walks the whole library, so the new function gets its item along with the others.
        // Adding it once more below would show it twice; it is looked up by its id instead.
        addAllLibrariesOfType(ExplorerNode::localFunctions, topFolder(ExplorerNode::localFunctions));
        scrollTo(itemOfContext(dynamic_cast<Context*>(function)));
        return this;
    }
    // A hidden function gives null while the debug level is 0 or less, and scrollTo then does
    // nothing.
    scrollTo(addFunction(function, ExplorerNode::localFunction, localFolder_, function->isHidden()));
    return this;
}

// As when it is freed: the item, and a local folder it leaves empty.
Explorer* Explorer::userFunctionRemoved(NPortDevice* function) { return contextDeleted(function); }

Explorer* Explorer::userObjectAdded(NPortDevice* object, NPortDevice* parent) {
    auto* context = dynamic_cast<Context*>(object);
    TreeNode* parentItem = itemOfContext(dynamic_cast<Context*>(parent));
    if (!context || context->isSecured() || !parentItem) return this;
    // Moved from another context without leaving it first.
    removeItem(itemOfContext(context));
    TreeNode* item = addUserObject(context, parentItem);
    // addUserObject makes the item of one object; the objects inside it need this second walk.
    if (item) addAllUserObjectsOfContext(context, item);
    scrollTo(item);
    return this;
}

Explorer* Explorer::userObjectRemoved(NPortDevice* object) {
    auto* context = dynamic_cast<Context*>(object);
    if (!context || context->isImported()) return this;
    if (TreeNode* item = itemOfContext(context)) {
        // This also clears the object's id and cancels its free notice, so a later contextDeleted
        // for it finds no item.
        removeItem(item);
        repaintTree();
    }
    return this;
}

Explorer* Explorer::contextDeleted(NPortDevice* object) {
    TreeNode* item = itemOfContext(dynamic_cast<Context*>(object));
    if (!item) return this;
    // Read before the removal, because the item's parent can't be asked for once the item is
    // deleted.
    const bool local = item->parent == localFolder_;
    removeItem(item);
    // The folder stays while it has a child of whatever kind, such as the library's variables
    // folder.
    if (local) removeIfEmpty(localFolder_);
    repaintTree();
    return this;
}

Explorer* Explorer::contextRenamed(NPortDevice* object) {
    auto* context = dynamic_cast<Context*>(object);
    TreeNode* item = itemOfContext(context);
    const ExplorerNode* node = item ? nodeOf(item->item) : nullptr;
    if (!node) return this;
    if (item == mainItem_) {
        // The main program keeps its place at the top.
        TreeItem r;
        r.mask = TreeItem::maskText;
        r.node = item;
        r.text = const_cast<char*>(context->name() ? context->name() : "");
        tree_->setItem(&r);
        repaintTree();
        return this;
    }
    // Kind, open state and parent are copied first: the node belongs to the item, and neither may
    // be read after removeItem.
    const std::int32_t kind = node->kind;
    const bool wasOpen = item->expanded();
    TreeNode* parent = item->parent;
    removeItem(item);
    TreeNode* again = nullptr;
    if (kind == ExplorerNode::userObject) {
        again = addUserObject(context, parent);
        if (again) addAllUserObjectsOfContext(context, again);
    } else {
        again = addFunction(context, kind, parent, context->isHidden());
    }
    // Just this item's own open state comes back. The items inside it are built anew and start
    // closed, and a selection on or within it was dropped by forget.
    if (again && wasOpen) tree_->expandWithCode(again, TreeView::expandIt);
    scrollTo(again);
    return this;
}

Explorer* Explorer::libraryAdded(Library* library, std::int32_t libType) {
    const std::int32_t kind = libraryKindOfType(libType);
    if (!programItem_ || !library || !kind) return this;
    if (kind == ExplorerNode::localFunctions) {
        // An id of 0 means that the library has no item yet. The folder is then filled from the
        // program's own local library.
        if (library->hTreeItem() == 0) addAllLibrariesOfType(kind, topFolder(kind));
    } else if (!itemOfLibrary(library)) {
        addLibrary(library, kind, topFolder(kind));
    }
    repaintTree();
    return this;
}

Explorer* Explorer::libraryDeleted(Library* library) {
    TreeNode* item = itemOfLibrary(library);
    if (!item) return this;
    TreeNode* parent = item->parent;
    removeItem(item);
    // A null folder can't match, since the parent is a real item. The local library needs no such
    // step: its item is the folder itself, and forget clears localFolder_.
    for (TreeNode** folder : {&importedFolder_, &remoteFolder_, &compiledFolder_})
        if (*folder == parent) removeIfEmpty(*folder);
    repaintTree();
    return this;
}

Explorer* Explorer::libraryRenamed(Library* library) {
    TreeNode* item = itemOfLibrary(library);
    const ExplorerNode* node = item ? nodeOf(item->item) : nullptr;
    // The local functions' folder keeps its own label.
    if (!node || item == localFolder_) return this;
    const std::int32_t kind = node->kind;
    TreeNode* parent = item->parent;
    removeItem(item);
    // The parent folder was left in place even if empty, so it can take the library back at once.
    // addLibrary reads the new name and lists the functions again.
    scrollTo(addLibrary(library, kind, parent));
    return this;
}

Explorer* Explorer::globalAdded(const char* name, std::int32_t kind) {
    if (!programItem_) return this;
    addGlobal(name, kind);
    repaintTree();
    return this;
}

void Explorer::removeGlobalsIfEmpty() {
    if (!globalsFolder_ || globalsFolder_->firstChild) return;
    // Kept for makeGlobalsFolder, which gives the next Globals folder the same open state.
    globalsExpanded_ = globalsFolder_->expanded();
    removeIfEmpty(globalsFolder_);
}

Explorer* Explorer::globalDeleted(const char* name, std::int32_t kind) {
    if (!globalsFolder_) return this;
    // The kind is matched as well as the name, so a declared variable and an undeclared one of the
    // same name are told apart.
    deleteChildOfKind(globalsFolder_, kind, name);
    removeGlobalsIfEmpty();
    repaintTree();
    return this;
}

Explorer* Explorer::allUndeclaredGlobalsDeleted() {
    // The loop below asks for the first match again after each removal, as a deleted item can't
    // lead to its next sibling.
    if (!globalsFolder_) return this;
    while (TreeNode* undeclared = firstChildOfKind(globalsFolder_, ExplorerNode::undeclaredGlobal)) removeItem(undeclared);
    removeGlobalsIfEmpty();
    repaintTree();
    return this;
}

Explorer* Explorer::libraryGlobalAdded(const char* name, Library* library) {
    TreeNode* item = itemOfLibrary(library);
    if (!item) return this;
    TreeNode* variables = firstChildOfKind(item, ExplorerNode::libraryGlobals);
    // Placed first, ahead of the functions, and closed.
    if (!variables) variables = folder(item, libraryGlobalsLabel, TreeView::insertFirst, ExplorerNode::libraryGlobals, false);
    insert(variables, name, TreeView::insertSorted, libraryVariableKind(library), nullptr);
    repaintTree();
    return this;
}

Explorer* Explorer::libraryGlobalDeleted(const char* name, Library* library) {
    TreeNode* item = itemOfLibrary(library);
    // A null item gives null here, so past the next test the library is known to exist.
    TreeNode* variables = firstChildOfKind(item, ExplorerNode::libraryGlobals);
    if (!variables) return this;
    deleteChildOfKind(variables, libraryVariableKind(library), name);
    removeIfEmpty(variables);
    // The local folder may have been held by its variables alone, and then goes with the last of
    // them.
    if (item == localFolder_) removeIfEmpty(localFolder_);
    repaintTree();
    return this;
}

Explorer* Explorer::localVariableAdded(const char* name, Context* context) {
    TreeNode* item = itemOfContext(context);
    if (!item) return this;
    TreeNode* variables = firstChildOfKind(item, ExplorerNode::localVariables);
    if (!variables) variables = folder(item, localVariablesLabel, TreeView::insertFirst, ExplorerNode::localVariables, false);
    insert(variables, name, TreeView::insertSorted, ExplorerNode::localVariable, nullptr);
    repaintTree();
    return this;
}

Explorer* Explorer::localVariableDeleted(const char* name, Context* context) {
    // An unknown context passes through both lookups as null and ends at the test below.
    TreeNode* variables = firstChildOfKind(itemOfContext(context), ExplorerNode::localVariables);
    if (!variables) return this;
    deleteChildOfKind(variables, ExplorerNode::localVariable, name);
    // This nulls the local pointer only; no member keeps a context's variables folder.
    removeIfEmpty(variables);
    repaintTree();
    return this;
}

}  // namespace qel
