/*
 * Lets the user pick an instrument driver function from a tree and turns the choice into a
 * transaction. build walks the nodes of the model's libraries, gives each tree item a running
 * number, and leaves out functions that cannot be called, reporting those with a recorded reason
 * in one caution. nodeAt turns a running number back into a library and a node, for the help pane
 * as well as for the final choice. chooseNewFP is the way in: it builds the dialog once for a
 * model, reuses it later and parses the chosen function's name.
 */
#include "editor/plugchooser.h"

#include <strings.h>

#include <algorithm>
#include <map>

#include "extcall/dllfunc.h"
#include "extcall/pplib.h"
#include "instio/fpfile.h"
#include "kinds/plug.h"
#include "kinds/plugtrans.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tabvg.h"
#include "toolkit/treeview.h"

namespace qel {

QEL_DEFINE_CLASS(PlugChooser, nullptr,
                 QEL_METHOD("fpTreeViewCallback:withParam:", &PlugChooser::fpTreeViewCallbackWithParam));

namespace {

// The help pane's font, shared by every chooser: looked up once a display exists.
FontIndex chooserHelpFont() {
    static FontIndex font = -1;
    if (font < 0 && currentDispDriver && currentDispDriver->fontTable())
        font = currentDispDriver->allocFontByPropertyName("Instrument Driver Help Text");
    // While no font has been found the value stays -1 and the lookup is tried again next time;
    // callers get font 0 until then.
    return std::max<FontIndex>(font, 0);
}

constexpr int folderImage = 0;
constexpr int functionImage = 1;

std::string& plugchooserRefused() {
    static std::string list;
    return list;
}

// A panel name without the driver's prefix and "_", when it has them.
std::string withoutPrefix(const std::string& name, const std::string& prefix) {
    // With the prefix "abc", "abc_read" becomes "read". "abc_" alone and "abcread" stay whole, as
    // a name must follow the underscore.
    const bool prefixed = !prefix.empty() && name.size() > prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
                          name[prefix.size()] == '_';
    return prefixed ? name.substr(prefix.size() + 1) : name;
}

TreeNode* insertItem(TreeView* tree, TreeNode* parent, const std::string& text, int image, bool bold, bool expanded,
                     std::intptr_t g) {
    TreeItem r;
    r.mask = TreeItem::maskText | TreeItem::maskData | TreeItem::maskState | TreeItem::maskImage |
             TreeItem::maskSelectedImage;
    r.text = const_cast<char*>(text.c_str());
    r.image = r.selectedImage = static_cast<std::int16_t>(image);
    r.data = g;
    r.stateMask = TreeItem::stateBold | TreeItem::stateExpanded;
    r.state = static_cast<std::uint16_t>((bold ? TreeItem::stateBold : 0) | (expanded ? TreeItem::stateExpanded : 0));
    return tree->insertItemWithParentAfterChild(&r, parent, TreeView::insertLast);
}

}  // namespace

void PlugChooser::recordBadFunction(const std::string& name, const char* reason) {
    // Each entry ends with a newline, which build uses to split the list into lines.
    plugchooserRefused() += name + "() because " + reason + "\n";
}

std::string PlugChooser::refusedFunctions() { return plugchooserRefused(); }

bool PlugChooser::isValidFunctionToList(Plug* model, const FpNode& node, const FpHeader& header, int childOffset) {
    if (node.panels.empty()) {
        recordBadFunction(node.name, "no funtion panel found");
        return false;
    }
    if (node.panels.size() > 1) {
        recordBadFunction(node.name, "common control panels are not allowed in VPP-3.3");
        return false;
    }
    const FpPanel& panel = node.panels.front();
    const FpFile& fp = model->library()->libraryAt(childOffset)->fp();
    // The initialize and close panels are recognized by address, so the comparison needs
    // references into the library's own data, not copies. They are left out without a recorded
    // reason, as are the automatic connect functions below.
    if (&panel == fp.panelAt(fp.initPanel) || &panel == fp.panelAt(fp.closePanel)) return false;
    const std::string prefix = header.instrPrefix.empty() ? model->library()->prefixNameForChild(childOffset)
                                                          : header.instrPrefix;
    const std::string shortName = withoutPrefix(panel.name, prefix);
    for (const char* automatic : {"autoConnectToSlot", "autoConnectToLA", "autoConnectToFirst"})
        if (strcasecmp(shortName.c_str(), automatic) == 0) return false;
    const FpControl* returned = nullptr;
    for (const FpControl& c : panel.controls) {
        if (c.ctrlType == fpRetVal) returned = &c;
        const int id = c.dataTypeId;
        // An id of 1000 or more is looked up in the model as a user type, and one that resolves to
        // 22 is refused like 22 itself.
        const bool illegal = id == 3 || id == 7 || id == 17 || id == 19 || (id >= 22 && id <= 26) ||
                             (id >= 1000 && model->userDataTypeForId(id) == 22);
        if (illegal) {
            recordBadFunction(panel.name, "illegal parameter type (Float, VarArgs, Void, etc), not allowed by VPP-3.4");
            return false;
        }
    }
    if (!returned) {
        recordBadFunction(panel.name, "no Return control found, required by VPP-3.3");
        return false;
    }
    if (!model->dataTypeIdOkForReturnType(returned->dataTypeId)) {
        recordBadFunction(panel.name, "Illegal return type, VPP-3.3 requires type ViStatus");
        return false;
    }
    return true;
}

// Counts through the libraries in the order build used, starting at offset -1. If the first has 5
// nodes and the next 4, number 6 leaves 1 after the first, giving offset 0 and node 1. A negative
// number or one past the end gives false.
bool PlugChooser::nodeAt(std::intptr_t g, int* offset, int* node) const {
    PPLib* lib = model_->library();
    std::intptr_t rest = g;
    for (int o = -1; o < lib->numChildren(); ++o) {
        const auto n = static_cast<std::intptr_t>(lib->libraryAt(o)->fp().nodes.size());
        if (rest < n) {
            *offset = o;
            *node = static_cast<int>(rest);
            return rest >= 0;
        }
        rest -= n;
    }
    return false;
}

void PlugChooser::build(Plug* model) {
    model_ = model;
    tree_ = TreeView::new_();
    addField(tree_);
    allowUserResize(true);
    title("Select a Function Panel");
    addOKButton();
    addCancelButton();
    tree_->styleFlags(3);
    tree_->dependentMessage(this, "fpTreeViewCallback:withParam:");
    tree_->addImageNamed("foldercl_intBmp");
    tree_->addImageNamed("dllfunc_intBmp");
    plugchooserRefused().clear();

    PPLib* lib = model->library();
    std::intptr_t g = 0;
    TreeNode* selected = nullptr;
    TreeNode* last = nullptr;
    std::map<TreeNode*, int> levels;
    std::string help;
    // The parent of a node of that level: up from the last item while it is as deep.
    const auto parentFor = [&](int level) {
        // An item's parent is the nearest earlier one of a lower level. After an item of level 3,
        // a node of level 2 climbs past it and any ancestor of level 2 or more, and hangs under
        // the level 1 item. With nothing left it goes to the root.
        TreeNode* up = last;
        while (up && levels[up] >= level) up = tree_->getParentItem(up);
        return up && up->item ? up : TreeView::insertRoot;
    };
    for (int offset = -1; offset < lib->numChildren(); ++offset) {
        const FpFile& fp = lib->libraryAt(offset)->fp();
        // The number g also advances for nodes that are not shown; nodeAt counts whole node lists
        // and would otherwise find the wrong function.
        for (std::size_t j = 0; j < fp.nodes.size(); ++j, ++g) {
            const FpNode& n = fp.nodes[j];
            TreeNode* made = nullptr;
            if (n.type == fpRoot) {
                if (j != 0) errInternal("Root node not at 0");
                made = selected = insertItem(tree_, TreeView::insertRoot, fp.header.instrName, folderImage, true, true, g);
            } else if (n.type == fpClass) {
                made = insertItem(tree_, parentFor(n.level), n.name, folderImage, true, n.level == 1, g);
            } else if (n.type == fpPanelWindow && isValidFunctionToList(model, n, fp.header, offset)) {
                made = insertItem(tree_, parentFor(n.level), n.name, functionImage, false, false, g);
            }
            if (made) {
                levels[made] = n.level;
                last = made;
            }
        }
        // The pane opens with the help of the first library whose first node has some.
        if (help.empty() && !fp.nodes.empty()) help = fp.nodes.front().help;
    }
    if (!plugchooserRefused().empty()) {
        errAddCautionInfo("These functions do not conform to the VXIplug&play specification,");
        errAddCautionInfo("or have implemented optional features of the specification that Xo Qel does not support.");
        errAddCautionInfo("  ");
        std::size_t from = 0;
        for (std::size_t to; (to = plugchooserRefused().find('\n', from)) != std::string::npos; from = to + 1)
            errAddCautionInfo(plugchooserRefused().substr(from, to - from).c_str());
        plugchooserRefused().clear();
        errDisableCautionCancel();
        errCaution("Some functions in the driver cannot be called from Xo Qel");
    }
    if (selected) tree_->selectItem(selected);

    helpArea_ = FixedView::new_();
    helpArea_->makeVertical();
    helpArea_->canStretchX(true);
    helpArea_->edge(false);
    helpArea_->stretchViewsToFill(false)->spaceViewsEqually(false);
    helpArea_->minimumExtent({50, static_cast<int>(tree_->fontHeight() * 6.2)});
    addField(helpArea_);
    extent({500, 400});
    showHelp(help);
}

void PlugChooser::showHelp(const std::string& text) {
    // The old text is taken out of the pane before it is freed, so the pane keeps no pointer to
    // it.
    if (helpText_) {
        helpText_->removeFromSuperView();
        helpText_->free();
    }
    // The text wraps 28 short of the pane's width, but never below 40. Before the pane has a
    // width, 472 is used, which is the dialog's 500 less the same 28.
    const int width = std::max(40, helpArea_->extent().x() > 0 ? helpArea_->extent().x() - 28 : 472);
    ViewGroup* lines = ViewGroup::createTextVGStrMaxWidthBackgroundIndexForegroundIndex(
        chooserHelpFont(), text.empty() ? "No Help Available on this Function" : text.c_str(), width, backgroundColorIndex(),
        foregroundColorIndex());
    helpText_ = lines->lockSubViewFonts();
    helpText_->attachTo(helpArea_);
    helpText_->setDefaultExtent();
    helpArea_->extent(helpArea_->extent());
    helpArea_->repaint();
}

PlugChooser* PlugChooser::fpTreeViewCallbackWithParam(int code, TreeItem* item) {
    int offset = 0, node = 0;
    const bool found = item && nodeAt(item->data, &offset, &node);
    if (!found) return this;
    const FpNode& n = model_->library()->libraryAt(offset)->fp().nodes[static_cast<std::size_t>(node)];
    // A double click accepts only on a function; on a folder it leaves the dialog open.
    if (code == TreeView::dblClick && item->data > 0 && n.type == fpPanelWindow) {
        accept();
    } else if (code == TreeView::selChanged) {
        if (n.type == fpPanelWindow) showHelp(n.panels.empty() ? std::string() : n.panels.front().help);
        else showHelp(n.help);
    }
    return this;
}

PlugTrans* PlugChooser::chooseNewFP(Plug* model) {
    PPLib* lib = model->library();
    if (lib->totNumNodes() < 1) errNumberWithStr(602, "No function descriptions found in .fp file");
    // The model keeps the dialog, so the tree is filled and the caution given only at the first
    // use. Later uses keep the size the user left, raised to at least 100 each way.
    auto* dialog = dynamic_cast<PlugChooser*>(model->chooserDialog());
    if (!dialog) {
        dialog = PlugChooser::new_();
        model->chooserDialog(dialog);
        dialog->build(model);
    } else {
        const PackedPoint e = dialog->extent();
        dialog->extent({std::max(100, int(e.x())), std::max(100, int(e.y()))});
    }
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    if (!dialog->edit()) return nullptr;
    TreeItem* chosen = dialog->tree_->getSelectedItemData();
    const std::intptr_t g = chosen ? chosen->data : 0;
    // Number 0 is the first node counted, and it also stands for no selection; neither is a
    // function to call.
    if (g <= 0) return nullptr;
    int offset = 0, node = 0;
    if (!dialog->nodeAt(g, &offset, &node)) errNamed(NamedError::badTreeOffset, g);
    const FpFile& fp = lib->libraryAt(offset)->fp();
    const FpNode& n = fp.nodes[static_cast<std::size_t>(node)];
    if (n.type != fpPanelWindow) return nullptr;
    if (n.panels.size() != 1) errInternal("Multiple panels not supported.");
    const std::string& instr = fp.header.instrPrefix;
    const std::string& stored = n.panels.front().name;
    // The name must carry the prefix exactly once. With "abc", a stored "read" becomes "abc_read",
    // while a stored "abc_read" is changed by withoutPrefix and so is kept as it is.
    const std::string name = instr.empty() || withoutPrefix(stored, instr) != stored ? stored : instr + "_" + stored;
    model->symFuncForFuncName(name.c_str())->charStarIsValidOutput(true);
    return PlugTrans::parse(name.c_str());
}

}  // namespace qel
