/*
 * Shows which objects of the open program call which functions, as a tree. refresh passes the
 * session's program to fillTree, which empties the tree and adds the main program, the local
 * functions and the imported libraries in turn. showCallGraphOnTree walks each context and calls
 * itself for user objects inside it, while showCalleesOnTree lists what one object calls. Every
 * item carries its object's pointer, or nil for a heading, and the double-click callback reads it
 * back.
 */
#include "editor/callgraphdlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/objectinview.h"
#include "model/editorlinks.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stdcursors.h"
#include "toolkit/treeview.h"
#include "toolkit/viewgroup.h"
#include "values/runsession.h"

namespace qel {

// The selector must match the string given to dependentMessage in initialize, or the tree's
// notifications would not find the method.
QEL_DEFINE_CLASS(CallGraphDlg, nullptr,
                 QEL_METHOD("callGraphCallback:withParam:", &CallGraphDlg::callGraphCallbackWithParam));

namespace {

TreeNode* insert(TreeView* tree, TreeNode* parent, const std::string& text, NPortDevice* object, bool open) {
    TreeItem r;
    // The mask tells the tree which members of the item count, so a member set below needs its bit
    // here.
    r.mask = TreeItem::maskText | TreeItem::maskData | TreeItem::maskState;
    r.text = const_cast<char*>(text.c_str());
    // The pointer travels as an integer and callGraphCallbackWithParam casts it back to
    // NPortDevice, so nothing but an NPortDevice or nil may be stored here.
    r.data = reinterpret_cast<std::intptr_t>(object);
    r.stateMask = TreeItem::stateExpanded;
    r.state = open ? TreeItem::stateExpanded : 0;
    return tree->insertItemWithParentAfterChild(&r, parent, TreeView::insertLast);
}

// "Caller: is inferred, 2 calls:" with one child per function called, named by where
// it lives.
void showCalleesOnTree(NPortDevice* caller, TreeView* tree, TreeNode* parent) {
    // The collection belongs to this function and is released at its end; a nil one counts as no
    // callees.
    Owned<Collection> callees(caller->allCallees());
    const int n = callees ? callees->size() : 0;
    TreeNode* node =
        insert(tree, parent, caller->callGraphInfo() + ", " + std::to_string(n) + " call" + (n > 1 ? "s:" : ":"),
               caller, true);
    for (int i = 0; i < n; ++i) {
        // An entry that is no NPortDevice gives nil, and its item then reads "<UF not found>" and
        // carries no object to show.
        auto* callee = dynamic_cast<NPortDevice*>(callees->at(i));
        OwnedBlock<char> location(callee ? callee->objectLocation() : nullptr);
        insert(tree, node, location ? location.get() : "<UF not found>", callee, true);
    }
}

// The objects inside the library's user functions, at every depth.
long devicesInFunctionsOf(const Library* library) {
    long n = 0;
    // Entries that are no Context add nothing here, though they still count in the library's size.
    for (int i = 0; i < library->size(); ++i)
        if (const auto* function = dynamic_cast<const Context*>(library->at(i))) n += function->numChildDevices();
    return n;
}

// The imported libraries of user functions, as the tree counts them.
struct ImportedCounts {
    long libraries = 0, functions = 0, devices = 0;
};

ImportedCounts importedCounts(const RootContext* program) {
    ImportedCounts c;
    for (const Library* library : program->librariesOfType(Library::importedUserFunctions)) {
        ++c.libraries;
        c.functions += library->size();
        c.devices += devicesInFunctionsOf(library);
    }
    return c;
}

}  // namespace

Object* CallGraphDlg::initialize() {
    super::initialize();
    // The tree is made before fillTree can be called on it through refresh.
    tree_ = TreeView::new_();
    tree_->styleFlags(TreeView::hasButtons | TreeView::hasLines);
    tree_->dependentMessage(this, "callGraphCallback:withParam:");
    // Deep calls push their names past a narrow window's edge.
    tree_->tipsEnabled(true);
    fieldVG()->edge(false);
    addField(tree_);
    title("Call Graph");
    allowUserResize(true);
    return this;
}

ToolWindow::Place& CallGraphDlg::place() {
    // The place is static and so outlives a single window; all windows of the class would share
    // it.
    static Place kept;
    return kept;
}

// 100 less than the main window each way, at most 600 by 440.
PackedPoint CallGraphDlg::firstSize() const {
    // A main window of 640 by 480 gives 540 by 380, and one of 1024 by 768 is capped at 600 by
    // 440. With no display driver, 700 by 540 stands in and gives 600 by 440.
    const PackedPoint area = currentDispDriver ? currentDispDriver->extent() : PackedPoint{700, 540};
    return {std::min(area.x() - 100, 600), std::min(area.y() - 100, 440)};
}

TreeNode* CallGraphDlg::showCallGraphOnTree(Context* context, TreeView* tree, TreeNode* parent, int level,
                                            int expandTo) {
    // With expandTo 3 the context at level 0 and user objects at levels 1 and 2 start open, and
    // deeper ones start closed. With expandTo 1 only the context itself is open.
    TreeNode* node = insert(tree, parent, context->callGraphInfo(), context, level < expandTo);
    for (int i = 0; i < context->numDevices(); ++i) {
        NPortDevice* d = context->deviceAt(i);
        // The tests exclude each other: an object with callees shows those and is not walked as a
        // context, and a user object without callees is entered. Other objects get no item.
        if (d->numCallees() >= 1) {
            showCalleesOnTree(d, tree, node);
        } else if (auto* inner = dynamic_cast<Context*>(d); inner && d->isUserObject()) {
            showCallGraphOnTree(inner, tree, node, level + 1, expandTo);
        }
    }
    return node;
}

// The main program, then its local functions by name, then each imported library's
// functions in library order.
void CallGraphDlg::fillTree(RootContext* program, TreeView* tree) {
    tree->deleteAllItems();
    if (!program) return;
    // The graph is created before the walk below asks the objects for their callees.
    program->createCallGraph();
    const ImportedCounts imported = importedCounts(program);
    // The 1 stands for the main program. With 10 objects in it, 2 local functions holding 7, and 3
    // imported functions holding 20, the total is 1 + 10 + 2 + 7 + 3 + 20 = 43.
    const long total = 1L + program->numChildDevices() + program->numLocUFs() + program->numLocDevices() +
                       imported.functions + imported.devices;
    TreeNode* top = insert(tree, TreeView::insertRoot, "Program Call Graph (" + std::to_string(total) + " devices total)",
                           program, true);
    showCallGraphOnTree(program, tree, top, 0, 3);
    LocUFLib* library = program->localFunctions();
    if (library && library->size() > 0) {
        TreeNode* local = insert(tree, top,
                                 "Local UserFunctions (" + std::to_string(program->numLocDevices()) + " devs in " +
                                     std::to_string(program->numLocUFs()) + " UFs)",
                                 nullptr, true);
        // Sorting works on a separate vector, so the library keeps its own order.
        std::vector<Context*> functions;
        for (int i = 0; i < library->size(); ++i)
            if (auto* f = dynamic_cast<Context*>(library->at(i))) functions.push_back(f);
        // The sort is stable, so functions whose names compare equal stay in library order; a nil
        // name compares as an empty one.
        std::stable_sort(functions.begin(), functions.end(), [](const Context* a, const Context* b) {
            return sc_stricmp(a->name() ? a->name() : "", b->name() ? b->name() : "") < 0;
        });
        for (Context* f : functions) showCallGraphOnTree(f, tree, local, 0, 1);
    }
    // Without imported libraries the "External Libraries" heading is left out. Anything added
    // after this return would be skipped as well.
    if (imported.libraries == 0) return;
    TreeNode* external = insert(tree, top,
                                "External Libraries (" + std::to_string(imported.devices) + " devs in " +
                                    std::to_string(imported.libraries) + " libs, " +
                                    std::to_string(imported.functions) + " UFs)",
                                nullptr, true);
    for (Library* library : program->librariesOfType(Library::importedUserFunctions)) {
        TreeNode* node = insert(tree, external,
                                std::string(library->name() ? library->name() : "") + " (" +
                                    std::to_string(devicesInFunctionsOf(library)) + " devices in " +
                                    std::to_string(library->size()) + " UFs)",
                                nullptr, true);
        for (int i = 0; i < library->size(); ++i)
            if (auto* f = dynamic_cast<Context*>(library->at(i))) showCallGraphOnTree(f, tree, node, 0, 1);
    }
}

ToolWindow* CallGraphDlg::refresh() {
    // The driver is held in a local so that the cursor is popped from the same one it was pushed
    // on.
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    // With no program open the cast gives nil, and fillTree leaves the tree empty.
    fillTree(dynamic_cast<RootContext*>(processSession().program), tree_);
    if (d) d->popCursor();
    if (isActive()) repaint();
    return this;
}

CallGraphDlg* CallGraphDlg::callGraphCallbackWithParam(int code, TreeItem* item) {
    // Headings such as "Local UserFunctions" carry nil data, so a double click on them brings
    // nothing into view.
    if (code == TreeView::dblClick && item && item->data)
        bringObjectIntoView(reinterpret_cast<NPortDevice*>(item->data), true);
    return this;
}

}  // namespace qel
