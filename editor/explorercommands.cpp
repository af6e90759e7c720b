// Explorer: what the user does with a node: a menu by node kind on the right button,
// whose commands act on the node of the newest notification that carried one.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "editor/callgenerator.h"
#include "editor/contextcarrier.h"
#include "editor/devcarrier.h"
#include "editor/explorer.h"
#include "editor/finddlg.h"
#include "editor/objectinview.h"
#include "editor/valuewindow.h"
#include "editor/workspaceframe.h"
#include "expr/namescope.h"
#include "extcall/dllfunc.h"
#include "extcall/rpcfunc.h"
#include "kinds/operatordialogs.h"
#include "model/context.h"
#include "model/declglobs.h"
#include "model/findengine.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"
#include "toolkit/okbox.h"
#include "toolkit/treeview.h"
#include "values/declsymtab.h"
#include "values/hal.h"

namespace qel {

namespace {

// Each of these texts is one menu entry: the label, an optional test after visibleWhen, a
// description and the command's selector. Tests and commands are Explorer methods, named as in its
// class record.
constexpr const char* openItem = R"(("&Open" [desc "Opens the selected item"] cmOpen))";
constexpr const char* findItem =
    R"(("Find..." [visibleWhen cmContextNotSecured] [desc "Initiates Find, starting at the selected item"] cmFind))";
constexpr const char* documentItem =
    R"(("Document..." [desc "Initiates Save Documentation, starting at the selected item"] cmDocument))";
constexpr const char* explorercommandsCallsItem =
    R"(("C&alls" [visibleWhen cmContextNotSecured] [desc "Displays list of UserFunctions the selected item calls"] cmCalls))";
constexpr const char* explorercommandsCalledByItem =
    R"(("Called &By" [desc "Displays list of UserFunctions the selected item is called by"] cmCallers))";
constexpr const char* viewUndeclaredItem =
    R"(("&View" [desc "Displays the value of selected global"] cmViewUndeclaredGlobal))";
constexpr const char* viewGlobalItem =
    R"(("&View" [desc "Displays the value of selected global"] cmViewDeclaredGlobal))";
constexpr const char* viewLibraryGlobalItem =
    R"(("&View" [desc "Displays the value of selected library global"] cmViewLibraryGlobal))";
constexpr const char* viewLocalItem =
    R"(("&View" [desc "Displays the value of selected local variable"] cmViewLocalVariable))";
constexpr const char* referencesItem =
    R"(("&References" [desc "Finds all references to selected global"] cmReferencesToGlobal))";
constexpr const char* libraryReferencesItem =
    R"(("&References" [desc "Finds all references to selected global in the library"] cmReferencesToLibraryGlobal))";
constexpr const char* localReferencesItem =
    R"(("&References" [desc "Finds all references to selected local variable"] cmReferencesToLocalVariable))";
constexpr const char* printItem =
    R"(("Print..." [desc "Initiates Print, starting at the selected item"] cmPrint))";
constexpr const char* printProgramItem = R"(("Print Program..." [desc "Prints the entire program"] cmPrint))";
constexpr const char* printExplorerItem =
    R"(("Print Program Explorer..." [desc "Prints a fully expanded Program Explorer"] cmPrintExp))";
constexpr const char* cutItem =
    R"(("&Cut" [visibleWhen cmDeleteAllowed] [desc "Cuts the object to a buffer"] cmDelete))";
constexpr const char* descriptionItem =
    R"(("&Description" [desc "Displays the description of the selected item"] cmDescription))";
constexpr const char* propertiesItem =
    R"(("&Properties" [visibleWhen cmSetPropertiesAllowed] [desc "Displays the properties of the selected item"] cmProperties))";
constexpr const char* copyToLocalItem =
    R"(("Cop&y to Local Lib" [visibleWhen cmCopyAllowed] [desc "Copies selected function to local user function library"] cmCopyExtUFToLocalUFLib))";
constexpr const char* nameSpaceItem =
    R"(("&View NameSpace" [desc "Displays the current name space"] cmViewNameSpace))";
constexpr const char* bar = "[separator]";

// Null while there is no main frame or it is of another class; the commands that need the frame
// then do nothing.
WorkspaceFrame* mainWindow() { return dynamic_cast<WorkspaceFrame*>(mainFrame); }

// Null for a node without object and for one whose object is no Context, so callers can pass any
// node.
Context* contextOf(const ExplorerNode& node) { return dynamic_cast<Context*>(node.object); }

// What Print and Document work on: an imported library's node its library, else its context.
Object* commandTargetOf(const ExplorerNode& node) {
    // The result can be null, for instance for a fixed folder without object; the commands
    // therefore pass the node's kind beside it.
    return node.kind == ExplorerNode::importedLibrary ? node.object : contextOf(node);
}

// These kinds can have a window of their own. The main program counts as one of them, since its
// node has the userObject kind too.
bool isUserFunctionOrObject(std::int32_t kind) {
    return kind == ExplorerNode::userObject || kind == ExplorerNode::localFunction ||
           kind == ExplorerNode::importedFunction;
}

bool isCompiledOrRemote(std::int32_t kind) {
    return kind == ExplorerNode::compiledFunction || kind == ExplorerNode::remoteFunction;
}

// The node's user, compiled or remote function; nil for other nodes.
Object* functionOf(const ExplorerNode& node) {
    const bool function = node.kind == ExplorerNode::localFunction || node.kind == ExplorerNode::importedFunction ||
                          isCompiledOrRemote(node.kind);
    return function ? node.object : nullptr;
}

// The names a formula passes a compiled or remote function; an unnamed C parameter takes
// the first letter no other input has.
std::string inputNamesOf(Object* function) {
    // Collects the names first and fills the gaps afterwards, because a letter may be used only if
    // no later input has it either. A function of neither class gives an empty list. Inputs of a
    // DLLFunc are counted from 1.
    std::vector<std::string> names;
    if (auto* compiled = dynamic_cast<DLLFunc*>(function))
        for (int n = 1; n <= compiled->numInputs(); ++n) names.push_back(compiled->inputAt(n)->name);
    else if (auto* remote = dynamic_cast<RPCFunc*>(function))
        for (const RemotePin& pin : remote->inputs()) names.push_back(pin.name);
    std::string list;
    for (std::string& name : names) {
        // The name is a reference into the vector, so a letter given to one input is taken for the
        // next. Inputs named "", "A" and "" become "B, A, C": A is taken by the second, then B by
        // the first. The comparison heeds case, so an input "a" leaves A free.
        for (char letter = 'A'; name.empty() && letter <= 'Z'; ++letter)
            if (std::find(names.begin(), names.end(), std::string(1, letter)) == names.end()) name = std::string(1, letter);
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// Told by the object's class, as the kind is the same as that of an ordinary user object.
bool isMainProgram(const ExplorerNode& node) { return dynamic_cast<RootContext*>(node.object) != nullptr; }

// The window of the node's user object or function, the main program's included; nil for
// other nodes.
ContextCarrier* windowOf(const ExplorerNode& node) {
    // Most commands go through here, and a null result is how they pass over libraries, folders,
    // variables and compiled or remote functions. The kind is tested as well as the object, so a
    // Context under another kind gives no window.
    Context* context = contextOf(node);
    if (!isUserFunctionOrObject(node.kind) || !context) return nullptr;
    return ContextCarrier::forContext(context);
}

// Asks before a user object or function goes; true for Yes.
bool confirmDeletionOf(ContextCarrier* window) {
    const Context* m = window->contextModel();
    MessageRequest question;
    // Without a model the title falls back to the one for a UserFunction.
    question.place.title = m && m->isUserObject() ? "Confirm UserObject Delete" : "Confirm UserFunction Delete";
    question.place.centered = true;
    question.message = std::string("Are you sure you want to delete `") + (window->name() ? window->name() : "") +
                       "' ?\n(Press Shift+Del to delete without confirmation)";
    question.symbol = 1;
    // The order matters: the answer is the index of the button, and 0 is tested below as Yes. The
    // default button is Yes as well.
    question.buttons = {"Yes", "No"};
    question.defaultButton = 0;
    PopupAnswer answer;
    const auto ask = operatorDialogs().messageBox;
    // With no message box installed, or when it reports failure, the answer counts as No and
    // nothing is deleted.
    return ask && ask(question, answer) && answer.chosen == 0;
}

}  // namespace

std::string Explorer::contextMenuText() const {
    // A compiled or remote function has no panel to show.
    static const std::string userFunctionGenerate = generateMenuText(true), functionGenerate = generateMenuText(false);
    std::string text;
    // Appends each entry with a line end; the order of the arguments is the order in the menu.
    auto add = [&text](std::initializer_list<const char*> items) {
        for (const char* item : items) text += std::string(item) + "\n";
    };
    switch (selected_.kind) {
    case ExplorerNode::program:
        add({findItem, printProgramItem, printExplorerItem, documentItem});
        break;
    case ExplorerNode::localFunctions:
    case ExplorerNode::importedLibrary:
    case ExplorerNode::importedFunctions:
        add({findItem, printItem, documentItem});
        break;
    case ExplorerNode::userObject:
        add({openItem, findItem, printItem, documentItem, bar, explorercommandsCallsItem});
        // The main program shares this case with the nested user objects but gets no Cut entry.
        if (!isMainProgram(selected_)) add({bar, cutItem});
        add({bar, descriptionItem, propertiesItem});
        break;
    case ExplorerNode::localFunction:
        add({openItem, findItem, printItem, documentItem, bar, userFunctionGenerate.c_str(), explorercommandsCallsItem,
             explorercommandsCalledByItem, bar, cutItem, bar, descriptionItem, propertiesItem});
        break;
    case ExplorerNode::importedFunction:
        add({openItem, findItem, printItem, documentItem, bar, userFunctionGenerate.c_str(), explorercommandsCallsItem,
             explorercommandsCalledByItem, bar});
        // The copy entry needs a debug level above 0 and, through its visibleWhen, a true
        // cmCopyAllowed as well.
        if (errorState.debugLevel > 0) add({copyToLocalItem, bar});
        add({descriptionItem, propertiesItem});
        break;
    case ExplorerNode::remoteFunction:
    case ExplorerNode::compiledFunction:
        add({functionGenerate.c_str(), explorercommandsCalledByItem, bar, descriptionItem});
        break;
    case ExplorerNode::undeclaredGlobal:
        add({viewUndeclaredItem, referencesItem});
        break;
    case ExplorerNode::declaredGlobal:
        add({viewGlobalItem, referencesItem});
        break;
    case ExplorerNode::localLibraryGlobal:
    case ExplorerNode::importedLibraryGlobal:
        add({viewLibraryGlobalItem, libraryReferencesItem});
        break;
    case ExplorerNode::localVariable:
        add({viewLocalItem, localReferencesItem});
        break;
    // Folders of variables and the compiled and remote libraries come here; their text stays
    // empty, and so no menu opens.
    default:
        break;
    }
    // Added after the switch because it serves several kinds. An imported function at debug level
    // 1 gets both the copy entry and this one, at level 0 neither.
    if (errorState.debugLevel > 0 && isUserFunctionOrObject(selected_.kind)) add({nameSpaceItem});
    return text;
}

Explorer* Explorer::performTreeItemContextMenu() {
    const std::string text = contextMenuText();
    if (text.empty()) return this;
    // The menu is made on this explorer, whose methods its entries name, and is owned here until
    // performMenuAt returns. The selection was set by the notification before this call, so the
    // text fits the clicked item.
    Owned<MenuView> menu(MenuView::newOn(this, text.c_str()));
    menu->performMenuAt(currentEvent.position);
    return this;
}

bool Explorer::cmContextNotSecured() {
    ContextCarrier* window = windowOf(selected_);
    // A node without a window counts as not secured, which keeps Find visible for the program, the
    // folders and the libraries.
    return !window || window->notSecured();
}

bool Explorer::cmDeleteAllowed() {
    ContextCarrier* window = windowOf(selected_);
    // The main program is refused whatever its window answers; for other nodes the window decides,
    // and without one the answer is no.
    return window && !isMainProgram(selected_) && window->deleteAllowed();
}

bool Explorer::cmSetPropertiesAllowed() { return windowOf(selected_) != nullptr; }

bool Explorer::genCallBoxAllowed() {
    // These functions have no window to ask, so the rule is applied here: the node needs its
    // object, and the program must be neither running nor paused.
    if (isCompiledOrRemote(selected_.kind)) return selected_.object && !qel::isRunning() && !qel::isPaused();
    ContextCarrier* window = windowOf(selected_);
    return window && window->genCallBoxAllowed();
}

Explorer* Explorer::cmOpen() {
    // Any kind may arrive here, since openSelected sends whatever is not a variable; a folder or
    // library gives a null context and nothing happens.
    if (Context* context = isUserFunctionOrObject(selected_.kind) ? contextOf(selected_) : nullptr)
        bringObjectIntoView(context, true);
    return this;
}

Explorer* Explorer::cmFind() {
    // Find gets the node's object as it is, not the target Print and Document use, so a compiled
    // library is passed on as well. The object may be null for a fixed folder; the kind then tells
    // the scope.
    if (WorkspaceFrame* frame = mainWindow()) frame->findDlg()->findStartingInLevel(selected_.object, selected_.kind);
    return this;
}

Explorer* Explorer::cmPrint() {
    if (WorkspaceFrame* frame = mainWindow()) frame->printFromContext(selected_.kind, commandTargetOf(selected_));
    return this;
}

Explorer* Explorer::cmPrintExp() {
    if (WorkspaceFrame* frame = mainWindow()) frame->printExplorerOnly();
    return this;
}

Explorer* Explorer::cmDocument() {
    if (WorkspaceFrame* frame = mainWindow()) frame->documentIn(selected_.kind, commandTargetOf(selected_));
    return this;
}

Explorer* Explorer::cmCalls() {
    if (WorkspaceFrame* frame = mainWindow()) frame->findDlg()->postCallees(contextOf(selected_));
    return this;
}

Explorer* Explorer::cmCallers() {
    // Takes functionOf and not contextOf, because compiled and remote functions offer this command
    // too and need be no Context. A user object would give null, but its menu has no such entry.
    if (WorkspaceFrame* frame = mainWindow()) frame->findDlg()->postCallers(functionOf(selected_));
    return this;
}

// The global symbol table holds a name without value too: it shows as not set.
void Explorer::displayUndeclaredGlobalValue(const char* name) {
    Container* value = Hal::atGlobalSymbol(name);
    // The offset is asked for only when there is no value. A name with an offset but no value goes
    // on to the window, marked as not set.
    if (!value && Hal::offsetOfGlobalName(name) < 0) classRecord()->errorNumberWithStr(603, name ? name : "");
    showVariableValue(name, value, value != nullptr);
}

// A variable the program has declared but not yet set shows as such.
void Explorer::displayDeclaredGlobalValue(const char* name) {
    const std::int32_t offset = DeclGlobs::offsetOfGlobalName(name);
    // A negative offset means the name is not declared; it must be ruled out before the table is
    // indexed with it.
    if (offset < 0) return;
    DeclSymTab* table = DeclGlobs::declaredVars();
    showVariableValue(name, table->valueAtOffset(offset), table->setYetAtOffset(offset) != 0);
}

void Explorer::displayLibraryGlobalValue(const char* name, Library* library) {
    // A null library and one of another class both end with offset -1, so the return below comes
    // before functions is used.
    auto* functions = dynamic_cast<LocUFLib*>(library);
    const std::int32_t offset = functions ? functions->offsetOfGlobalName(name) : -1;
    if (offset < 0) return;
    DeclSymTab* table = functions->declaredVars();
    showVariableValue(name, table->valueAtOffset(offset), table->setYetAtOffset(offset) != 0);
}

void Explorer::displayLocalVariableValue(const char* name, Context* context) {
    // A null context takes the same way out as an unknown name, before anything is read from it.
    const std::int32_t offset = context ? context->offsetOfVariableName(name) : -1;
    if (offset < 0) return;
    showVariableValue(name, context->valueAtOffset(offset), context->isVariableSetAtOffset(offset));
}

namespace {

// The tree is cleared when the program goes, also while the explorer is hidden: a kept
// item counts only while the tree still holds it.
bool explorerTreeHolds(const TreeView* tree, TreeNode* n, const TreeNode* item) {
    // Compares addresses and follows links from the tree's own nodes only; item itself is not
    // dereferenced, so it may point to a node that is gone.
    for (; n; n = tree->getNextSiblingItem(n))
        if (n == item || explorerTreeHolds(tree, tree->getChildItem(n), item)) return true;
    return false;
}

}  // namespace

const ExplorerNode* Explorer::ancestorOfSelected(int levels) const {
    // The kept pointer is checked against the tree before its parent is read; an item no longer
    // there counts as no selection.
    TreeNode* up = selectedItem_ && explorerTreeHolds(tree_, tree_->getChildItem(tree_->getRootItem()), selectedItem_)
                       ? selectedItem_
                       : nullptr;
    // Climbs one parent per level. For a variable under "Library Globals", level 1 is that folder
    // and level 2 the library that holds it. Running out of parents gives null, as does an
    // ancestor without a node.
    for (int i = 0; up && i < levels; ++i) up = up->parent;
    return up ? nodeOf(up->item) : nullptr;
}

Explorer* Explorer::cmViewUndeclaredGlobal() {
    // A variable's node carries no object, so the item's label serves as the name to look up, here
    // and in the other variable commands.
    displayUndeclaredGlobalValue(selectedLabel_.c_str());
    return this;
}

Explorer* Explorer::cmViewDeclaredGlobal() {
    displayDeclaredGlobalValue(selectedLabel_.c_str());
    return this;
}

Explorer* Explorer::cmViewLibraryGlobal() {
    // The label alone does not tell which library is meant; that comes from the item's place in
    // the tree. Without that ancestor nothing is shown.
    if (const ExplorerNode* library = ancestorOfSelected(2))
        displayLibraryGlobalValue(selectedLabel_.c_str(), dynamic_cast<Library*>(library->object));
    return this;
}

Explorer* Explorer::cmViewLocalVariable() {
    if (const ExplorerNode* context = ancestorOfSelected(2))
        displayLocalVariableValue(selectedLabel_.c_str(), dynamic_cast<Context*>(context->object));
    return this;
}

void Explorer::openSelected() {
    // Variables have no window and show their value instead; the remaining kinds are left to
    // cmOpen, which passes over those it cannot open.
    switch (selected_.kind) {
    case ExplorerNode::undeclaredGlobal: cmViewUndeclaredGlobal(); break;
    case ExplorerNode::declaredGlobal: cmViewDeclaredGlobal(); break;
    case ExplorerNode::localLibraryGlobal:
    case ExplorerNode::importedLibraryGlobal: cmViewLibraryGlobal(); break;
    case ExplorerNode::localVariable: cmViewLocalVariable(); break;
    default: cmOpen();
    }
}

Explorer* Explorer::cmReferencesToGlobal() {
    if (WorkspaceFrame* frame = mainWindow())
        frame->findDlg()->findStartingInLevelSearchFor(frame->rootContext(), FindSpec::entireProgram,
                                                      selectedLabel_.c_str());
    return this;
}

// A variable of the program's own library is looked for among its functions, one of an
// imported library in that library.
Explorer* Explorer::cmReferencesToLibraryGlobal() {
    WorkspaceFrame* frame = mainWindow();
    if (!frame) return this;
    const ExplorerNode* library = ancestorOfSelected(2);
    // The whole program is the fallback when the library above the variable is not found; the
    // branches below narrow it. Scope and level must change together, as the level says what the
    // object is searched as.
    Object* scope = frame->rootContext();
    std::int32_t level = FindSpec::entireProgram;
    if (library && selected_.kind == ExplorerNode::localLibraryGlobal) {
        scope = library->object;
        level = FindSpec::localFunctions;
    } else if (library && selected_.kind == ExplorerNode::importedLibraryGlobal) {
        scope = library->object;
        level = FindSpec::importedLibrary;
    }
    frame->findDlg()->findStartingInLevelSearchFor(scope, level, selectedLabel_.c_str());
    return this;
}

Explorer* Explorer::cmReferencesToLocalVariable() {
    WorkspaceFrame* frame = mainWindow();
    const ExplorerNode* context = ancestorOfSelected(2);
    // The kind of the context's node goes along as the level, so this works in user objects and
    // functions alike. The final false keeps the user objects inside out of the search. Without
    // the context there is no wider search, unlike for a library variable.
    if (frame && context)
        frame->findDlg()->findStartingInLevelSearchFor(context->object, context->kind, selectedLabel_.c_str(), false);
    return this;
}

Explorer* Explorer::cmDelete() {
    // The window is looked up before asking, so a node without one brings no question.
    // deleteSelected then looks it up again from the selection.
    if (ContextCarrier* window = windowOf(selected_); window && confirmDeletionOf(window)) deleteSelected();
    return this;
}

// The window goes with its context: the selection must not outlive it.
void Explorer::deleteSelected() {
    // Fetched first, because windowOf reads the selection that is cleared below. Clearing comes
    // before deleteContext, so that whatever the deletion sets off finds no reference to the
    // vanishing context in selected_.
    ContextCarrier* window = windowOf(selected_);
    if (!window || isMainProgram(selected_)) return;
    selected_ = {0, nullptr};
    selectedLabel_.clear();
    window->deleteContext();
}

bool Explorer::cmCopyAllowed() {
    WorkspaceFrame* frame = mainWindow();
    RootContext* program = frame ? frame->rootContext() : nullptr;
    const Context* function = contextOf(selected_);
    // False when the selected object is no Context or its name is already among the local
    // functions. The Insert key does not ask this and leaves a taken name to the copying.
    return program && function && !program->localFunctionNamed(function->name());
}

// The copy goes into the program's own functions, renamed when the name is taken.
Explorer* Explorer::cmCopyExtUFToLocalUFLib() {
    // The kind is tested again because the command can come from the key as well as from the menu;
    // a local function has a window too but is not to be copied.
    ContextCarrier* window = selected_.kind == ExplorerNode::importedFunction ? windowOf(selected_) : nullptr;
    if (!window) return this;
    // The window is both receiver and argument; msgSend takes the argument as a Word, hence the
    // cast.
    msgSend(window, "cloneExtUF:", reinterpret_cast<Word>(window));
    return this;
}

std::string Explorer::nameSpaceText(const NameSpace* names) {
    std::string text;
    char line[512];
    auto entry = [&](int i, const char* name, std::int16_t type, const Object* value) {
        // An entry is cut at 511 characters, its line ends included, when a name is very long. The
        // value is printed as an address, not by its contents.
        std::snprintf(line, sizeof line, "%3d:  Name '%s'     Type '%s'     Value 0x%lx\n\n", i, name ? name : "",
                      nameSpaceTypeName(type), static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(value)));
        text += line;
    };
    if (!names) return text;
    for (int i = 0; i < names->size(); ++i)
        entry(i, names->nameAtOffset(i), names->typeAtOffset(i), names->valueAtOffset(i));
    // The heading is written only if chained entries follow. Their numbers start again at 0.
    if (names->chainedSize() == 0) return text;
    text += "\n*** Chained NameSpaces ***\n\n";
    for (int i = 0; i < names->chainedSize(); ++i)
        entry(i, names->chainedNameAtOffset(i), names->chainedTypeAtOffset(i), names->chainedValueAtOffset(i));
    return text;
}

Explorer* Explorer::cmViewNameSpace() {
    Context* context = contextOf(selected_);
    if (!context) return this;
    Owned<OKBox> box(OKBox::new_());
    box->title((std::string("Name Space for ") + (context->name() ? context->name() : "")).c_str());
    box->printLines(nameSpaceText(context->nameSpace()).c_str());
    // Sized after title and lines are in, and centred after that, since the centred place depends
    // on the size.
    box->setDefaultExtent();
    box->centerWithin(currentDispDriver);
    box->edit();
    return this;
}

Explorer* Explorer::cmDescription() {
    // A compiled or remote function has no window, so its description is shown from the object
    // itself. Other nodes without a window do nothing.
    if (ContextCarrier* window = windowOf(selected_))
        window->editDescription();
    else if (isCompiledOrRemote(selected_.kind))
        DevCarrier::showDescription(selected_.object);
    return this;
}

Explorer* Explorer::cmProperties() {
    if (ContextCarrier* window = windowOf(selected_)) window->setProperties();
    return this;
}

// A compiled or remote function is called through the library above it.
std::optional<CallGenerator> Explorer::generatorOfSelected() const {
    if (ContextCarrier* window = windowOf(selected_)) return window->callGenerator();
    // The function's item hangs directly under its library, hence one level, where a variable
    // needs two because of its folder.
    const ExplorerNode* library = ancestorOfSelected(1);
    const auto* functions = library ? dynamic_cast<const Library*>(library->object) : nullptr;
    // Everything used below is checked here; a missing part gives an empty optional, and generate
    // then does nothing.
    if (!isCompiledOrRemote(selected_.kind) || !selected_.object || !functions || !functions->name()) return {};
    // The call is named by library and function: "beep" in library "snd" becomes "snd.beep", and
    // two inputs, the first unnamed and the second "A", are passed as "B, A".
    return CallGenerator{std::string(functions->name()) + "." + selectedLabel_, inputNamesOf(selected_.object),
                         functions->libType()};
}

Explorer* Explorer::generate(void (CallGenerator::*operation)() const) {
    // The five commands below differ only in the member they pass. Permission is asked here as
    // well, so it holds even for a call that does not come from the menu.
    if (const auto generator = generatorOfSelected(); generator && genCallBoxAllowed()) ((*generator).*operation)();
    return this;
}

Explorer* Explorer::genCallBox() { return generate(&CallGenerator::callBox); }
Explorer* Explorer::genFormulaCallBox() { return generate(&CallGenerator::formulaCallBox); }
Explorer* Explorer::genIfThenElseBox() { return generate(&CallGenerator::ifThenElseBox); }
Explorer* Explorer::genShowPanel() { return generate(&CallGenerator::showPanel); }
Explorer* Explorer::genHidePanel() { return generate(&CallGenerator::hidePanel); }

// Delete on a user object or local function asks first, Shift+Delete does not; the main
// program stays. Insert copies an imported function into the program's own.
Explorer* Explorer::keyPressedOnSelected() {
    // Insert is settled first, as an imported function is not among the deletable kinds and would
    // be turned away below.
    if (currentEvent.keyCode == keyInsert && selected_.kind == ExplorerNode::importedFunction)
        return cmCopyExtUFToLocalUFLib();
    const bool deletable = selected_.kind == ExplorerNode::userObject || selected_.kind == ExplorerNode::localFunction;
    if (currentEvent.keyCode != keyDelete || !deletable || isMainProgram(selected_)) return this;
    ContextCarrier* window = windowOf(selected_);
    // Shift is tested before the question, so with it held the box does not appear. Without a
    // window neither happens.
    if (window && ((currentEvent.modifiers & modifierShift) || confirmDeletionOf(window))) deleteSelected();
    return this;
}

}  // namespace qel
