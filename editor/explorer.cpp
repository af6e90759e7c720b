#include "editor/explorer.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "editor/objectinview.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/declglobs.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/treeview.h"
#include "toolkit/viewgroup.h"
#include "values/hal.h"

namespace qel {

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
                 QEL_METHOD("cmViewNameSpace", &Explorer::cmViewNameSpace));

namespace {

// Items with a node own it; folders without one carry no data.
TreeNode* explorerInsert(TreeView* tree, TreeNode* parent, const char* label, TreeNode* where, std::int32_t kind,
                 Object* object, bool open = false, bool withNode = true) {
    TreeItem r;
    r.mask = TreeItem::maskText | TreeItem::maskState;
    r.text = const_cast<char*>(label ? label : "");
    r.stateMask = TreeItem::stateExpanded | TreeItem::stateBold;
    r.state = open ? TreeItem::stateExpanded : 0;
    if (kind == ExplorerNode::program) r.state |= TreeItem::stateBold;
    if (withNode) {
        auto* node = static_cast<ExplorerNode*>(std::malloc(sizeof(ExplorerNode)));
        *node = {kind, object};
        r.mask |= TreeItem::maskData | TreeItem::maskOwnedData;
        r.data = reinterpret_cast<std::intptr_t>(node);
    }
    return tree->insertItemWithParentAfterChild(&r, parent, where);
}

// A folder of variables, first under the item, when there are any. It is made after the
// item's other children, so that their sorted places come after it.
template <class NameAt>
void addVariableFolder(TreeView* tree, TreeNode* item, const char* label, std::int32_t folderKind, std::int32_t kind,
                       std::int32_t count, NameAt nameAt) {
    if (count <= 0) return;
    TreeNode* folder = explorerInsert(tree, item, label, TreeView::insertFirst, folderKind, nullptr);
    for (std::int32_t i = 0; i < count; ++i) explorerInsert(tree, folder, nameAt(i), TreeView::insertSorted, kind, nullptr);
}

// The context's user objects under its item, each with its own, and its variables.
void addUserObjects(Context* context, TreeView* tree, TreeNode* parent) {
    for (int i = 0; i < context->numDevices(); ++i) {
        auto* inner = dynamic_cast<Context*>(context->deviceAt(i));
        if (!inner || !inner->isUserObject() || inner->isSecured()) continue;
        TreeNode* item = explorerInsert(tree, parent, inner->name(), TreeView::insertSorted, ExplorerNode::userObject, inner);
        addUserObjects(inner, tree, item);
    }
    addVariableFolder(tree, parent, "Local Variables", ExplorerNode::localVariables, ExplorerNode::localVariable,
                      context->numDeclaredVars(), [context](std::int32_t i) { return context->declaredVariableSymbolNameAt(i); });
}

// The library's functions under its item: user functions with their user objects,
// compiled and remote functions by name; a user-function library's own variables first.
void addFunctions(Library* library, std::int32_t kind, TreeView* tree, TreeNode* item) {
    if (kind == ExplorerNode::localFunction || kind == ExplorerNode::importedFunction) {
        for (int i = 0; i < library->size(); ++i) {
            auto* f = dynamic_cast<Context*>(library->at(i));
            if (!f) continue;
            TreeNode* fi = explorerInsert(tree, item, f->name(), TreeView::insertSorted, kind, f);
            addUserObjects(f, tree, fi);
        }
        if (auto* functions = dynamic_cast<LocUFLib*>(library))
            addVariableFolder(tree, item, "Library Globals", ExplorerNode::libraryGlobals,
                              kind == ExplorerNode::localFunction ? ExplorerNode::localLibraryGlobal
                                                                  : ExplorerNode::importedLibraryGlobal,
                              functions->numDeclaredVars(),
                              [functions](std::int32_t i) { return functions->declaredLibraryGlobalSymbolNameAt(i); });
        return;
    }
    Owned<StrArray> names(library->funcNames(false));
    for (int i = 0; names && i < names->size(); ++i)
        explorerInsert(tree, item, names->strAt(i), TreeView::insertSorted, kind, library->callableNamed(names->strAt(i)));
}

struct LibraryFolder {
    const char* label;
    std::int16_t libType;
    std::int32_t libraryKind, functionKind;
    bool withNode;
};

}  // namespace

Object* Explorer::initialize() {
    super::initialize();
    tree_ = TreeView::new_();
    tree_->styleFlags(TreeView::hasButtons | TreeView::hasLines);
    tree_->dependentMessage(this, "treeViewCallback:withParam:");
    tree_->tipsEnabled(true);
    fieldVG()->edge(false);
    addField(tree_);
    title("Program Explorer");
    allowUserResize(true);
    return this;
}

ToolWindow::Place& Explorer::place() {
    static Place kept;
    return kept;
}

const ExplorerNode* Explorer::nodeOf(const TreeItem* item) {
    return item && item->data ? reinterpret_cast<const ExplorerNode*>(item->data) : nullptr;
}

