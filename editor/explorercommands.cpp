// Explorer: what the user does with a node: a menu by node kind on the right button,
// whose commands act on the node of the newest notification that carried one.

#include <string>

#include "editor/contextcarrier.h"
#include "editor/explorer.h"
#include "editor/finddlg.h"
#include "editor/objectinview.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/findengine.h"
#include "model/library.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"

namespace qel {

namespace {

constexpr const char* openItem = R"(("&Open" [desc "Opens the selected item"] cmOpen))";
constexpr const char* findItem =
    R"(("Find..." [visibleWhen cmContextNotSecured] [desc "Initiates Find, starting at the selected item"] cmFind))";
constexpr const char* documentItem =
    R"(("Document..." [desc "Initiates Save Documentation, starting at the selected item"] cmDocument))";
constexpr const char* explorercommandsCallsItem =
    R"(("C&alls" [visibleWhen cmContextNotSecured] [desc "Displays list of UserFunctions the selected item calls"] cmCalls))";
constexpr const char* explorercommandsCalledByItem =
    R"(("Called &By" [desc "Displays list of UserFunctions the selected item is called by"] cmCallers))";
constexpr const char* referencesItem =
    R"(("&References" [desc "Finds all references to selected global"] cmReferencesToGlobal))";
constexpr const char* printItem =
    R"(("Print..." [desc "Initiates Print, starting at the selected item"] cmPrint))";
constexpr const char* printProgramItem = R"(("Print Program..." [desc "Prints the entire program"] cmPrint))";
constexpr const char* printExplorerItem =
    R"(("Print Program Explorer..." [desc "Prints a fully expanded Program Explorer"] cmPrintExp))";
constexpr const char* bar = "[separator]";

WorkspaceFrame* mainWindow() { return dynamic_cast<WorkspaceFrame*>(mainFrame); }

Context* contextOf(const ExplorerNode& node) { return dynamic_cast<Context*>(node.object); }

bool isUserFunctionOrObject(std::int32_t kind) {
    return kind == ExplorerNode::userObject || kind == ExplorerNode::localFunction ||
           kind == ExplorerNode::importedFunction;
}

// The window of the node's user object or function; nil for other nodes and for the
// main program, whose window is the main window's own.
ContextCarrier* windowOf(const ExplorerNode& node) {
    Context* context = contextOf(node);
    if (!isUserFunctionOrObject(node.kind) || !context || dynamic_cast<RootContext*>(context)) return nullptr;
    return ContextCarrier::forContext(context);
}

}  // namespace

std::string Explorer::contextMenuText() const {
    std::string text;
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
        break;
    case ExplorerNode::localFunction:
    case ExplorerNode::importedFunction:
        add({openItem, findItem, printItem, documentItem, bar, explorercommandsCallsItem, explorercommandsCalledByItem});
        break;
    case ExplorerNode::declaredGlobal:
        add({referencesItem});
        break;
    default:
        break;
    }
    return text;
}

Explorer* Explorer::performTreeItemContextMenu() {
    const std::string text = contextMenuText();
    if (text.empty()) return this;
    Owned<MenuView> menu(MenuView::new_());
    menu->receiver(this);
    menu->readFromString(text.c_str());
    menu->performMenuAt(currentEvent.position);
    return this;
}

bool Explorer::cmContextNotSecured() {
    ContextCarrier* window = windowOf(selected_);
    return !window || window->notSecured();
}

Explorer* Explorer::cmOpen() {
    if (isUserFunctionOrObject(selected_.kind) && selected_.object) bringObjectIntoView(selected_.object, true);
    return this;
}

Explorer* Explorer::cmFind() {
    if (WorkspaceFrame* frame = mainWindow()) frame->findDlg()->findStartingInLevel(selected_.object, selected_.kind);
    return this;
}

// A library's node carries no object: its library is found by the node's label.
Explorer* Explorer::cmPrint() {
    WorkspaceFrame* frame = mainWindow();
    if (!frame) return this;
    Object* context = contextOf(selected_);
    if (selected_.kind == ExplorerNode::importedLibrary && frame->rootContext())
        context = frame->rootContext()->getLibraryNamed(selectedLabel_.c_str());
    frame->printFromContext(selected_.kind, context);
    return this;
}

Explorer* Explorer::cmPrintExp() {
    if (WorkspaceFrame* frame = mainWindow()) frame->printExplorerOnly();
    return this;
}

Explorer* Explorer::cmDocument() {
    if (WorkspaceFrame* frame = mainWindow()) frame->documentIn(selected_.kind, contextOf(selected_));
    return this;
}

Explorer* Explorer::cmCalls() {
    if (WorkspaceFrame* frame = mainWindow()) frame->findDlg()->postCallees(contextOf(selected_));
    return this;
}

Explorer* Explorer::cmCallers() {
    if (WorkspaceFrame* frame = mainWindow()) frame->findDlg()->postCallers(contextOf(selected_));
    return this;
}

Explorer* Explorer::cmReferencesToGlobal() {
    if (WorkspaceFrame* frame = mainWindow())
        frame->findDlg()->findStartingInLevelSearchFor(frame->rootContext(), FindSpec::entireProgram,
                                                      selectedLabel_.c_str());
    return this;
}

}  // namespace qel
