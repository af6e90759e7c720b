#pragma once

// The function panel dialog: one transaction of a To/From VXIplug&play object edited on
// the driver's panel for its function, one control per parameter at the panel's
// positions, with the call text below them. The "Configuration" tab says for each
// parameter whether it is a constant or a variable and which terminals to make. The call
// text is what both tabs rewrite; it is parsed once, when the dialog opens, to set the
// controls, and on OK it becomes the transaction's text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kinds/plugtrans.h"
#include "toolkit/dlgbox.h"

namespace qel {

class ButtonSet;
class CDefines;
class CheckBox;
class Container;
class DLLFunc;
class ExprNode;
class FixedView;
class GenField;
class Plug;
class RoloDex;
class TitledVG;
struct FpControl;
struct FpPanel;

class PlugDlg : public DlgBox {
    QEL_CLASS(PlugDlg, DlgBox)
public:
    Object* initialize() override;
    Object* free() override;

    // Edits transaction index of the object; true when accepted (the transaction then
    // holds the call text).
    bool transEditAt(Plug* model, int index);
    // A pasted transaction must be a call the driver takes (602, 600).
    void transParseTestAt(Plug* model, int index);

    // The positions' controls: for each parameter position, the index of its control.
    static std::vector<int> indicesIntoControlsForParms(const FpPanel& panel);
    // The label of the ring entry whose value is v, directly or through a header
    // constant (600 when none).
    static std::string labelForValueOfSlideRing(const std::string& v, const FpControl& c, const CDefines& defines);
    // A new value for a control of that data type; nil for types without one.
    Container* containerOfType(int id);
    // The type text of the Configuration tab.
    std::string stringForType(int id);

    const std::string& callText() const { return callText_; }
    std::string createEditLineStrWithParms();
    void newFunctionCallString(const std::string& text);
    // Sets the controls from the call text; the parsed call, which the caller frees.
    ExprNode* editLineChanged(int index);
    PlugDlg* controlValueChangedAtIndex(int k);
    std::string currentStringValueOfControl(int k, int position);
    bool parmNodeIsDefine(const ExprNode* node) const;
    std::optional<std::string> valueForDefine(const std::string& name) const;
    PlugDlg* fieldChanged(Container* value);

    int numControls() const { return static_cast<int>(controls_.size()); }
    View* controlAt(int k) const { return controls_[static_cast<std::size_t>(k)]; }
    int numParms() const { return static_cast<int>(parmMap_.size()); }
    const FpPanel* panel() const { return panel_; }
    RoloDex* tabs() const { return tabs_; }

    // The Configuration tab (plugdlgconfig.cpp).
    struct ParmRow {
        TitledVG* group = nullptr;
        ButtonSet* varConst = nullptr;
        GenField* name = nullptr;
        CheckBox* terminal = nullptr;
        CheckBox* autoAllocate = nullptr;
        GenField* size = nullptr;
    };
    // Nil rows for the session parameter.
    const ParmRow& rowAt(int position) const { return rows_[static_cast<std::size_t>(position)]; }
    PlugDlg* varConstChanged();
    PlugDlg* varNameChanged(Container* value);
    PlugDlg* varTermOn();
    PlugDlg* varTermOff();
    PlugDlg* autoSizeOn();
    PlugDlg* autoSizeOff();
    PlugDlg* autoSizeValue(Container* value);
    void recreateEditLineFromParmTab();
    DlgBox* accept() override;
    PlugDlg* disableTrans();
    PlugDlg* help();
    PlugDlg* instrHelp();

    // The driver's help texts (plugdlghelp.cpp): a right click on a control shows its
    // help, elsewhere on the tabs the function's; F1 the function's. Nothing to show
    // beeps.
    bool rightButtonDown() override;
    bool keyboardEvent() override;
    void showHelpDlg(const char* title, const char* text);
    // The help dialog being shown, nil when none.
    static DlgBox* openHelpDialog();

private:
    bool runEdit(Plug* model, int index);
    bool runModal();
    View* buildControlFor(const FpControl& c, int k);
    void labelControl(const FpControl& c, View* widget);
    bool isOutputOnly(int position) const;
    bool isInputOnly(int position) const;
    bool isVariableArgument(const ExprNode* a, int position) const;
    int controlIndexOf(const View* widget) const;
    std::string pinValueText(const char* name) const;
    void setControlFrom(int k, int position, const std::string& text);
    // The Configuration tab.
    void buildConfigTab(const ExprNode* call);
    void buildParmRow(ViewGroup* into, int position, const ExprNode* argument);
    void makeTerminals();
    // The function's help dialog, or a beep when the panel has no help.
    void showFunctionHelp();
    static FontIndex helpFont();

    RoloDex* tabs_ = nullptr;
    FixedView* controlsArea_ = nullptr;
    FixedView* callArea_ = nullptr;
    View* callView_ = nullptr;
    std::vector<View*> controls_;
    std::string callText_;
    PlugTrans* trans_ = nullptr;
    const FpPanel* panel_ = nullptr;
    Plug* model_ = nullptr;
    std::string functionName_;
    DLLFunc* function_ = nullptr;
    std::vector<int> parmMap_;
    std::vector<ParmRow> rows_;
    bool busy_ = false;
};

}  // namespace qel
