#pragma once

// The Program Explorer: a pane of the main window holding a tree of the loaded program:
// the program, the main program and its nested user objects, the local user functions,
// the imported, compiled and remote function libraries with their functions, and the
// declared global variables. Each item carries its node kind (the numbers Find takes as
// scope levels) and the object it stands for; a double click on a user object or user
// function opens its window, and the right button offers the node's commands. While the
// main window shows it, it follows the program's changes item by item, as the program
// model tells it of them.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "editor/callgenerator.h"
#include "toolkit/viewgroup.h"

namespace qel {

class Context;
class ContextCarrier;
class Library;
class NameSpace;
class NPortDevice;
class RootContext;
class TreeView;
struct TreeItem;
struct TreeNode;

// What an item of the explorer stands for.
struct ExplorerNode {
    enum Kind : std::int32_t {
        userObject = 1,
        localFunction = 2,
        localFunctions = 3,
        importedFunction = 4,
        importedLibrary = 5,
        importedFunctions = 6,
        remoteFunction = 7,
        remoteLibrary = 8,
        compiledFunction = 9,
        compiledLibrary = 10,
        undeclaredGlobal = 11,
        declaredGlobal = 12,
        localLibraryGlobal = 13,
        importedLibraryGlobal = 14,
        libraryGlobals = 15,
        localVariable = 16,
        localVariables = 17,
        program = 18,
    };
    std::int32_t kind;
    // The user object, function or library; nil for variables and fixed folders.
    Object* object;
};

class Explorer : public ViewGroup {
    QEL_CLASS(Explorer, ViewGroup)
public:
    static constexpr const char* localVariablesLabel = "Local Variables";
    static constexpr const char* libraryGlobalsLabel = "Library Globals";
    // The pictures of the items, in the order the tree lists them.
    enum Picture { programPicture, folderClosed, folderOpen, compiledPicture, hiddenCompiledPicture,
                   functionPicture, userObjectPicture, globalPicture, localPicture, pictureCount };

    Object* initialize() override;
    Object* free() override;
    Object* copy() const override;

    TreeView* treeView() const { return tree_; }
    // The tree of the main window's program (explorertree.cpp), whole, in place of any
    // before; "Secured Program" alone for a secured program, nothing without a program.
    Explorer* create();
    // Every item goes; the objects that had one forget it.
    Explorer* clear();
    // The picture index an item of the node's kind shows.
    std::int16_t pictureOf(std::int32_t kind, bool hidden = false) const;
    // The node kind of a library of that type (Library::LibType); 0 for none.
    static std::int32_t libraryKindOfType(std::int32_t libType);
    // The item of a user object, user function or library; nil when it has none here.
    TreeNode* itemOfContext(const Context* context) const;
    TreeNode* itemOfLibrary(const Library* library) const;

    // The program's changes (explorernotices.cpp); each does nothing before the tree
    // is made, or for what has no item.
    Explorer* programRenamed();
    Explorer* localUserFunctionAdded(NPortDevice* function);
    Explorer* userFunctionRemoved(NPortDevice* function);
    Explorer* userObjectAdded(NPortDevice* object, NPortDevice* parent);
    Explorer* userObjectRemoved(NPortDevice* object);
    Explorer* contextDeleted(NPortDevice* context);
    Explorer* contextRenamed(NPortDevice* context);
    Explorer* libraryAdded(Library* library, std::int32_t libType);
    Explorer* libraryDeleted(Library* library);
    Explorer* libraryRenamed(Library* library);
    Explorer* globalAdded(const char* name, std::int32_t kind);
    Explorer* globalDeleted(const char* name, std::int32_t kind);
    Explorer* allUndeclaredGlobalsDeleted();
    Explorer* libraryGlobalAdded(const char* name, Library* library);
    Explorer* libraryGlobalDeleted(const char* name, Library* library);
    Explorer* localVariableAdded(const char* name, Context* context);
    Explorer* localVariableDeleted(const char* name, Context* context);
    // The tree's notifications: each item with a node becomes the selected one; a double
    // click opens a user object or function, the right button shows the node's menu.
    Explorer* treeViewCallbackWithParam(int code, TreeItem* item);
    // The node of an item; nil for the folders that carry none.
    static const ExplorerNode* nodeOf(const TreeItem* item);
    // Selects the item of the object and scrolls it into sight; false when it has none.
    bool showObject(const NPortDevice* object);

