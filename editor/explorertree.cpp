// Explorer: the tree's items: the program, its user objects, the function libraries and
// the variables, each in its folder; the ids the program's objects keep of their items.

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "editor/explorer.h"
#include "editor/helddrawing.h"
#include "toolkit/pushedcursor.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "extcall/dllfunc.h"
#include "model/context.h"
#include "model/declglobs.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/statusbar.h"
#include "toolkit/treeview.h"
#include "values/hal.h"

namespace qel {

namespace {

// In the order of Explorer::Picture.
constexpr const char* nodePictureNames[Explorer::pictureCount] = {
    "qeldoc_intBmp", "foldercl_intBmp", "folderop_intBmp", "dllfunc_intBmp", "dllhfunc_intBmp",
    "userfunc_intBmp", "userobj_intBmp", "global_intBmp", "local_intBmp"};

// A library's kind of node, and its functions' kind, by its library type.
struct LibraryKinds {
    std::int16_t libType;
    std::int32_t library, function;
};
// Read both ways: from library type to kind by libraryKindOfType, and from a library's kind to its
// row by kindsOfLibrary. A further library type needs a row here and one in topFolder's table, or
// it gets no folder and its libraries are not shown.
constexpr LibraryKinds libraryKinds[] = {
    {Library::localUserFunctions, ExplorerNode::localFunctions, ExplorerNode::localFunction},
    {Library::importedUserFunctions, ExplorerNode::importedLibrary, ExplorerNode::importedFunction},
    {Library::remoteFunctions, ExplorerNode::remoteLibrary, ExplorerNode::remoteFunction},
    {Library::compiledFunctions, ExplorerNode::compiledLibrary, ExplorerNode::compiledFunction},
};

const LibraryKinds* kindsOfLibrary(std::int32_t libraryKind) {
    for (const LibraryKinds& k : libraryKinds)
        if (k.library == libraryKind) return &k;
    // Null tells addLibrary and addAllLibrariesOfType that the kind is not a library's, and they
    // add nothing.
    return nullptr;
}

}  // namespace

std::int32_t Explorer::libraryKindOfType(std::int32_t libType) {
    for (const LibraryKinds& k : libraryKinds)
        if (k.libType == libType) return k.library;
    // 0 stands for no kind; libraryAdded tests for it and ignores the notice.
    return 0;
}

namespace {

// Kind 0 counts as a folder because folders made without a node are inserted with it. The answer
// decides in insert whether a selected item shows the open folder.
bool isFolderKind(std::int32_t kind) {
    return kind == ExplorerNode::localFunctions || kind == ExplorerNode::importedFunctions ||
           kind == ExplorerNode::libraryGlobals || kind == ExplorerNode::localVariables || kind == 0;
}

// A user object inside a function of an imported library goes only with its library:
// its freeing is not watched.
bool watchedWhenFreed(const Context* object) {
    // The climb starts at the object itself, and the nearest function above it decides. An object
    // in a local function, or in one without a library, is watched; one in an imported function is
    // not; one with no function above it is watched.
    for (const NPortDevice* up = object; up; up = up->context()) {
        const auto* function = dynamic_cast<const UserFunc*>(up);
        if (!function) continue;
        return !function->library() || function->library()->libType() == Library::localUserFunctions;
    }
    return true;
}

// The status bar says the explorer is being built and is reset however the build ends.
struct PreparingStatus {
    PreparingStatus() { StatusBar::displayStr("Preparing Program Explorer..."); }
    ~PreparingStatus() { StatusBar::displayReady(); }
};

}  // namespace

void Explorer::addPictures() {
    // pictures_ keeps the number the tree gives each image, so this must run before the first
    // insert asks pictureOf.
    for (int i = 0; i < pictureCount; ++i) pictures_[i] = std::int16_t(tree_->addImageNamed(nodePictureNames[i]));
}

std::int16_t Explorer::pictureOf(std::int32_t kind, bool hidden) const {
    switch (kind) {
        case ExplorerNode::program: return pictures_[programPicture];
        case ExplorerNode::userObject: return pictures_[userObjectPicture];
        case ExplorerNode::localFunction:
        case ExplorerNode::importedFunction:
        case ExplorerNode::remoteFunction: return pictures_[functionPicture];
        case ExplorerNode::compiledFunction: return pictures_[hidden ? hiddenCompiledPicture : compiledPicture];
        case ExplorerNode::undeclaredGlobal:
        case ExplorerNode::declaredGlobal:
        case ExplorerNode::localLibraryGlobal:
        case ExplorerNode::importedLibraryGlobal: return pictures_[globalPicture];
        case ExplorerNode::localVariable: return pictures_[localPicture];
        // Libraries, folders and kind 0 end here with the closed folder.
        default: return pictures_[folderClosed];
    }
}

// The one place where items are made. The new item carries its kind and the object it stands for,
// unless withNode is false. Such an item can't be found by kind, and the explorer reaches it
// through a member pointer, as with globalsFolder_.
TreeNode* Explorer::insert(TreeNode* parent, const char* label, TreeNode* where, std::int32_t kind, Object* object,
                           bool open, bool withNode, bool hidden) {
    TreeItem r;
    r.mask = TreeItem::maskText | TreeItem::maskState | TreeItem::maskImage | TreeItem::maskSelectedImage;
    r.text = const_cast<char*>(label ? label : "");
    r.stateMask = TreeItem::stateExpanded | TreeItem::stateBold;
    r.state = open ? TreeItem::stateExpanded : 0;
    if (kind == ExplorerNode::program) r.state |= TreeItem::stateBold;
    r.image = pictureOf(kind, hidden);
    // A folder changes to the open picture when selected; other items use one picture for both.
    r.selectedImage = isFolderKind(kind) ? pictures_[folderOpen] : r.image;
    if (withNode) {
        // The mask below hands this block to the tree as owned data, so nothing in the explorer
        // frees it. It is gone with its item, and a pointer to it must not be kept past
        // removeItem.
        auto* node = static_cast<ExplorerNode*>(std::malloc(sizeof(ExplorerNode)));
        *node = {kind, object};
        r.mask |= TreeItem::maskData | TreeItem::maskOwnedData;
        r.data = reinterpret_cast<std::intptr_t>(node);
    }
    return tree_->insertItemWithParentAfterChild(&r, parent, where);
}

TreeNode* Explorer::folder(TreeNode* parent, const char* label, TreeNode* where, std::int32_t kind, bool open,
                           bool withNode) {
    // Without a node the kind is not stored, so 0 is passed, which still gives the folder
    // pictures.
    return insert(parent, label, where, withNode ? kind : 0, nullptr, open, withNode);
}

// The folders under the program item keep one order: each goes after the nearest one
// before it that is there.
TreeNode* Explorer::topFolder(std::int32_t libraryKind) {
    struct Top {
        std::int32_t kind;
        TreeNode* Explorer::*item;
        const char* label;
        bool open, withNode;
    };
    // The row order is the order on screen. Remote and compiled folders carry no node, so the kind
    // passed for them below has no effect.
    static const Top tops[] = {
        {ExplorerNode::localFunctions, &Explorer::localFolder_, "Local User Functions", false, true},
        {ExplorerNode::importedLibrary, &Explorer::importedFolder_, "Imported User Functions", true, true},
        {ExplorerNode::remoteLibrary, &Explorer::remoteFolder_, "Remote User Functions", true, false},
        {ExplorerNode::compiledLibrary, &Explorer::compiledFolder_, "Compiled Functions", true, false},
    };
    if (!programItem_) return nullptr;
    // With no main item the search for a place starts at the front of the program item.
    TreeNode* after = mainItem_ ? mainItem_ : TreeView::insertFirst;
    for (const Top& t : tops) {
        if (t.kind == libraryKind) {
            if (!(this->*t.item))
                this->*t.item = folder(programItem_, t.label, after,
                                       t.kind == ExplorerNode::localFunctions ? t.kind : ExplorerNode::importedFunctions,
                                       t.open, t.withNode);
            return this->*t.item;
        }
        // For example, with just the imported folder there, a request for the compiled one moves
        // after from the main item to the imported folder, passes the absent remote folder and
        // inserts behind the imported one.
        if (this->*t.item) after = this->*t.item;
    }
    return nullptr;
}

std::int32_t Explorer::remember(TreeNode* item) {
    // Numbers go up and are not given out again, even after clear, so an old id can't lead to
    // another object's item.
    items_[++lastItem_] = item;
    return lastItem_;
}

TreeNode* Explorer::itemOfContext(const Context* context) const {
    // The object keeps a number, not a pointer. If its item is gone, the search fails and gives
    // null instead of a dangling item.
    const auto found = context ? items_.find(context->hTreeItem()) : items_.end();
    return found == items_.end() ? nullptr : found->second;
}

TreeNode* Explorer::itemOfLibrary(const Library* library) const {
    const auto found = library ? items_.find(library->hTreeItem()) : items_.end();
    return found == items_.end() ? nullptr : found->second;
}

// Adds one object with its variables folder, but not the objects inside it; callers follow with
// addAllUserObjectsOfContext. Null means that nothing was added, and a secured object is such a
// case.
TreeNode* Explorer::addUserObject(Context* object, TreeNode* parent) {
    if (!object || !parent || object->isSecured()) return nullptr;
    TreeNode* item = insert(parent, object->name(), TreeView::insertSorted, ExplorerNode::userObject, object,
                            object == program());
    object->hTreeItem(remember(item));
    // forget cancels this notice when the item goes; the two must stay paired, or the object would
    // report to the explorer after its item is gone.
    if (watchedWhenFreed(object)) object->notifyOnFree(this, "contextDeleted:");
    addLocalVariablesFolder(object, item, false);
    // The parent's variables stay its first child.
    if (TreeNode* variables = firstChildOfKind(parent, ExplorerNode::localVariables); variables && variables != parent->firstChild) {
        // Sorted insertion can put the new item ahead of the variables folder. The folder is
        // deleted and built again at the front, with its open state carried over.
        const bool wasOpen = variables->expanded();
        removeItem(variables);
        // The variables belong to the parent's object, so that is fetched from the parent's node;
        // a null object adds no folder.
        const ExplorerNode* owner = nodeOf(parent->item);
        addLocalVariablesFolder(owner ? dynamic_cast<Context*>(owner->object) : nullptr, parent, wasOpen);
    }
    return item;
}

void Explorer::addAllUserObjectsOfContext(Context* context, TreeNode* item) {
    for (int i = context->numDevices() - 1; i >= 0; --i) {
        auto* inner = dynamic_cast<Context*>(context->deviceAt(i));
        if (!inner || !inner->isUserObject()) continue;
        // A secured object gives no item, so the walk doesn't go into it and what it holds stays
        // out of the tree.
        if (TreeNode* innerItem = addUserObject(inner, item)) addAllUserObjectsOfContext(inner, innerItem);
    }
}

void Explorer::addLocalVariablesFolder(Context* context, TreeNode* item, bool wasOpen) {
    // No folder is made for a context without variables, which matches localVariableDeleted taking
    // the folder away with the last one.
    if (!context || context->numDeclaredVars() <= 0) return;
    TreeNode* variables = folder(item, localVariablesLabel, TreeView::insertFirst, ExplorerNode::localVariables, wasOpen);
    for (std::int32_t i = context->numDeclaredVars() - 1; i >= 0; --i)
        insert(variables, context->declaredVariableSymbolNameAt(i), TreeView::insertSorted, ExplorerNode::localVariable,
               nullptr);
}

void Explorer::addLibraryGlobalsFolder(Library* library, std::int32_t kind, TreeNode* item, bool wasOpen) {
    // Library globals are read through LocUFLib; a library of another class fails the cast and
    // gets no folder.
    auto* functions = dynamic_cast<LocUFLib*>(library);
    if (!functions || functions->numDeclaredVars() <= 0) return;
    TreeNode* variables = folder(item, libraryGlobalsLabel, TreeView::insertFirst, ExplorerNode::libraryGlobals, wasOpen);
    const std::int32_t variableKind =
        kind == ExplorerNode::localFunctions ? ExplorerNode::localLibraryGlobal : ExplorerNode::importedLibraryGlobal;
    for (std::int32_t i = functions->numDeclaredVars() - 1; i >= 0; --i)
        insert(variables, functions->declaredLibraryGlobalSymbolNameAt(i), TreeView::insertSorted, variableKind, nullptr);
}

void Explorer::addAllLibrariesOfType(std::int32_t kind, TreeNode* parent) {
    const LibraryKinds* kinds = kindsOfLibrary(kind);
    // topFolder gives null while there is no program item, so a null parent is expected here.
    if (!parent || !kinds || !program()) return;
    if (kind == ExplorerNode::localFunctions) {
        // The program has a single local library, while the other types come as lists.
        addLibrary(program()->localFunctions(), kind, parent);
        return;
    }
    const auto& libraries = program()->librariesOfType(kinds->libType);
    for (auto l = libraries.rbegin(); l != libraries.rend(); ++l) addLibrary(*l, kind, parent);
}

TreeNode* Explorer::addLibrary(Library* library, std::int32_t kind, TreeNode* parent) {
    const LibraryKinds* kinds = kindsOfLibrary(kind);
    if (!library || !parent || !kinds) return nullptr;
    // The local library has no item of its own below the folder: the folder is its item, and its
    // functions hang directly from it.
    TreeNode* item = parent;
    if (kind == ExplorerNode::localFunctions) {
        // The folder was made with a null object. Setting the library here lets forget find it
        // later and clear its id.
        if (auto* node = reinterpret_cast<ExplorerNode*>(parent->item->data)) node->object = library;
    } else {
        item = insert(parent, library->name(), TreeView::insertSorted, kind, library);
    }
    library->hTreeItem(remember(item));
    if (kinds->function == ExplorerNode::localFunction || kinds->function == ExplorerNode::importedFunction) {
        for (int i = library->size() - 1; i >= 0; --i)
            addFunction(library->at(i), kinds->function, item, library->at(i) && library->at(i)->isHidden());
        // Added after the functions, so insertFirst puts it ahead of them. While they are being
        // added there is no such folder yet, and addFunction has nothing to move.
        addLibraryGlobalsFolder(library, kind, item, false);
    } else {
        // Remote and compiled functions are listed by name and looked up one by one. Owned
        // releases the name list at the end of the block.
        Owned<StrArray> names(library->funcNames(false));
        // A null list starts the loop at -1, so it does not run.
        for (int i = names ? names->size() - 1 : -1; i >= 0; --i) {
            Object* function = library->callableNamed(names->strAt(i));
            const auto* compiled = dynamic_cast<const DLLFunc*>(function);
            // A name that finds no function passes null, which addFunction turns away. Hidden is
            // asked of DLLFunc objects; others count as shown.
            addFunction(function, kinds->function, item, compiled && compiled->isHidden());
        }
    }
    return item;
}

TreeNode* Explorer::addFunction(Object* function, std::int32_t kind, TreeNode* parent, bool hidden) {
    // Hidden functions are listed only with a debug level above 0. At level 0 a hidden one gives
    // null and its callers show nothing.
    if (!function || !parent || kind == 0 || (hidden && errorState.debugLevel <= 0)) return nullptr;
    TreeNode* item = insert(parent, function->name(), TreeView::insertSorted, kind, function, false, true, hidden);
    auto* context = dynamic_cast<Context*>(function);
    // Remote and compiled functions stop here: they get an item but no id, so itemOfContext can't
    // find them by it.
    if (!context || (kind != ExplorerNode::localFunction && kind != ExplorerNode::importedFunction)) return item;
    // Imported functions are not watched one by one; their items go when the library's item is
    // removed.
    if (kind == ExplorerNode::localFunction) context->notifyOnFree(this, "contextDeleted:");
    context->hTreeItem(remember(item));
    addAllUserObjectsOfContext(context, item);
    // Comes after the inner objects, so it is put in front of them at once and addUserObject need
    // not move it.
    addLocalVariablesFolder(context, item, false);
    // The library's variables stay first among the functions.
    if (TreeNode* variables = firstChildOfKind(parent, ExplorerNode::libraryGlobals);
        kind == ExplorerNode::localFunction && variables && variables != parent->firstChild) {
        // The same move as in addUserObject: a newly sorted function may stand before the
        // variables folder, which is rebuilt in front with its open state.
        const bool wasOpen = variables->expanded();
        removeItem(variables);
        addLibraryGlobalsFolder(program() ? program()->localFunctions() : nullptr, ExplorerNode::localFunctions, parent,
                                wasOpen);
    }
    return item;
}

TreeNode* Explorer::makeGlobalsFolder() {
    // The folder has no node, so globalsFolder_ is the one way to it. It goes last under the
    // program item, and topFolder places its folders after an earlier sibling, which keeps them
    // ahead of it.
    if (!globalsFolder_ && programItem_)
        globalsFolder_ = folder(programItem_, "Globals", TreeView::insertLast, 0, globalsExpanded_, false);
    return globalsFolder_;
}

void Explorer::addGlobal(const char* name, std::int32_t kind) {
    // The folder is made along with its first variable; without a program item nothing is added.
    if (TreeNode* globals = makeGlobalsFolder()) insert(globals, name, TreeView::insertSorted, kind, nullptr);
}

Explorer* Explorer::create() {
    // The old items are forgotten before the program is looked up, so without a program the tree
    // stays empty.
    clear();
    RootContext* root = program();
    if (!root) return this;
    if (root->isSecured()) {
        // programItem_ stays null on this path, so notices that test it leave the single item as
        // it is.
        TreeNode* only = folder(TreeView::insertRoot, "Secured Program", TreeView::insertLast, 0, false, false);
        TreeItem bold;
        // The item was inserted with folder pictures; this second step gives it the program's
        // picture and bold text.
        bold.mask = TreeItem::maskState | TreeItem::maskImage | TreeItem::maskSelectedImage;
        bold.node = only;
        bold.stateMask = bold.state = TreeItem::stateBold;
        bold.image = bold.selectedImage = pictures_[programPicture];
        tree_->setItem(&bold);
        tree_->repaint();
        return this;
    }
    {
        // The inner block ends these three before the repaint below. They are undone in reverse
        // order, the held drawing first and the status bar last.
        PreparingStatus status;
        PushedCursor wait(waitCursor);
        HeldDrawing held(tree_);
        // The string from programName is a temporary that lives until insert returns, so its c_str
        // is valid for the call.
        programItem_ = insert(TreeView::insertRoot, programName().c_str(), TreeView::insertLast, ExplorerNode::program,
                              nullptr, true);
        // The program is itself a user object, so its main item comes from the same method as the
        // inner ones. It must precede the folders, which topFolder places after it.
        mainItem_ = addUserObject(root, programItem_);
        if (mainItem_) addAllUserObjectsOfContext(root, mainItem_);
        if (root->localFunctions() && root->localFunctions()->size() > 0)
            addAllLibrariesOfType(ExplorerNode::localFunctions, topFolder(ExplorerNode::localFunctions));
        for (const LibraryKinds& k : libraryKinds)
            if (k.libType != Library::localUserFunctions && !root->librariesOfType(k.libType).empty())
                addAllLibrariesOfType(k.library, topFolder(k.library));
        for (std::int32_t i = 0; i < DeclGlobs::numDeclaredVars(); ++i)
            addGlobal(DeclGlobs::declaredGlobalSymbolNameAt(i), ExplorerNode::declaredGlobal);
        // Declared and undeclared variables share the Globals folder, sorted together; their kinds
        // keep them apart for globalDeleted and allUndeclaredGlobalsDeleted.
        for (int i = 0; i < Hal::globalSymbolTableSize(); ++i)
            addGlobal(Hal::globalSymbolNameAt(i), ExplorerNode::undeclaredGlobal);
    }
    tree_->repaint();
    return this;
}

// Cuts the explorer's ties to an item and those inside it: selection, member pointers, ids and
// free notices. It deletes nothing in the tree, so it must run before the tree's own delete, while
// children and nodes can still be read.
void Explorer::forget(TreeNode* item) {
    for (TreeNode* inner = item->firstChild; inner; inner = inner->next) forget(inner);
    // Clears the remembered selection, which would otherwise point to a deleted item.
    if (item == selectedItem_) {
        selected_ = {0, nullptr};
        selectedLabel_.clear();
        selectedItem_ = nullptr;
    }
    // A member that names this item is nulled, so the next use of topFolder or makeGlobalsFolder
    // makes a new folder.
    for (TreeNode** kept : {&programItem_, &mainItem_, &localFolder_, &importedFolder_, &remoteFolder_, &compiledFolder_,
                            &globalsFolder_})
        if (*kept == item) *kept = nullptr;
    const ExplorerNode* node = nodeOf(item->item);
    if (!node || !node->object) return;
    // Only the objects that keep their item are looked at: a library frees its compiled
    // or remote functions before it tells of its own end.
    switch (node->kind) {
        case ExplorerNode::userObject:
        case ExplorerNode::localFunction:
        case ExplorerNode::importedFunction:
            if (auto* context = dynamic_cast<Context*>(node->object)) {
                context->cancelNotifyOnFree(this);
                // The id is the key of the map, so the entry is erased before the id is set to 0.
                items_.erase(context->hTreeItem());
                context->hTreeItem(0);
            }
            break;
        case ExplorerNode::localFunctions:
        case ExplorerNode::importedLibrary:
        case ExplorerNode::remoteLibrary:
        case ExplorerNode::compiledLibrary:
            if (auto* library = dynamic_cast<Library*>(node->object)) {
                items_.erase(library->hTreeItem());
                // The 0 tells libraryAdded and localUserFunctionAdded that the local library must
                // be shown again.
                library->hTreeItem(0);
            }
            break;
        default: break;
    }
}

void Explorer::removeItem(TreeNode* item) {
    if (!item) return;
    // The order matters: forget walks the children and reads the nodes that deleteItem takes away.
    forget(item);
    tree_->deleteItem(item);
}

Explorer* Explorer::clear() {
    // Each top item is forgotten first, so the objects no longer hold ids or notices for items
    // about to go. An empty tree has no root and skips this.
    if (TreeNode* root = tree_->getRootItem())
        for (TreeNode* top = root->firstChild; top; top = top->next) forget(top);
    tree_->deleteAllItems();
    items_.clear();
    return this;
}

TreeNode* Explorer::firstChildOfKind(TreeNode* parent, std::int32_t kind) const {
    // Looks at direct children only and accepts a null parent. Items without a node are passed
    // over.
    for (TreeNode* n = parent ? parent->firstChild : nullptr; n; n = n->next)
        if (const ExplorerNode* node = nodeOf(n->item); node && node->kind == kind) return n;
    return nullptr;
}

bool Explorer::deleteChildOfKind(TreeNode* parent, std::int32_t kind, const char* label) {
    for (TreeNode* n = parent ? parent->firstChild : nullptr; n; n = n->next) {
        const ExplorerNode* node = nodeOf(n->item);
        // Letter case is ignored, so "Total" also matches "TOTAL". A null label or an item without
        // text matches nothing.
        if (node && node->kind == kind && label && n->item->text && strcasecmp(n->item->text, label) == 0) {
            removeItem(n);
            // Returning at once ends the loop before n is read again, as it has just been deleted;
            // a second match would stay.
            return true;
        }
    }
    return false;
}

// The pointer is taken by reference, so the caller's own member or variable becomes null along
// with the folder.
void Explorer::removeIfEmpty(TreeNode*& folder) {
    if (!folder || folder->firstChild) return;
    TreeNode* gone = folder;
    folder = nullptr;
    removeItem(gone);
}

RootContext* Explorer::program() const {
    auto* frame = dynamic_cast<WorkspaceFrame*>(mainFrame);
    // Null when the main frame is not a WorkspaceFrame; callers treat that as having no program.
    return frame ? frame->rootContext() : nullptr;
}

// The program's own title, else (a default title) its file's name.
std::string Explorer::programName() const {
    auto* frame = dynamic_cast<WorkspaceFrame*>(mainFrame);
    RootContext* root = program();
    std::string name = root && root->popupTitle() ? root->popupTitle() : "Untitled";
    // A title equal to the program's own name counts as a default one, just as "Untitled" does.
    const bool untitled = name == "Untitled" || (root && root->name() && name == root->name());
    if (untitled && frame && frame->rootCarrier() && frame->rootCarrier()->currentFileName()) {
        const char* path = frame->rootCarrier()->currentFileName();
        const char* slash = std::strrchr(path, '/');
        // For example, "/work/demo.prg" gives "demo.prg", and a path without a slash is used
        // whole.
        name = slash ? slash + 1 : path;
    }
    return name;
}

}  // namespace qel
