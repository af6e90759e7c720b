#pragma once

// The Program Explorer: a tree of the loaded program: the program, the main program and
// its nested user objects, the local user functions, the imported, compiled and remote
// function libraries with their functions, and the declared global variables. Each item
// carries its node kind (the numbers Find takes as scope levels) and the object it
// stands for; a double click on a user object or user function opens its window, and
// the right button offers the node's commands.

#include <optional>
#include <string>

#include "editor/callgenerator.h"
#include "editor/toolwindow.h"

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

class Explorer : public ToolWindow {
    QEL_CLASS(Explorer, ToolWindow)
public:
    Object* initialize() override;

    // The tree again from the open program; the folders that stay keep their state,
    // open or folded.
    ToolWindow* refresh() override;
    TreeView* treeView() const { return tree_; }
    // "Secured Program" alone for a secured program.
    static void create(RootContext* program, const char* programName, TreeView* tree);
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

protected:
    Place& place() override;
    PackedPoint minimumSize() const override { return {150, 100}; }
    PackedPoint firstSize() const override { return {260, 400}; }

private:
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
    ExplorerNode selected_{0, nullptr};
    std::string selectedLabel_;
    TreeNode* selectedItem_ = nullptr;
};

}  // namespace qel
