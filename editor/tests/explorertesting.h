#pragma once

// The main window under test with its Program Explorer: the tree as an outline, items
// found and selected by label, a node's menu, the Find Results rows, the OK box a
// command shows, and the object a Generate command places on Main.

#include <functional>
#include <string>
#include <vector>

#include "editor/explorer.h"
#include "editor/finddlg.h"
#include "editor/findresdlg.h"
#include "editor/tests/workspacetesting.h"
#include "model/declglobs.h"
#include "model/rootcontext.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/okbox.h"
#include "toolkit/treeview.h"
#include "values/hal.h"

namespace qel {

class ExplorerFixture : public WorkspaceFixture {
protected:
    void TearDown() override {
        DeclGlobs::reset();
        Hal::resetGlobalSymbolTable();
        WorkspaceFixture::TearDown();
    }
    // Each item as "label kind", indented by its depth; a folder without a node shows "-".
    static void outline(TreeNode* n, int depth, std::string& out) {
        for (; n; n = n->next) {
            const ExplorerNode* node = Explorer::nodeOf(n->item);
            out += std::string(std::size_t(depth * 2), ' ') + n->item->text + " " +
                   (node ? std::to_string(node->kind) : "-") + "\n";
            outline(n->firstChild, depth + 1, out);
        }
    }
    std::string outline() {
        std::string out;
        if (TreeNode* root = frame->explorer()->treeView()->getRootItem()) outline(root->firstChild, 0, out);
        return out;
    }
    // The item of that label, depth first; nil when none.
    static TreeNode* itemNamed(TreeNode* n, const std::string& label) {
        for (; n; n = n->next) {
            if (label == n->item->text) return n;
            if (TreeNode* inside = itemNamed(n->firstChild, label)) return inside;
        }
        return nullptr;
    }
    TreeNode* itemNamed(const std::string& label) {
        TreeNode* root = frame->explorer()->treeView()->getRootItem();
        return root ? itemNamed(root->firstChild, label) : nullptr;
    }
    void select(const char* label) {
        TreeNode* item = itemNamed(label);
        ASSERT_NE(item, nullptr) << label;
        frame->explorer()->treeViewCallbackWithParam(TreeView::click, item->item);
    }
    // The labels of the selected node's menu, separators left out.
    std::vector<std::string> menuLabels() {
        Owned<MenuView> menu(MenuView::new_());
        menu->receiver(frame->explorer());
        menu->readFromString(frame->explorer()->contextMenuText().c_str());
        std::vector<std::string> labels;
        for (int i = 0; i < menu->size(); ++i)
            if (MenuItem* entry = menu->itemAt(i); entry && entry->str() && *entry->str()) labels.emplace_back(entry->str());
        return labels;
    }
    // The labels of the results window's rows, in its order.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (const auto& r : frame->findDlg()->findResDlg()->results().rows()) out.push_back(r.cells[1]);
        return out;
    }
    // Runs the command; the OK box it shows, when one comes up, gets the check. Answers
    // whether one came up.
    bool okBoxShownBy(const std::function<void()>& command, const std::function<void(OKBox*)>& check) {
        bool shown = false;
        answerDialog(
            [&] {
                if (auto* box = dynamic_cast<OKBox*>(DispDriver::topModalView())) {
                    shown = true;
                    check(box);
                }
            },
            command);
        return shown;
    }
    // Places the object the command generates on Main, left of the explorer, each right
    // of the last; answers its name, empty when nothing was placed.
    std::string generated(const char* command) {
        const int devices = frame->rootContext()->numDevices();
        const PackedPoint at = area()->screenOrigin() + PackedPoint(40 + 70 * placed_++, 150);
        pump.steps.push_back([this, at] { click(at); });
        pump.steps.push_back([this] { type("\x1b"); });
        msgSend(frame->explorer(), command);
        pump.steps.clear();
        if (frame->rootContext()->numDevices() != devices + 1) return "";
        return frame->rootContext()->deviceAt(devices)->name();
    }

private:
    int placed_ = 0;
};

}  // namespace qel
