/*
 * Shows a program's variables as a tree and opens a value window on a double click. showFor fills
 * the tree and then runs the dialog; fill adds the globals, the main program, the local functions
 * and the imported libraries, in that order. Every item goes in through insert, and only the items
 * made by variable carry a ShownVariable, which the callback reads back. The records point at the
 * live values, which must therefore outlast the dialog.
 */
#include "editor/viewglobalsdlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/pushedcursor.h"
#include "editor/valuewindow.h"
#include "model/declglobs.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/nportdev.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/treeview.h"
#include "toolkit/viewgroup.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/hal.h"

namespace qel {

// What a variable's item carries: the value stays its variable's.
struct ViewGlobalsDlg::ShownVariable {
    Container* value;
    // Taken when the tree is filled, not when the value is shown.
    bool setYet;
};

QEL_DEFINE_CLASS(ViewGlobalsDlg, nullptr,
                 QEL_METHOD("viewGlobalsCallback:withParam:", &ViewGlobalsDlg::viewGlobalsCallbackWithParam));

namespace {

// Each variable of a table, in alphabetical order.
template <class Each>
void eachByName(DeclSymTab* table, Each each) {
    // A missing table counts as an empty one.
    if (!table) return;
    std::vector<int> rows(table->size());
    // Row numbers are sorted instead of the table, whose offsets must keep matching its values.
    // The comparison heeds case: a table of b, a, C gives the rows 2, 1, 0, which reads C, a, b.
    for (int i = 0; i < table->size(); ++i) rows[i] = i;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return std::string(table->nameAt(a)) < std::string(table->nameAt(b)); });
    for (int i : rows) each(table->nameAt(i), table->valueAtOffset(i), table->setYetAtOffset(i) != 0);
}

// The library keeps the order the listing puts its functions in: by name, case aside.
std::vector<Context*> functionsSortedByName(Library* library) {
    Collection* list = library->libObjects();
    // The members are copied out before the sort, as the loop below overwrites the library's
    // collection in place.
    std::vector<NPortDevice*> all;
    for (int i = 0; i < library->size(); ++i) all.push_back(library->at(i));
    std::stable_sort(all.begin(), all.end(),
                     [](const NPortDevice* a, const NPortDevice* b) { return a->nameIMatch(b) < 0; });
    std::vector<Context*> functions;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Puts each member back at its sorted position, so showing the dialog reorders the library
        // itself. Members that are not contexts are sorted and stored along with the others but
        // left out of the answer.
        list->atPut(static_cast<int>(i), all[i]);
        if (auto* f = dynamic_cast<Context*>(all[i])) functions.push_back(f);
    }
    return functions;
}

}  // namespace

Object* ViewGlobalsDlg::initialize() {
    super::initialize();
    tree_ = TreeView::new_();
    tree_->styleFlags(TreeView::hasButtons | TreeView::hasLines);
    tree_->dependentMessage(this, "viewGlobalsCallback:withParam:");
    folderClosed_ = tree_->addImageNamed("foldercl_intBmp");
    folderOpen_ = tree_->addImageNamed("folderop_intBmp");
    global_ = tree_->addImageNamed("global_intBmp");
    local_ = tree_->addImageNamed("local_intBmp");
    userFunction_ = tree_->addImageNamed("userfunc_intBmp");
    userObject_ = tree_->addImageNamed("userobj_intBmp");
    fieldVG()->edge(true);
    addField(tree_);
    title("View Variables");
    allowUserResize(true);
    return this;
}

// Leaves 100 units of the main window free in each direction, up to a limit of 400 by 440: a
// window of 1000 by 500 gives 400 by 400.
PackedPoint ViewGlobalsDlg::sizeWithin(PackedPoint mainWindow) {
    return {std::min(mainWindow.x() - 100, 400), std::min(mainWindow.y() - 100, 440)};
}

