/*
 * Shows the configured interfaces and instruments as a tree and offers buttons to change them or
 * to create an I/O object from the selected one. The shared IODevCreat manager owns the data, the
 * selection and the rules for which buttons are on; the dialog only mirrors them. The actions that
 * change the configuration call the manager and then fillTree, which rebuilds the tree and the
 * buttons. Creating an object stores its text in objectText_ and closes the dialog, and run
 * returns that text.
 */
#include "editor/instrumentmanagerdlg.h"

#include <optional>

#include "editor/deviceconfigdlg.h"
#include "editor/interfaceconfigdlg.h"
#include "editor/reported.h"
#include "editor/workspaceframe.h"
#include "instio/deviceeditor.h"
#include "instio/interfaceeditor.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "kinds/operatordialogs.h"
#include "model/runcontrol.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/mdiframe.h"
#include "toolkit/okbox.h"
#include "toolkit/statusbar.h"
#include "toolkit/titledvg.h"
#include "toolkit/treeview.h"
#include "toolkit/viewgroup.h"
#include "toolkit/window.h"

namespace qel {

// These strings are the selectors that initialize gives to the buttons and the tree. A name
// changed here must be changed there too, or the message finds no method.
QEL_DEFINE_CLASS(InstrumentManagerDlg, nullptr, QEL_METHOD("addDevice", &InstrumentManagerDlg::addDevice),
                 QEL_METHOD("deleteDevice", &InstrumentManagerDlg::deleteDevice),
                 QEL_METHOD("editDevice", &InstrumentManagerDlg::editDevice),
                 QEL_METHOD("refreshDevice", &InstrumentManagerDlg::refreshDevice),
                 QEL_METHOD("createDirectIO", &InstrumentManagerDlg::createDirectIO),
                 QEL_METHOD("createPanelDriver", &InstrumentManagerDlg::createPanelDriver),
                 QEL_METHOD("createComponentDriver", &InstrumentManagerDlg::createComponentDriver),
                 QEL_METHOD("createPlugPlay", &InstrumentManagerDlg::createPlugPlay),
                 QEL_METHOD("saveConfig", &InstrumentManagerDlg::saveConfig),
                 QEL_METHOD("cancelEdit", &InstrumentManagerDlg::cancelEdit),
                 QEL_METHOD("printConfig", &InstrumentManagerDlg::printConfig),
                 QEL_METHOD("help", &InstrumentManagerDlg::help),
                 QEL_METHOD("fpTreeViewCallback:withParam:", &InstrumentManagerDlg::treeCallbackWithParam));

namespace {

// The tree's images, in the order of the model's ManagerImage.
constexpr const char* images[] = {"inst_intBmp", "instlive_intBmp", "instfnd_intBmp", "foldercl_intBmp", "intf_intBmp"};

// Codes that the tree puts in the item's data field when it reports a key press.
constexpr int deleteKey = 18;
constexpr int insertKey = 17;

TitledVG* instrumentmanagerdlgTitled(const char* title, ViewGroup* into) {
    TitledVG* group = TitledVG::new_();
    group->title(title);
    group->makeVertical()->canStretchY(false);
    group->attachTo(into);
    return group;
}

Button* button(const char* label, Object* receiver, Selector message, ViewGroup* into) {
    Button* b = Button::new_();
    b->label(label);
    b->action(Block::new_()->receiverSelector(receiver, message));
    b->canStretchX(true);
    b->setDefaultExtent();
    b->attachTo(into);
    return b;
}

// The question before "*IDN?" goes to an instrument.
bool askToIdentify(const IODevice& device, void*) {
    Owned<OKBox> box(OKBox::new_());
    box->title("Idenfify Instrument");
    box->centerJustify();
    box->print(" ");
    box->print("OK to Send \"*IDN?\" to");
    box->print((device.fullName() + "?").c_str());
    box->addCancelButton();
    box->setDefaultExtent();
    box->centerWithin(currentDispDriver);
    // A null result means that the question was cancelled, and the answer is then no.
    return box->edit() != nullptr;
}

}  // namespace

Object* InstrumentManagerDlg::initialize() {
    super::initialize();
    title("Instrument Manager");
    // Clears the dialog's inherited buttons, since Save Config and Cancel here have their own
    // handlers.
    removeAllButtons();
    addButtonMessageReceiver("Save Config", "saveConfig", this);
    addButtonMessageReceiver("Cancel", "cancelEdit", this);
    // A run-only session gets neither Print nor Help, and its window cannot be resized.
    if (!runOnly) {
        addButtonMessageReceiver("Print", "printConfig", this);
        addButtonMessageReceiver("Help", "help", this);
    }
    allowUserResize(!runOnly);

    ViewGroup* columns = ViewGroup::horizontal()->spaceViewsEqually(false)->edge(true);
    TitledVG* list = instrumentmanagerdlgTitled("Instrument List", columns);
    list->canStretchX(true)->canStretchY(true);
    tree_ = newManagerTree();
    // A double click opens the editor through the callback, so it must not also fold the node.
    tree_->doubleClickExpands(false);
    tree_->styleFlags(3);
    tree_->dependentMessage(this, "fpTreeViewCallback:withParam:");
    tree_->numColumns(35);
    tree_->setDefaultExtent();
    tree_->attachTo(list);

    ViewGroup* right = ViewGroup::vertical()->spaceViewsEqually(false)->edge(false)->canStretchX(false);
    right->attachTo(columns);
    TitledVG* configuration = instrumentmanagerdlgTitled("Configuration", right);
    add_ = button("Add Instrument...", this, "addDevice", configuration);
    remove_ = button("Delete Instrument", this, "deleteDevice", configuration);
    edit_ = button("Edit Instrument...", this, "editDevice", configuration);
    find_ = button("Find Instruments", this, "refreshDevice", configuration);
    TitledVG* create = instrumentmanagerdlgTitled("Create I/O Object", right);
    directIO_ = button("Direct I/O", this, "createDirectIO", create);
    plugPlay_ = button("Plug&play Driver", this, "createPlugPlay", create);
    panelDriver_ = button("Panel Driver", this, "createPanelDriver", create);
    componentDriver_ = button("Component Driver", this, "createComponentDriver", create);
    addField(columns);
    addField(tree_);

    InstrumentFinder::load();
    fillTree();
    return this;
}

// The images are added in table order because fillTreeView passes the model's image value as the
// index.
TreeView* InstrumentManagerDlg::newManagerTree() {
    TreeView* tree = TreeView::new_();
    for (const char* image : images) tree->addImageNamed(image);
    return tree;
}

// Rebuilds the tree from the model and returns the node that stands for the model's selection, or
// the root when nothing is selected. It leaves selecting that node to the caller.
TreeNode* InstrumentManagerDlg::fillTreeView(TreeView* tree) {
    ManagerTree& model = IODevCreat::manager()->tree();
    tree->deleteAllItems();
    auto insert = [&](TreeNode* parent, const ManagerItem& item) {
        TreeItem r;
        r.mask = TreeItem::maskText | TreeItem::maskData | TreeItem::maskState | TreeItem::maskImage |
                 TreeItem::maskSelectedImage;
        r.text = const_cast<char*>(item.text.c_str());
        // The node carries the address of the model's item, which the callback casts back. The
        // tree must therefore be refilled after a change to the model, or a node could point to an
        // item that is gone.
        r.data = reinterpret_cast<std::intptr_t>(&item);
        r.image = r.selectedImage = static_cast<std::int16_t>(item.image);
        r.stateMask = TreeItem::stateExpanded | TreeItem::stateBold;
        // Every node starts expanded. The root and the interfaces are bold, the instruments plain.
        r.state = TreeItem::stateExpanded | (item.kind == ManagerNode::instrument ? 0 : TreeItem::stateBold);
        return tree->insertItemWithParentAfterChild(&r, parent, parent ? TreeView::insertLast : TreeView::insertRoot);
    };
    TreeNode* root = insert(nullptr, model.root());
    TreeNode* selected = model.selected() == &model.root() ? root : nullptr;
    for (const auto& intf : model.root().children) {
        TreeNode* node = insert(root, *intf);
        // The selection is matched by address, so it is found only if the model's selected pointer
        // is one of the items inserted here.
        if (model.selected() == intf.get()) selected = node;
        for (const auto& instrument : intf->children) {
            TreeNode* leaf = insert(node, *instrument);
            if (model.selected() == instrument.get()) selected = leaf;
        }
    }
    return selected ? selected : root;
}

// Gives a separate tree with the same content, without the callback or the selection that the
// dialog's own tree has.
TreeView* InstrumentManagerDlg::giveMeTreeView() {
    TreeView* tree = newManagerTree();
    fillTreeView(tree);
    return tree;
}

void InstrumentManagerDlg::fillTree() {
    // Emptying the tree and selecting a node can make it report selection changes. The flag has
    // the callback ignore them, as they would otherwise overwrite the model's selection in the
    // middle of the refill.
    filling_ = true;
    TreeNode* selected = fillTreeView(tree_);
    tree_->selectItem(selected);
    tree_->ensureVisible(selected);
    filling_ = false;
    enableButtons();
    tree_->repaint();
}

void InstrumentManagerDlg::enable(Button* button, bool on, const char* label) {
    // A null label keeps the present text. The four configuration buttons get a new one each time,
    // because their wording comes from the manager; the create buttons keep theirs.
    if (label) button->label(label);
    if (on)
        button->enableEditing();
    else
        button->disableEditing();
    button->repaint();
}

// Has to run after each change of selection or configuration, as the manager works out the button
// states afresh on each call.
void InstrumentManagerDlg::enableButtons() {
    const ManagerButtons b = IODevCreat::manager()->buttons();
    enable(add_, b.addOn, b.add.c_str());
    enable(remove_, b.removeOn, b.remove.c_str());
    enable(edit_, b.editOn, b.edit.c_str());
    enable(find_, b.findOn, b.find.c_str());
    enable(directIO_, b.directIO);
    enable(panelDriver_, b.panelDriver);
    enable(componentDriver_, b.componentDriver);
    enable(plugPlay_, b.plugPlay);
}

InstrumentManagerDlg* InstrumentManagerDlg::treeCallbackWithParam(int code, TreeItem* item) {
    if (filling_) return this;
    // For selection and double click the data field holds a ManagerItem address, but for a key
    // press it holds the key code. chosen must therefore not be dereferenced in the keyPressed
    // case.
    auto* chosen = item ? reinterpret_cast<ManagerItem*>(item->data) : nullptr;
    switch (code) {
    case TreeView::selChanged:
        IODevCreat::manager()->tree().select(chosen);
        enableButtons();
        break;
    case TreeView::dblClick:
        // The root is neither an interface nor an instrument, so a double click on it opens
        // nothing.
        if (chosen && chosen->kind != ManagerNode::root) editDevice();
        break;
    case TreeView::keyPressed:
        if (item && item->data == deleteKey) deleteDevice();
        if (item && item->data == insertKey) addDevice();
        break;
    default: break;
    }
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::addDevice() {
    StatusBar::displayReady();
    reported([&] { IODevCreat::manager()->addDevice(DeviceConfigDlg::run, static_cast<ViewGraphics*>(this)); });
    // The tree is refilled whether or not the action succeeded, so it shows the manager's state in
    // both cases.
    fillTree();
    return this;
}

// An interface is edited in the interface configuration dialog, an instrument in the
// device configuration dialog.
InstrumentManagerDlg* InstrumentManagerDlg::editDevice() {
    IODevCreat* manager = IODevCreat::manager();
    const ManagerItem* item = manager->tree().selected();
    if (item && item->kind == ManagerNode::interface) {
        const int slot = item->slot;
        InterfaceEditor editor(manager->tree().slots(), slot);
        // An empty result means that the dialog gave no edited slot, and the manager is then left
        // alone. Otherwise the change is applied through editInterface, which is also told whether
        // the program is stopped.
        if (const std::optional<InterfaceSlot> edited = InterfaceConfigDlg::run(editor, this))
            reported([&] { manager->editInterface(slot, *edited, isStopped()); });
        fillTree();
        return this;
    }
    // Any other selection, including none, goes to the manager, which receives the device dialog
    // as a callback.
    reported([&] { IODevCreat::manager()->editDevice(isStopped(), DeviceConfigDlg::run, static_cast<ViewGraphics*>(this)); });
    fillTree();
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::deleteDevice() {
    reported([] { IODevCreat::manager()->deleteDevice(isStopped()); });
    fillTree();
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::refreshDevice() {
    const bool root = IODevCreat::manager()->tree().selected() == &IODevCreat::manager()->tree().root();
    StatusBar::displayStr(root ? "Searching for interfaces..." : "Checking the interface...");
    // This call is not wrapped in reported, because a failed search comes back as fields of the
    // outcome. askToIdentify lets the user approve each instrument before it is queried.
    const FindOutcome outcome = IODevCreat::manager()->refreshDevice(isStopped(), askToIdentify);
    fillTree();
    // The ready text goes out first, so that it does not replace the messages of the outcome.
    StatusBar::displayReady();
    if (outcome.error) StatusBar::displayErrorStr(outcome.errorText.c_str());
    if (!outcome.important.empty()) StatusBar::displayImportantStr(outcome.important.c_str());
    if (!outcome.result.empty()) StatusBar::displayStr(outcome.result.c_str());
    return this;
}

// which selects the kind of object: 1 direct I/O, 2 panel driver, 3 component driver, 4 plug&play
// driver. The dialog closes only when the manager returned a text; after an error or an empty
// result it stays open.
void InstrumentManagerDlg::getDevice(int which) {
    if (reported([&] { objectText_ = IODevCreat::manager()->getDevice(which); }) && !objectText_.empty()) accept();
}

InstrumentManagerDlg* InstrumentManagerDlg::createDirectIO() {
    getDevice(1);
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::createPanelDriver() {
    getDevice(2);
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::createComponentDriver() {
    getDevice(3);
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::createPlugPlay() {
    getDevice(4);
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::saveConfig() {
    StatusBar::displayStr("Saving new instrument configuration...");
    const bool saved = reported([] { IODevCreat::manager()->saveConfig(); });
    StatusBar::displayReady();
    // A failed save keeps the window open, so the user can try again or cancel.
    if (saved) accept();
    return this;
}

// With unsaved changes the user chooses: Yes saves them, No reads the file again, Cancel
// (or a question that cannot be shown) keeps the window open.
InstrumentManagerDlg* InstrumentManagerDlg::cancelEdit() {
    IODevCreat* manager = IODevCreat::manager();
    // With nothing to save, the dialog closes at once without a question.
    if (!manager->configChanged()) {
        cancel();
        return this;
    }
    MessageRequest question;
    question.place.title = "Instrument Manager";
    question.place.centered = true;
    question.message = "Save configuration changes?";
    question.symbol = 1;
    question.buttons = {"Yes", "No", "Cancel"};
    question.defaultButton = 0;
    PopupAnswer answer;
    const auto ask = operatorDialogs().messageBox;
    if (!ask || !ask(question, answer)) return this;
    if (answer.chosen == 0) return saveConfig();
    // The answer is an index into the buttons: 0 has saved above, 1 goes on to restore, and
    // anything else, such as 2 for Cancel, returns to the open window.
    if (answer.chosen != 1) return this;
    StatusBar::displayStr("Restoring instrument configuration...");
    // Reading the configuration back discards the edits in the shared manager, which outlives this
    // dialog and would otherwise still hold them.
    reported([&] { manager->restoreConfig(); });
    StatusBar::displayReady();
    cancel();
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::printConfig() {
    // Printing belongs to the workspace frame; under another kind of main window the button does
    // nothing.
    if (auto* w = dynamic_cast<WorkspaceFrame*>(mainMDIFrame())) w->printInstrManagerOnly();
    return this;
}

InstrumentManagerDlg* InstrumentManagerDlg::help() {
    StatusBar::displayReady();
    Help::help("Instrument");
    return this;
}

std::string InstrumentManagerDlg::run() {
    // The dialog can be run more than once, so the last result is cleared first. After Cancel or
    // Save Config the text stays empty, which tells the caller that no object was created.
    objectText_.clear();
    // The manager may have changed since initialize or the last run, so the tree is refilled
    // before it is shown.
    fillTree();
    edit();
    return objectText_;
}

}  // namespace qel
