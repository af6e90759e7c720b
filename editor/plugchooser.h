#pragma once

// The function chooser of a To/From VXIplug&play object ("Select a Function Panel"): the
// driver's function tree, for the driver and every driver it loads, with the help text
// of the item chosen below it. Only functions the environment can call are listed; the
// reasons others are left out are reported once, in one caution. Each object keeps its
// chooser, with its selection and size, from the first use until it is freed.

#include <cstdint>
#include <string>

#include "toolkit/dlgbox.h"

namespace qel {

class FixedView;
class Plug;
class PlugTrans;
class TreeView;
struct FpHeader;
struct FpNode;
struct TreeItem;

class PlugChooser : public DlgBox {
    QEL_CLASS(PlugChooser, DlgBox)
public:
    // A new transaction calling the chosen function; nil when the user cancels or
    // chooses no function (602 for a driver without function descriptions).
    static PlugTrans* chooseNewFP(Plug* model);
    // Whether the function may be listed; a refusal that is worth telling is recorded.
    static bool isValidFunctionToList(Plug* model, const FpNode& node, const FpHeader& header, int childOffset);
    static void recordBadFunction(const std::string& name, const char* reason);
    // The refused functions recorded and not yet reported.
    static std::string refusedFunctions();

    TreeView* tree() const { return tree_; }
    View* helpTextView() const { return helpText_; }
    PlugChooser* fpTreeViewCallbackWithParam(int code, TreeItem* item);

private:
    void build(Plug* model);
    void showHelp(const std::string& text);
    // The global node index as a library offset and a node index in it; false outside.
    bool nodeAt(std::intptr_t g, int* offset, int* node) const;

    Plug* model_ = nullptr;
    TreeView* tree_ = nullptr;
    FixedView* helpArea_ = nullptr;
    View* helpText_ = nullptr;
};

}  // namespace qel