void ViewGlobalsDlg::showFor(RootContext* program) {
    Owned<ViewGlobalsDlg> dialog(ViewGlobalsDlg::new_());
    {
        // The inner block ends the busy cursor once the tree is filled, before edit waits for the
        // user.
        PushedCursor busy(waitCursor);
        dialog->fill(program);
    }
    if (DispDriver* d = currentDispDriver) {
        // The size is set first, since centring depends on it.
        dialog->outsideExtent(sizeWithin(d->extent()));
        dialog->centerWithin(d);
    }
    dialog->edit();
}

// The one place where tree items are made. A null variable makes an item without data, which a
// double click ignores.
TreeNode* ViewGlobalsDlg::insert(TreeNode* parent, const char* text, int image, int selectedImage, bool open,
                                 ShownVariable* variable) {
    TreeItem r;
    r.mask = TreeItem::maskText | TreeItem::maskImage | TreeItem::maskSelectedImage | TreeItem::maskState;
    // The owned-data flag goes with the record that variable allocates; nothing in this class
    // frees it.
    if (variable) r.mask |= TreeItem::maskData | TreeItem::maskOwnedData;
    r.text = const_cast<char*>(text);
    r.image = std::int16_t(image);
    r.selectedImage = std::int16_t(selectedImage);
    // The mask names the expanded bit even for a closed item, so that a state of 0 says closed
    // instead of leaving the bit unspecified.
    r.stateMask = TreeItem::stateExpanded;
    r.state = open ? TreeItem::stateExpanded : 0;
    r.data = reinterpret_cast<std::intptr_t>(variable);
    return tree_->insertItemWithParentAfterChild(&r, parent, TreeView::insertLast);
}

TreeNode* ViewGlobalsDlg::folder(TreeNode* parent, const char* text, bool open) {
    return insert(parent, text, folderClosed_, folderOpen_, open, nullptr);
}

TreeNode* ViewGlobalsDlg::variable(TreeNode* parent, const char* text, int image, Object* value, bool setYet) {
    // Raw memory from malloc, filled by plain assignment. That works because the record holds just
    // a pointer and a bool; a member with a constructor, such as a string, would need another way
    // to be made.
    auto* shown = static_cast<ShownVariable*>(std::malloc(sizeof(ShownVariable)));
    *shown = {dynamic_cast<Container*>(value), setYet};
    // The same image serves both states, as selecting a variable does not open it the way it does
    // a folder.
    return insert(parent, text, image, image, false, shown);
}

// The declared globals by name, then the undeclared ones by name.
void ViewGlobalsDlg::showGlobals(TreeNode* parent, int level, int expandTo) {
    const int undeclared = Hal::globalSymbolTableSize();
    // Without a global of either sort there is no Globals folder at all.
    if (!DeclGlobs::hasDeclaredVars() && undeclared == 0) return;
    // An item starts open while its level is below expandTo: with a limit of 3, levels 0 to 2 are
    // open and level 3 is closed.
    TreeNode* globals = folder(parent, "Globals", level < expandTo);
    eachByName(DeclGlobs::declaredVars(), [&](const char* name, Container* value, bool setYet) {
        variable(globals, name, global_, value, setYet);
    });
    std::vector<std::string> names;
    for (int i = 0; i < undeclared; ++i) names.emplace_back(Hal::globalSymbolNameAt(i));
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The cut affects the shown text alone: a name of 90 characters shows its first 75 and the
        // suffix, while the lookup below uses the full name. Undeclared globals have no set flag
        // to ask for, so they are passed as set.
        const std::string text = name.substr(0, 75) + " (undeclared)";
        variable(globals, text.c_str(), global_, Hal::atGlobalSymbol(name.c_str()), true);
    }
}

