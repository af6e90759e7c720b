// The function panel dialog's "Configuration" tab: each parameter a constant or a
// variable, the terminals to make for it and its output buffer; and OK and NOP, which
// make the terminals and keep the settings in the transaction.

#include <cstdio>

#include "editor/dialogparts.h"
#include "editor/genfield.h"
#include "editor/plugdlg.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "extcall/dllfunc.h"
#include "instio/fpfile.h"
#include "kinds/plug.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/block.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/tabvg.h"
#include "toolkit/titledvg.h"
#include "values/enum.h"
#include "values/exprop.h"
#include "values/longint.h"

namespace qel {

namespace {

// The label on a terminal box is also its state: makeTerminals matches the start of these texts to
// decide which terminals to make. "Create Input" begins both inputLabel and bothLabel, while
// "Create Input T" begins inputLabel alone, so rewording any of the three means changing those
// tests too.
constexpr const char* inputLabel = "Create Input Terminal";
constexpr const char* outputLabel = "Create Output Terminal";
constexpr const char* bothLabel = "Create Input and Output Terminals";
// Button positions in varConst, counted from 0. The Enum behind the buttons holds 1 and 2 for the
// same choices, so the two numberings differ by one.
constexpr int constantChoice = 0;
constexpr int variableChoice = 1;

// The code indexes the 22 texts directly, so the range check has to come before the lookup and has
// to grow with the table. Codes 15 and 20 are in range but have an empty text.
const char* textForVxiCode(int code, int id) {
    static const char* const texts[] = {"LongInt", "Pointer to Scalar LongInt", "Array of LongInt, size unknown",
                                        "LongInt", "Pointer to Scalar LongInt", "Array of LongInt, size unknown",
                                        "LongInt", "Pointer to Scalar LongInt", "Array of LongInt, size unknown",
                                        "Real", "Pointer to Scalar Real", "Array of Real, size unknown",
                                        "Text", "Text (Array of Char)", "Text (Array of Char)", "",
                                        "Text", "Text (Array of Char)", "LongInt", "Pointer to Scalar LongInt",
                                        "", "LongInt"};
    if (code < 0 || code > 21) errNumberWithStrStr(801, "Unknown User Data Type ", std::to_string(id).c_str());
    return texts[code];
}

// Whether the name or size field can take focus serves as the record of the row's previous state;
// the change handlers compare it with the buttons to find the row that changed. A missing field
// counts as not editable.
bool plugdlgconfigEditable(GenField* f) { return f && f->canTakeFocus(); }

// Accepts nil because only input/output rows have an auto-allocate box and a size field.
void setEditable(View* v, bool on) {
    if (!v) return;
    if (on) v->enableEditing();
    else v->disableEditing();
}

void switchOff(CheckBox* box) {
    if (box) box->setState(false);
}

// rfind with position 0 can match only at the start, which makes it a prefix test. A nil box or a
// nil label answers false.
bool labelBegins(CheckBox* box, const char* text) {
    const char* label = box ? box->str() : nullptr;
    return label && std::string(label).rfind(text, 0) == 0;
}

}  // namespace

// Ids from 1000 up are user types, whose code comes from the object, so model_ must be set. The
// ranges below are tested in order: 13 is an array of LongInt, while 11 slips between the two
// array ranges and becomes text.
std::string PlugDlg::stringForType(int id) {
    if (id >= 1000) return textForVxiCode(model_->userDataTypeForId(id), id);
    if (id <= 7) return "LongInt";
    if (id <= 10 || (id >= 12 && id <= 15)) return "Array of LongInt, size unknown";
    if (id == 11 || id == 20 || id == 21) return "Text (Array of Char)";
    if (id == 16 || id == 17) return "Real";
    if (id == 18 || id == 19) return "Array of Real, size unknown";
    // Only 22 to 26 are reported here; 27 to 999 give an empty text without an error.
    if (id <= 26) errNumberWithStrStr(801, "Unsupported data type", std::to_string(id).c_str());
    return {};
}

// Needs panel_, parmMap_, trans_ and the panel's controls to be in place, since the rows are
// filled from them and from the parsed call's arguments.
void PlugDlg::buildConfigTab(const ExprNode* call) {
    // Sized for every parameter before the early return, so that a position is a valid index even
    // when no tab is made. The session parameter's row stays nil, and code that walks rows_ must
    // test for that.
    rows_.assign(static_cast<std::size_t>(numParms()), ParmRow{});
    const int first = panel_->returnsSessionFlag ? 1 : 0;
    if (numParms() <= first) return;
    ViewGroup* page = ViewGroup::vertical();
    tabs_->addTabVg("Configuration", page);
    FixedView* area = FixedView::new_();
    area->makeVertical();
    area->edge(false);
    area->canStretchX(true);
    area->makeStatusField();
    area->stretchViewsToFill(false)->spaceViewsEqually(false);
    ViewGroup* groups = ViewGroup::vertical()->canStretchY(false);
    groups->leftJustify()->stretchViewsToFill(false)->spaceViewsEqually(false);
    groups->edge(true);
    const std::vector<ExprNode*> args = PlugTrans::argumentsOf(call);
    // Stops at the shorter of the two lists: a parameter without an argument in the call keeps a
    // nil row, and its text in the call then comes from its panel control.
    for (int p = first; p < numParms() && p < static_cast<int>(args.size()); ++p)
        buildParmRow(groups, p, args[static_cast<std::size_t>(p)]);
    groups->attachTo(area);
    // As high as the Panel tab: a function of many parameters scrolls.
    const int panelHeight = static_cast<View*>(static_cast<Object*>(tabs_->vgList()->at(0)))->defaultExtent().y();
    // The width follows the panel less 20 but does not drop below 40: a panel 300 wide gives 280,
    // one 50 wide gives 40.
    area->minimumExtent({std::max(40, panel_->width - 20), panelHeight});
    area->enableVScrollbar();
    area->attachTo(page);
}

// Builds the widgets first and sets their state at the end, from the argument in the call and the
// settings kept in the transaction. Both are needed: the call tells variable from constant, the
// transaction holds the terminal flag and the buffer size.
void PlugDlg::buildParmRow(ViewGroup* into, int p, const ExprNode* a) {
    const FpControl& c = panel_->controls[static_cast<std::size_t>(parmMap_[static_cast<std::size_t>(p)])];
    ParmRow& row = rows_[static_cast<std::size_t>(p)];
    const bool inputOnly = isInputOnly(p), outputOnly = isOutputOnly(p), inOut = !inputOnly && !outputOnly;
    // The transaction may hold fewer settings than the function has parameters; the positions
    // beyond its count start from the defaults.
    const PlugTrans::ParmInfo info = p < trans_->numParms() ? trans_->parmInfos()[static_cast<std::size_t>(p)]
                                                            : PlugTrans::ParmInfo{};
    row.group = addTitledGroup(c.label.c_str(), into);
    row.group->makeVertical();
    row.group->canStretchX(true);
    addLabel(("Parameter Type:   " + stringForType(c.dataTypeId) +
              (inputOnly ? "  (Input Only)" : outputOnly ? "  (Output Only)" : "  (Input/Output)"))
                 .c_str(),
             row.group);

    ViewGroup* valueRow = ViewGroup::horizontal();
    addLabel("Parameter Value:  ", valueRow);
    row.varConst = ButtonSet::new_();
    row.varConst->makeHorizontal();
    row.varConst->borderWidth(0);
    Enum* choices = Enum::new_();
    choices->addEnumStrValue("Constant", 1)->addEnumStrValue("Variable", 2);
    row.varConst->privateModel(choices);
    row.varConst->dependentMessage(this, "varConstChanged");
    row.varConst->attachTo(valueRow);
    valueRow->attachTo(row.group);

    ViewGroup* nameRow = ViewGroup::horizontal();
    addLabel("Name:", nameRow);
    row.name = GenField::new_();
    // A string constant is quoted again so that the field holds an expression that can be parsed,
    // not the bare characters.
    row.name->str(a->op() == ExprOp::STRCONST ? sc_strquote(a->opStr() ? a->opStr() : "") : a->text().c_str());
    row.name->fieldWidth(20);
    row.name->dependentMessage(this, "varNameChanged:");
    row.name->setDefaultExtent();
    row.name->attachTo(nameRow);
    row.terminal = addBox<CheckBox>(inputLabel, false, nameRow);
    row.terminal->onAction(Block::new_()->receiverSelector(this, "varTermOn"));
    row.terminal->offAction(Block::new_()->receiverSelector(this, "varTermOff"));
    nameRow->attachTo(row.group);

    if (inOut) {
        ViewGroup* sizeRow = ViewGroup::horizontal();
        // A kept size of 1 or more means auto-allocation was on. makeTerminals stores 0 when it is
        // off, and the field then offers 5000 as a starting size.
        row.autoAllocate = addBox<CheckBox>("Auto-Allocate input", info.size >= 1, sizeRow);
        row.autoAllocate->onAction(Block::new_()->receiverSelector(this, "autoSizeOn"));
        row.autoAllocate->offAction(Block::new_()->receiverSelector(this, "autoSizeOff"));
        addLabel("Size:", sizeRow);
        row.size = GenField::new_();
        row.size->privateModel(LongInt::new_()->longValue(info.size >= 1 ? info.size : 5000));
        row.size->fieldWidth(8);
        row.size->dependentMessage(this, "autoSizeValue:");
        row.size->setDefaultExtent();
        setEditable(row.size, info.size >= 1);
        row.size->attachTo(sizeRow);
        sizeRow->attachTo(row.group);
    }

    const bool variable = isVariableArgument(a, p);
    // A terminal can be made only for a plain name the object accepts. A variable argument that is
    // an expression such as A+1 leaves the terminal box disabled.
    const bool nameArgument = a->op() == ExprOp::NAMECONST && a->opStr() && model_->isValidName(a->opStr());
    row.varConst->activateButton(variable ? variableChoice : constantChoice);
    static_cast<Enum*>(row.varConst->model())->enumValue(variable ? 2 : 1);
    if (!variable) {
        row.name->disableEditing();
        row.terminal->disableEditing();
        setEditable(row.autoAllocate, false);
    } else if (inputOnly && c.ctrlType != fpOutput) {
        setEditable(row.terminal, nameArgument);
        if (nameArgument) row.terminal->setState(info.flag);
    } else {
        row.varConst->disableEditing();
        setEditable(row.terminal, nameArgument);
        row.terminal->setState(nameArgument && info.flag);
        // Auto-allocation depends on the terminal being made, so its box stays disabled until
        // varTermOn enables it.
        if (!(nameArgument && info.flag)) setEditable(row.autoAllocate, false);
    }
    // Replaces the label the box was created with. An input/output parameter with a kept size of
    // 200 needs no input pin and gets the output label; with size 0 it gets the label for both.
    row.terminal->label(inputOnly ? inputLabel : outputOnly ? outputLabel : info.size != 0 ? outputLabel : bothLabel);
    row.terminal->setDefaultExtent();
}

// The message doesn't say which row changed, so all are scanned. An editable name field means the
// row was a variable until now; a row whose button disagrees with that has just been switched, and
// the others are left alone.
PlugDlg* PlugDlg::varConstChanged() {
    for (int p = 0; p < static_cast<int>(rows_.size()); ++p) {
        ParmRow& row = rows_[static_cast<std::size_t>(p)];
        if (!row.varConst) continue;
        const int k = parmMap_[static_cast<std::size_t>(p)];
        const FpControl& c = panel_->controls[static_cast<std::size_t>(k)];
        const bool variable = row.varConst->activeButton() == variableChoice;
        if (variable && !plugdlgconfigEditable(row.name)) {
            row.name->enableEditing();
            row.name->str(c.parmName.c_str());
            // Passes the field's own model, by which varNameChanged finds the row; it also
            // rewrites the call text for the new variable.
            varNameChanged(static_cast<Container*>(row.name->model()));
            if (!model_->isValidName(c.parmName.c_str())) {
                row.terminal->disableEditing();
                switchOff(row.terminal);
                switchOff(row.autoAllocate);
                setEditable(row.autoAllocate, false);
                setEditable(row.size, false);
            }
            // The variable now supplies the value, so the panel control is locked until the row
            // returns to Constant.
            setEditable(controlAt(k), false);
        } else if (!variable && plugdlgconfigEditable(row.name)) {
            row.name->disableEditing();
            switchOff(row.terminal);
            switchOff(row.autoAllocate);
            row.terminal->disableEditing();
            setEditable(row.autoAllocate, false);
            setEditable(row.size, false);
            setEditable(controlAt(k), true);
            // The name field shows the control's value again, the same source the call text uses
            // for a constant.
            row.name->str(currentStringValueOfControl(k, p).c_str());
            recreateEditLineFromParmTab();
        }
    }
    return this;
}

// The row is identified by comparing value with each name field's model by pointer, so it must be
// the field's own container and not a copy. A valid name enables the terminal box without turning
// it on; the call text is rewritten at the end.
PlugDlg* PlugDlg::varNameChanged(Container* value) {
    int p = 0;
    while (p < static_cast<int>(rows_.size()) &&
           !(rows_[static_cast<std::size_t>(p)].name && rows_[static_cast<std::size_t>(p)].name->model() == value))
        ++p;
    if (p == static_cast<int>(rows_.size())) errInternal("no offset found for field");
    ParmRow& row = rows_[static_cast<std::size_t>(p)];
    const std::string text = row.name->str();
    // Parsed only to see whether there is an expression; the result is not used otherwise, and
    // Owned releases it.
    Owned<Object> parsed(SymbolicExpr::parseIsIO(text.c_str(), false));
    if (!parsed) errorNumberWithStr(600, "Variable Name must not be blank");
    if (model_->isValidName(text.c_str())) {
        row.terminal->enableEditing();
    } else {
        if (isOutputOnly(p)) {
            errAddInfo("An expression is not allowed as an output variable name.");
            errAddInfo("The variable name field must be set to a valid terminal name (not an expression).");
            errorNumberWithStr(600, text.c_str());
        }
        // For an input/output parameter an expression can supply the input but cannot name an
        // output, hence the caution. An input-only parameter takes an expression such as A+1
        // without a message.
        if (!isInputOnly(p)) {
            errAddCautionInfo("The evaluated expression will be input to the function, but");
            errAddCautionInfo("because the variable name is used for the output terminal name,");
            errAddCautionInfo("no value will be returned.  To receive the output value, set the");
            errAddCautionInfo("variable name to a valid terminal name (not an expression).");
            errCaution("An expression is not allowed as an output variable name.");
        }
        // No pin can be named after an expression, so the terminal and the allocation that depends
        // on it are both turned off.
        switchOff(row.terminal);
        row.terminal->disableEditing();
        setEditable(row.autoAllocate, false);
        switchOff(row.autoAllocate);
        setEditable(row.size, false);
    }
    recreateEditLineFromParmTab();
    return this;
}

// Walks all rows because the action carries no row. A box that is disabled is switched back off;
// one that is on makes auto-allocation available, where the row has it.
PlugDlg* PlugDlg::varTermOn() {
    for (ParmRow& row : rows_) {
        if (!row.terminal) continue;
        if (!row.terminal->editEnabled()) switchOff(row.terminal);
        else if (row.terminal->isActive()) setEditable(row.autoAllocate, true);
    }
    return this;
}

PlugDlg* PlugDlg::varTermOff() {
    for (ParmRow& row : rows_) {
        if (!row.terminal || row.terminal->isActive() || !row.autoAllocate || !row.autoAllocate->editEnabled()) continue;
        // Must be tested before the box is switched off below: only an allocated row had its label
        // narrowed to output and needs the label for both back.
        if (row.autoAllocate->isActive()) row.terminal->label(bothLabel);
        switchOff(row.autoAllocate);
        row.autoAllocate->disableEditing();
        setEditable(row.size, false);
    }
    return this;
}

// A row that is allocated while its size field is still locked has just been switched on. The
// label narrows to output because makeTerminals adds no input pin for an allocated parameter.
PlugDlg* PlugDlg::autoSizeOn() {
    for (ParmRow& row : rows_) {
        if (!row.autoAllocate || !row.autoAllocate->isActive() || plugdlgconfigEditable(row.size)) continue;
        row.size->enableEditing();
        row.terminal->label(outputLabel);
        row.terminal->repaint();
    }
    return this;
}

// The reverse of autoSizeOn: the box is off but the size field is still editable, so the row is
// locked again and offers both terminals.
PlugDlg* PlugDlg::autoSizeOff() {
    for (ParmRow& row : rows_) {
        if (!row.autoAllocate || row.autoAllocate->isActive() || !plugdlgconfigEditable(row.size)) continue;
        row.size->disableEditing();
        row.terminal->label(bothLabel);
        row.terminal->repaint();
    }
    return this;
}

// A size of 0 or less raises error 404; 0 is also the stored mark for no allocation. Containers
// other than LongInt are ignored.
PlugDlg* PlugDlg::autoSizeValue(Container* value) {
    std::int32_t zero = 0;
    if (auto* size = dynamic_cast<LongInt*>(value); size && size->longValueAt(&zero) <= 0) errorNumber(404);
    return this;
}

// Builds the whole call anew from the rows and the panel controls, so nothing of the old call text
// survives. With a session parameter, a constant 5 and a variable A, a function f gives
// f(instrHandle, 5, A).
void PlugDlg::recreateEditLineFromParmTab() {
    std::string out = functionName_ + "(";
    int p = 0;
    if (panel_->returnsSessionFlag) {
        out += "instrHandle";
        p = 1;
    }
    for (; p < numParms(); ++p) {
        if (p > 0) out += ", ";
        const ParmRow& row = rows_[static_cast<std::size_t>(p)];
        if (row.varConst && row.varConst->activeButton() == variableChoice) out += row.name->str();
        else {
            const std::string text = currentStringValueOfControl(parmMap_[static_cast<std::size_t>(p)], p);
            // An empty control still has to fill its place, or the call would have nothing between
            // two commas; an empty string literal stands there.
            out += text.empty() ? "\"\"" : text;
        }
    }
    newFunctionCallString(out + ")");
}

// Terminals are numbered from 1 and added after the existing ones: with two data inputs the first
// new one is 3. The numbers advance only when a pin is added, so skipped rows leave no gaps.
void PlugDlg::makeTerminals() {
    std::int16_t nextInput = static_cast<std::int16_t>(model_->numDataInputs() + 1);
    std::int16_t nextOutput = static_cast<std::int16_t>(model_->numDataOutputs() + 1);
    // Grows the settings so that each position can be written below; a longer list is not cut.
    if (trans_->numParms() < numParms()) trans_->numParms(numParms());
    for (int p = 0; p < static_cast<int>(rows_.size()); ++p) {
        ParmRow& row = rows_[static_cast<std::size_t>(p)];
        if (!row.terminal) continue;
        const bool on = row.terminal->isActive();
        const std::string name = row.name->str();
        if (on && model_->isValidName(name.c_str())) {
            const bool allocated = row.autoAllocate && row.autoAllocate->isActive();
            // The label gives the direction. A name that already has an input gets no second one,
            // and an allocated parameter gets none because its buffer is not supplied through a
            // pin.
            if (labelBegins(row.terminal, "Create Input") && !allocated && !model_->inputNamed(name.c_str())) {
                InputTerm* pin = model_->addDataInputAt(name.c_str(), nextInput);
                const CParam& param = function_->argAt(p);
                // The type and shape are set between unlock and lock. A parameter passed by value,
                // with no level bits in passBy, requires a scalar; any pointer level accepts any
                // shape.
                pin->unlock();
                pin->requireType(pinTypeOf(param.type));
                pin->requireShape((param.passBy & passLevelMask) == 0 ? SHAPE_SCALAR : SHAPE_ANY);
                pin->lock();
                model_->changedAt(Change::inputAdded, nextInput++);
            }
            // The longer prefix excludes only the pure input label, so the output label and the
            // label for both lead here.
            if (!labelBegins(row.terminal, "Create Input T") && !model_->outputNamed(name.c_str())) {
                model_->addDataOutputAt(name.c_str(), nextOutput);
                model_->changedAt(Change::outputAdded, nextOutput++);
            }
        } else if (on) {
            errAddCautionInfo("Cannot use string for terminal name:");
            errAddCautionInfo(name.c_str());
            errCaution("Terminal name is not valid, not adding terminals");
        }
        std::int32_t zero = 0;
        const std::int32_t size = row.autoAllocate && row.autoAllocate->isActive()
                                      ? static_cast<LongInt*>(row.size->model())->longValueAt(&zero)
                                      : 0;
        // Kept for the next time the dialog opens, when buildParmRow reads both values. The flag
        // records the box itself, even if the terminal already existed or the name was refused.
        trans_->parmInfos()[static_cast<std::size_t>(p)] = {size, on};
    }
    model_->setModified();
    model_->uncompile();
}

// The terminals are made after the base class has accepted, whatever it answers. makeTerminals
// still reads the row widgets, trans_ and model_, so these must outlive the base call.
DlgBox* PlugDlg::accept() {
    DlgBox* answer = super::accept();
    makeTerminals();
    return answer;
}

// Clears the enabled flag and then takes the same path as OK, so the terminals and settings are
// kept for a disabled transaction too.
PlugDlg* PlugDlg::disableTrans() {
    trans_->enabled(0);
    accept();
    return this;
}

}  // namespace qel