namespace {

// Each folder's state by the labels on the way to it.
using FolderStates = std::map<std::string, bool>;

void recordFolders(const TreeView* tree, TreeNode* n, const std::string& path, FolderStates& states) {
    for (; n; n = tree->getNextSiblingItem(n)) {
        const std::string here = path + "\n" + (n->item->text ? n->item->text : "");
        if (!tree->getChildItem(n)) continue;
        states[here] = n->expanded();
        recordFolders(tree, tree->getChildItem(n), here, states);
    }
}

void restoreFolders(TreeView* tree, TreeNode* n, const std::string& path, const FolderStates& states) {
    for (; n; n = tree->getNextSiblingItem(n)) {
        const std::string here = path + "\n" + (n->item->text ? n->item->text : "");
        if (!tree->getChildItem(n)) continue;
        if (const auto kept = states.find(here); kept != states.end())
            tree->expandWithCode(n, kept->second ? TreeView::expandIt : TreeView::collapse);
        restoreFolders(tree, tree->getChildItem(n), here, states);
    }
}

TreeNode* nodeShowing(const TreeView* tree, TreeNode* n, const NPortDevice* object) {
    for (; n; n = tree->getNextSiblingItem(n)) {
        if (const ExplorerNode* node = Explorer::nodeOf(n->item); node && node->object == object) return n;
        if (TreeNode* inner = nodeShowing(tree, tree->getChildItem(n), object)) return inner;
    }
    return nullptr;
}

}  // namespace

bool Explorer::showObject(const NPortDevice* object) {
    TreeNode* n = object ? nodeShowing(tree_, tree_->getChildItem(tree_->getRootItem()), object) : nullptr;
    if (!n) return false;
    tree_->ensureVisible(n);
    tree_->selectItem(n);
    return true;
}

void Explorer::create(RootContext* program, const char* programName, TreeView* tree) {
    tree->deleteAllItems();
    if (!program) return;
    if (program->isSecured()) {
        explorerInsert(tree, TreeView::insertRoot, "Secured Program", TreeView::insertLast, ExplorerNode::program, nullptr,
               false, false);
        return;
    }
    TreeNode* top =
        explorerInsert(tree, TreeView::insertRoot, programName, TreeView::insertLast, ExplorerNode::program, nullptr, true);
    TreeNode* main = explorerInsert(tree, top, program->name(), TreeView::insertLast, ExplorerNode::userObject, program, true);
    addUserObjects(program, tree, main);
    if (LocUFLib* local = program->localFunctions(); local && local->size() > 0) {
        TreeNode* folder = explorerInsert(tree, top, "Local User Functions", TreeView::insertLast, ExplorerNode::localFunctions,
                                  local);
        addFunctions(local, ExplorerNode::localFunction, tree, folder);
    }
    static const LibraryFolder folders[] = {
        {"Imported User Functions", Library::importedUserFunctions, ExplorerNode::importedLibrary,
         ExplorerNode::importedFunction, true},
        {"Remote User Functions", Library::remoteFunctions, ExplorerNode::remoteLibrary, ExplorerNode::remoteFunction,
         false},
        {"Compiled Functions", Library::compiledFunctions, ExplorerNode::compiledLibrary,
         ExplorerNode::compiledFunction, false},
    };
    for (const LibraryFolder& f : folders) {
        const auto& libraries = program->librariesOfType(f.libType);
        if (libraries.empty()) continue;
        TreeNode* folder = explorerInsert(tree, top, f.label, TreeView::insertLast, ExplorerNode::importedFunctions, nullptr,
                                  true, f.withNode);
        for (Library* library : libraries) {
            TreeNode* item = explorerInsert(tree, folder, library->name(), TreeView::insertSorted, f.libraryKind, library);
            addFunctions(library, f.functionKind, tree, item);
        }
    }
    const int undeclared = Hal::globalSymbolTableSize();
    if (DeclGlobs::hasDeclaredVars() || undeclared > 0) {
        TreeNode* globals = explorerInsert(tree, top, "Globals", TreeView::insertLast, 0, nullptr, false, false);
        for (std::int32_t i = 0; i < DeclGlobs::numDeclaredVars(); ++i)
            explorerInsert(tree, globals, DeclGlobs::declaredGlobalSymbolNameAt(i), TreeView::insertSorted,
                   ExplorerNode::declaredGlobal, nullptr);
        for (int i = 0; i < undeclared; ++i)
            explorerInsert(tree, globals, Hal::globalSymbolNameAt(i), TreeView::insertSorted, ExplorerNode::undeclaredGlobal,
                           nullptr);
    }
}

ToolWindow* Explorer::refresh() {
    auto* frame = dynamic_cast<WorkspaceFrame*>(mainFrame);
    RootContext* program = frame ? frame->rootContext() : nullptr;
    // The program's own title, else (a default title) its file's name.
    std::string name = program && program->popupTitle() ? program->popupTitle() : "Untitled";
    const bool untitled = name == "Untitled" || (program && program->name() && name == program->name());
    if (untitled && frame && frame->rootCarrier() && frame->rootCarrier()->currentFileName()) {
        const char* path = frame->rootCarrier()->currentFileName();
        const char* slash = std::strrchr(path, '/');
        name = slash ? slash + 1 : path;
    }
    FolderStates states;
    recordFolders(tree_, tree_->getChildItem(tree_->getRootItem()), "", states);
    // The items go: a selection of the old tree would point at nothing.
    selected_ = {0, nullptr};
    selectedLabel_.clear();
    selectedItem_ = nullptr;
    create(program, name.c_str(), tree_);
    restoreFolders(tree_, tree_->getChildItem(tree_->getRootItem()), "", states);
    if (isActive()) repaint();
    return this;
}

Explorer* Explorer::treeViewCallbackWithParam(int code, TreeItem* item) {
    const ExplorerNode* node = nodeOf(item);
    if (!node) return this;
    selected_ = *node;
    selectedLabel_ = item->text ? item->text : "";
    selectedItem_ = item->node;
    if (code == TreeView::rightClick) return performTreeItemContextMenu();
    if (code == TreeView::dblClick) openSelected();
    if (code == TreeView::keyPressed) keyPressedOnSelected();
    return this;
}

}  // namespace qel