// The context's variables in the order declared, then its user objects one level deeper.
void ViewGlobalsDlg::showContext(Context* context, TreeNode* parent, int level, int expandTo) {
    // Ends the whole branch: the user objects inside such a context are not visited either.
    if (!context->hasDeclaredVars()) return;
    const int image = context->isUserObject() ? userObject_ : userFunction_;
    TreeNode* node = insert(parent, context->name() ? context->name() : "", image, image, level < expandTo, nullptr);
    if (DeclSymTab* table = context->declaredVars())
        for (int i = 0; i < table->size(); ++i)
            variable(node, table->nameAt(i), local_, table->valueAtOffset(i), table->setYetAtOffset(i) != 0);
    // Recurses into user objects only; other devices are passed over. The new node becomes the
    // parent, so the tree nests as the contexts do.
    for (int i = 0; i < context->numDevices(); ++i)
        if (auto* inner = dynamic_cast<Context*>(context->deviceAt(i)); inner && inner->isUserObject())
            showContext(inner, node, level + 1, expandTo);
}

// A named library gets its own folder; its own variables by name, then its functions'
// by function name.
void ViewGlobalsDlg::showLibrary(LocUFLib* library, TreeNode* parent, int level, int expandTo) {
    if (!library->hasDeclaredVars()) return;
    // An unnamed library adds no folder of its own, and its contents go straight under the parent.
    TreeNode* top = library->name() ? folder(parent, library->name(), level < expandTo) : parent;
    if (library->numDeclaredVars() > 0) {
        TreeNode* own = folder(top, "Library Globals", level < expandTo);
        eachByName(library->declaredVars(), [&](const char* name, Container* value, bool setYet) {
            variable(own, name, global_, value, setYet);
        });
    }
    // Functions sit one level below the library. fill passes level 0 and a limit of 1, so the
    // library's folders start open and its functions closed.
    for (Context* f : functionsSortedByName(library)) showContext(f, top, level + 1, expandTo);
}

// Starts from an empty tree, so it can be called again. Without a program the globals are still
// shown.
ViewGlobalsDlg* ViewGlobalsDlg::fill(RootContext* program) {
    tree_->deleteAllItems();
    showGlobals(TreeView::insertRoot, 0, 3);
    if (!program) return this;
    if (program->hasDeclaredVars()) showContext(program, TreeView::insertRoot, 0, 3);
    // Narrows a library to one that can hold variables and has some. A null result covers a
    // missing library, one of another class and one without variables, so the callers need a
    // single test.
    const auto withVariables = [](Library* library) {
        auto* functions = dynamic_cast<LocUFLib*>(library);
        return functions && functions->hasDeclaredVars() ? functions : nullptr;
    };
    if (LocUFLib* local = withVariables(program->localFunctions())) {
        TreeNode* under = folder(TreeView::insertRoot, "Local UserFunctions", true);
        showLibrary(local, under, 0, 1);
    }
    // Collected before anything is inserted, so the Imported Libraries folder appears only when it
    // has something to hold.
    std::vector<LocUFLib*> imported;
    for (Library* library : program->librariesOfType(Library::importedUserFunctions))
        if (LocUFLib* l = withVariables(library)) imported.push_back(l);
    if (imported.empty()) return this;
    TreeNode* under = folder(TreeView::insertRoot, "Imported Libraries", true);
    for (LocUFLib* library : imported) showLibrary(library, under, 0, 1);
    return this;
}

ViewGlobalsDlg* ViewGlobalsDlg::viewGlobalsCallbackWithParam(int code, TreeItem* item) {
    // Folders and contexts were inserted without data, so a double click on them stops here, as
    // does any other notice from the tree.
    if (code != TreeView::dblClick || !item || !(item->mask & TreeItem::maskData) || !item->data) return this;
    const auto* shown = reinterpret_cast<const ShownVariable*>(item->data);
    // The title is the item's text, so an undeclared global keeps its suffix, and a shortened name
    // stays shortened, in the window too.
    showVariableValue(item->text, shown->value, shown->setYet);
    return this;
}

}  // namespace qel