    // The node's commands (explorercommands.cpp), on the selected node.
    const ExplorerNode& selectedNode() const { return selected_; }
    const std::string& selectedLabel() const { return selectedLabel_; }
    // The menu's text for the selected node's kind; empty for kinds without one.
    std::string contextMenuText() const;
    Explorer* performTreeItemContextMenu();
    bool cmContextNotSecured();
    Explorer* cmOpen();
    Explorer* cmFind();
    Explorer* cmPrint();
    Explorer* cmPrintExp();
    Explorer* cmDocument();
    Explorer* cmCalls();
    Explorer* cmCallers();
    Explorer* cmReferencesToGlobal();
    // A variable's value in a value window. An undeclared global that is not there
    // raises 603; the others show nothing for a name not declared.
    static void displayUndeclaredGlobalValue(const char* name);
    static void displayDeclaredGlobalValue(const char* name);
    static void displayLibraryGlobalValue(const char* name, Library* library);
    static void displayLocalVariableValue(const char* name, Context* context);
    Explorer* cmViewUndeclaredGlobal();
    Explorer* cmViewDeclaredGlobal();
    Explorer* cmViewLibraryGlobal();
    Explorer* cmViewLocalVariable();
    // A library variable is looked for in its library only, a local variable in its
    // context without the user objects inside.
    Explorer* cmReferencesToLibraryGlobal();
    Explorer* cmReferencesToLocalVariable();
    bool cmDeleteAllowed();
    bool cmSetPropertiesAllowed();
    bool genCallBoxAllowed();
    // Asks first; Yes deletes the user object or function.
    Explorer* cmDelete();
    Explorer* cmDescription();
    Explorer* cmProperties();
    // The Generate sub-menu: the selected function's window places the new object.
    Explorer* genCallBox();
    Explorer* genFormulaCallBox();
    Explorer* genIfThenElseBox();
    Explorer* genShowPanel();
    Explorer* genHidePanel();
    // An imported function copied into the program's own user functions, at a debug
    // level above 0 while the program has no function of its name.
    bool cmCopyAllowed();
    Explorer* cmCopyExtUFToLocalUFLib();
    // The context's name space in a text box, at a debug level above 0.
    static std::string nameSpaceText(const NameSpace* names);
    Explorer* cmViewNameSpace();
    // A key in the tree: Delete and Shift+Delete on the selected node, Insert on an
    // imported function.
    Explorer* keyPressedOnSelected();

private:
    // Building (explorertree.cpp).
    void addPictures();
    TreeNode* insert(TreeNode* parent, const char* label, TreeNode* where, std::int32_t kind, Object* object,
                     bool open = false, bool withNode = true, bool hidden = false);
    TreeNode* folder(TreeNode* parent, const char* label, TreeNode* where, std::int32_t kind, bool open,
                     bool withNode = true);
    TreeNode* topFolder(std::int32_t kind);
    TreeNode* addUserObject(Context* object, TreeNode* parent);
    void addAllUserObjectsOfContext(Context* context, TreeNode* item);
    void addLocalVariablesFolder(Context* context, TreeNode* item, bool wasOpen);
    void addLibraryGlobalsFolder(Library* library, std::int32_t kind, TreeNode* item, bool wasOpen);
    void addAllLibrariesOfType(std::int32_t kind, TreeNode* parent);
    TreeNode* addLibrary(Library* library, std::int32_t kind, TreeNode* parent);
    TreeNode* addFunction(Object* function, std::int32_t kind, TreeNode* parent, bool hidden);
    TreeNode* makeGlobalsFolder();
    void addGlobal(const char* name, std::int32_t kind);
    // An item that stands for the object: its id is kept by the object.
    std::int32_t remember(TreeNode* item);
    // The items go: free notices withdrawn, the objects' ids cleared, the selection
    // dropped when it was among them.
    void removeItem(TreeNode* item);
    void forget(TreeNode* item);
    TreeNode* firstChildOfKind(TreeNode* parent, std::int32_t kind) const;
    bool deleteChildOfKind(TreeNode* parent, std::int32_t kind, const char* label);
    // A folder of variables emptied goes.
    void removeIfEmpty(TreeNode*& folder);
    // Its state kept for the next Globals folder.
    void removeGlobalsIfEmpty();
    void repaintTree();
    void scrollTo(TreeNode* item);
    std::string programName() const;
    RootContext* program() const;

    // The node that many levels above the selected item (2: the library or context above
    // a variable's folder); nil when there is none.
    const ExplorerNode* ancestorOfSelected(int levels) const;
    // A double click: a user object or function opens, a variable shows its value.
    void openSelected();
    // What the Generate commands place for the selected function: a user function's
    // window's, or a compiled or remote function's through its library.
    std::optional<CallGenerator> generatorOfSelected() const;
    Explorer* generate(void (CallGenerator::*operation)() const);
    void deleteSelected();

    TreeView* tree_ = nullptr;
    std::int16_t pictures_[pictureCount] = {};
    TreeNode *programItem_ = nullptr, *mainItem_ = nullptr, *localFolder_ = nullptr, *importedFolder_ = nullptr,
             *remoteFolder_ = nullptr, *compiledFolder_ = nullptr, *globalsFolder_ = nullptr;
    // The Globals folder's state when it last went.
    bool globalsExpanded_ = false;
    // The items objects keep by id.
    std::unordered_map<std::int32_t, TreeNode*> items_;
    std::int32_t lastItem_ = 0;
    ExplorerNode selected_{0, nullptr};
    std::string selectedLabel_;
    TreeNode* selectedItem_ = nullptr;
};

}  // namespace qel
