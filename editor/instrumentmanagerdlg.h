#pragma once

// The Instrument Manager's window: the tree of the I/O configuration beside the
// "Configuration" buttons and, outside run-only mode, the "Create I/O Object" buttons.
// It shows the manager's model (instio's IODevCreat) and runs its commands on the
// selected item; a creation button ends it with the object's program text.

#include <string>

#include "toolkit/dlgbox.h"

namespace qel {

class Button;
class TreeView;
struct TreeItem;
struct TreeNode;
struct ManagerItem;

class InstrumentManagerDlg : public DlgBox {
    QEL_CLASS(InstrumentManagerDlg, DlgBox)
public:
    Object* initialize() override;
    Object* free() override;
    // The tree of the window while it is open; nil otherwise.
    static TreeView* giveMeTreeView();

    // Runs the window modally; answers the program text of the I/O object a creation
    // button asked for, empty when none did.
    std::string run();
    TreeView* treeView() const { return tree_; }

    // The buttons' and the tree's commands.
    InstrumentManagerDlg* addDevice();
    InstrumentManagerDlg* deleteDevice();
    InstrumentManagerDlg* editDevice();
    InstrumentManagerDlg* refreshDevice();
    InstrumentManagerDlg* createDirectIO();
    InstrumentManagerDlg* createPanelDriver();
    InstrumentManagerDlg* createComponentDriver();
    InstrumentManagerDlg* createPlugPlay();
    InstrumentManagerDlg* saveConfig();
    InstrumentManagerDlg* cancelEdit();
    InstrumentManagerDlg* help();
    // Print: the main window prints the tree.
    InstrumentManagerDlg* printConfig();
    InstrumentManagerDlg* treeCallbackWithParam(int code, TreeItem* item);

private:
    void fillTree();
    TreeNode* insert(TreeNode* parent, const ManagerItem& item);
    void enableButtons();
    void getDevice(int which);
    static void enable(Button* button, bool on, const char* label = nullptr);

    TreeView* tree_ = nullptr;
    Button* add_ = nullptr;
    Button* remove_ = nullptr;
    Button* edit_ = nullptr;
    Button* find_ = nullptr;
    Button* directIO_ = nullptr;
    Button* panelDriver_ = nullptr;
    Button* componentDriver_ = nullptr;
    Button* plugPlay_ = nullptr;
    std::string objectText_;
    bool filling_ = false;
};

}  // namespace qel
