/*
 * Edits one function call of a To/From VXIplug&play object through a dialog laid out from the
 * driver's function panel. transEditAt is the way in; runEdit finds the panel and the prototype,
 * builds the controls and hands callText_ to the transaction when the user accepts. Data flows
 * both ways: editLineChanged parses callText_ and sets the controls, while
 * controlValueChangedAtIndex writes a changed control back into callText_, and busy_ keeps the
 * second from answering the first. controls_ runs parallel to panel_->controls, and parmMap_ leads
 * from a parameter position to an index valid in both.
 */
#include "editor/plugdlg.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/enumfield.h"
#include "editor/enumslider.h"
#include "editor/genfield.h"
#include "editor/panelview.h"
#include "editor/spinfield.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "extcall/dllfunc.h"
#include "extcall/pplib.h"
#include "instio/fpfile.h"
#include "kinds/plug.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/editmodel.h"
#include "runtime/escapeframe.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/help.h"
#include "toolkit/pixmaptoggle.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/tabvg.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/exprop.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// Controls and buttons reach these methods by name, so each string must match the one given to
// dependentMessage, Block or addButtonMessageReceiver; a trailing colon marks a method that takes
// an argument.
QEL_DEFINE_CLASS(PlugDlg, nullptr, QEL_METHOD("disableTrans", &PlugDlg::disableTrans),
                 QEL_METHOD("help", &PlugDlg::help), QEL_METHOD("instrHelp", &PlugDlg::instrHelp),
                 QEL_METHOD("controlValueChangedAtIndex:", &PlugDlg::controlValueChangedAtIndex),
                 QEL_METHOD("fieldChanged:", &PlugDlg::fieldChanged),
                 QEL_METHOD("varConstChanged", &PlugDlg::varConstChanged),
                 QEL_METHOD("varNameChanged:", &PlugDlg::varNameChanged), QEL_METHOD("varTermOn", &PlugDlg::varTermOn),
                 QEL_METHOD("varTermOff", &PlugDlg::varTermOff), QEL_METHOD("autoSizeOn", &PlugDlg::autoSizeOn),
                 QEL_METHOD("autoSizeOff", &PlugDlg::autoSizeOff),
                 QEL_METHOD("autoSizeValue:", &PlugDlg::autoSizeValue));

namespace {

// An fpAssoc control always offers labelled choices, a slide ring only when its ringType is 1.
// With any other ringType the slide ring holds a number, so isSlideRing is true for it and
// isAssocRing false.
bool isSlideRing(const FpControl& c) { return c.ctrlType == fpSlideRing || c.ctrlType == fpAssoc; }
bool isAssocRing(const FpControl& c) { return c.ctrlType == fpAssoc || (c.ctrlType == fpSlideRing && c.ringType == 1); }

// Reads C style number texts. Trailing l, L, u, U and blanks are dropped first, so "10L" gives 10,
// and base 0 lets "0x10" give 16. A text such as "1.5" stops the integer reading at the point and
// is read again as a real. *out may be written even when the result is false.
bool readsAsNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    std::string digits = text;
    while (!digits.empty() && std::strchr("lLuU ", digits.back())) digits.pop_back();
    char* end = nullptr;
    const long long whole = std::strtoll(digits.c_str(), &end, 0);
    if (!digits.empty() && *end == 0) {
        *out = static_cast<double>(whole);
        return true;
    }
    *out = std::strtod(digits.c_str(), &end);
    return !digits.empty() && *end == 0;
}

// A header constant's value against a value text: as numbers when both read as numbers,
// else as texts ignoring case.
bool sameValue(const std::string& constant, const std::string& v) {
    double a = 0, b = 0;
    // "0x10" and "16" are equal here although their texts differ; the text comparison below is
    // reached only when at least one side is not a number.
    if (readsAsNumber(constant, &a) && readsAsNumber(v, &b)) return a == b;
    // A text constant is compared without its quotes.
    const bool quoted = constant.size() >= 2 && constant.front() == '"' && constant.back() == '"';
    const std::string text = quoted ? constant.substr(1, constant.size() - 2) : constant;
    return strcasecmp(text.c_str(), v.c_str()) == 0;
}

// An argument's text as the call text writes it, a text constant quoted again.
std::string argumentText(const ExprNode* a) {
    // The parsed node holds the text without quotes, so they have to be put back before it goes
    // into a call text.
    if (a->op() == ExprOp::STRCONST) return sc_strquote(a->opStr() ? a->opStr() : "");
    return a->text();
}

// The format real ring values are written in, shared by every dialog.
Formatter* realRingFormatter() {
    // Made once and kept, as the function static shows; callers must not free it.
    static Formatter* const format =
        Formatter::new_()->realNotation(Formatter::standard)->realSigDigits(7);
    return format;
}

// An empty value is written as an empty text constant.
void appendStr(std::string& out, const std::string& text) { out += text.empty() ? "\"\"" : text; }

// Only trailing blanks go; leading ones are kept.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

Object* PlugDlg::initialize() {
    super::initialize();
    tabs_ = RoloDex::new_();
    addField(tabs_);
    addOKButton();
    addButtonMessageReceiver("NOP", "disableTrans", this);
    addCancelButton();
    addButtonMessageReceiver("Help", "help", this);
    addButtonMessageReceiver("Instr Help", "instrHelp", this);
    helpFont();
    return this;
}

Object* PlugDlg::free() {
    controls_.clear();
    rows_.clear();
    return super::free();
}

// Turns the panel's control list into a table from parameter position to control index. Controls
// with a negative parmPos are not parameters and are skipped, positions without a control hold -1,
// and a later control at the same position replaces an earlier one. Controls with parmPos 1, -1
// and 0 give the table {2, 0}.
std::vector<int> PlugDlg::indicesIntoControlsForParms(const FpPanel& panel) {
    std::vector<int> map;
    for (int k = 0; k < static_cast<int>(panel.controls.size()); ++k) {
        const int p = panel.controls[static_cast<std::size_t>(k)].parmPos;
        if (p < 0) continue;
        if (static_cast<int>(map.size()) <= p) map.resize(static_cast<std::size_t>(p) + 1, -1);
        map[static_cast<std::size_t>(p)] = k;
    }
    return map;
}

bool PlugDlg::isOutputOnly(int p) const { return function_->isOutputOnlyParam(function_->argAt(p)); }
bool PlugDlg::isInputOnly(int p) const { return function_->isInputOnlyParam(function_->argAt(p)); }

bool PlugDlg::transEditAt(Plug* model, int index) {
    model_ = model;
    trans_ = static_cast<PlugTrans*>(model->transAt(index));
    // A disabled transaction opened and cancelled stays disabled.
    const bool wasEnabled = trans_->isEnabled();
    // The transaction is enabled for as long as the dialog runs. After acceptance its state is
    // left as the edit made it; cancelling, or an error escaping from runEdit, puts the old state
    // back, and the error is then raised again for the caller.
    trans_->enabled(1);
    bool accepted = false;
    escGuard([&] { accepted = runEdit(model, index); },
             [&](int code) {
                 trans_->enabled(wasEnabled);
                 escRaise(code);
             });
    if (!accepted) trans_->enabled(wasEnabled);
    return accepted;
}

bool PlugDlg::runEdit(Plug* model, int index) {
    functionName_ = trans_->functionName();
    title(("Edit Function Panel for " + functionName_ + "()").c_str());
    panel_ = model->fpPanelNamed(functionName_.c_str());
    if (!panel_) {
        // The added lines are gathered first and shown with the error raised last. That call must
        // not return, since panel_ is used without a check from here on.
        errAddInfo("You may have the wrong Driver (VXIplug&play Driver Name) ");
        errAddInfo("configured for this device.");
        errAddInfo("Or possibly the Driver changed and this function is no ");
        errAddInfo("longer implemented in the function panel file (.fp)");
        errAddInfo("Check the VXIplug&play Configuration of this device.");
        errNumberWithStrStr(801, "Function Panel not found for function ", functionName_.c_str());
    }
    function_ = model->symFuncForFuncName(functionName_.c_str());
    // Set before the parameters are asked whether they are input or output only.
    function_->charStarIsValidOutput(true);
    parmMap_ = indicesIntoControlsForParms(*panel_);
    // A position without a control counts as a mismatch: the panel then describes fewer
    // parameters than its positions claim.
    const int described = static_cast<int>(parmMap_.size() - std::count(parmMap_.begin(), parmMap_.end(), -1));
    // Controls at positions 0 and 2 alone give the table {0, -1, 1}, so described is 2 although
    // the table has three entries. createEditLineStrWithParms and isVariableArgument index the
    // panel's controls with table entries unchecked, so they depend on every position having a
    // control.
    if (described != numParms() || function_->numParams() != numParms()) {
        char line[80];
        errAddInfo("Function prototypes in .h and .fp do not match");
        std::snprintf(line, sizeof line, "Function in .h file contains %d parameters", function_->numParams());
        errAddInfo(line);
        std::snprintf(line, sizeof line, "Function in .fp file contains %d parameters", described);
        errAddInfo(line);
        errAddInfo("Please modify the .h or .fp to be consistent");
        errorNumberWithStr(611, functionName_.c_str());
    }
    if (trans_->numParms() == 0) trans_->numParms(numParms());

    ViewGroup* page = ViewGroup::vertical();
    tabs_->addTabVg("Panel", page);
    controlsArea_ = FixedView::new_()->minimumExtent({panel_->width, panel_->height});
    // Automatic layout is off because buildControlFor places the widgets at the coordinates the
    // panel gives.
    controlsArea_->doLayout(false);
    controlsArea_->borderWidth(2);
    controlsArea_->makeFlat();
    controlsArea_->attachTo(page);
    std::vector<View*> widgets;
    for (int k = 0; k < static_cast<int>(panel_->controls.size()); ++k) {
        // A control type without a widget still pushes a null entry. Dropping it would shift the
        // later entries, and controls_ would no longer line up with panel_->controls and parmMap_.
        controls_.push_back(buildControlFor(panel_->controls[static_cast<std::size_t>(k)], k));
        if (controls_.back()) widgets.push_back(controls_.back());
    }
    // Attached in the Tab order an operator panel gives frames at the same places.
    for (View* w : PanelView::tabOrderOf(widgets)) {
        w->attachTo(controlsArea_);
        // The label is placed from the widget's origin and extent, so the widget has to be built
        // and positioned first.
        labelControl(panel_->controls[static_cast<std::size_t>(controlIndexOf(w))], w);
    }

    callArea_ = FixedView::new_()->minimumExtent({panel_->width, 3 * fontHeight()});
    callArea_->makeVertical();
    callArea_->canStretchX(true);
    callArea_->makeStatusField();
    callArea_->stretchViewsToFill(false)->spaceViewsEqually(false);
    callArea_->edge(false);
    callArea_->attachTo(page);
    std::string text = trans_->str();
    // A transaction holding only a function name has no parenthesis yet; it gets a call made of
    // the panel's defaults.
    if (text.find('(') == std::string::npos) text = createEditLineStrWithParms();
    newFunctionCallString(text);
    // The returned tree belongs to this method. It is freed after the config tab is built, and
    // also in the handler below when building it fails.
    ExprNode* call = editLineChanged(index);
    // The session parameter's control shows the model's session number, while a default call text
    // carries the name instrHandle in that place.
    if (panel_->returnsSessionFlag && numParms() > 0)
        if (auto* f = dynamic_cast<GenField*>(controlAt(parmMap_[0]))) f->str(std::to_string(model->viSession()).c_str());
    escGuard([&] { buildConfigTab(call); },
             [&](int code) {
                 call->free();
                 escRaise(code);
             });
    call->free();
    // The Panel page was added first, so offset 0 brings it to the front whatever buildConfigTab
    // did.
    tabs_->activeOffset(0);
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    // Until this point the transaction's text is untouched, so returning here discards the edit.
    if (!runModal()) return false;
    trans_->parseNewStr(callText_.c_str());
    model->updateTextAt(index);
    return true;
}

// Function keys come here while the dialog runs, and only then: a closed dialog is kept
// until the next one opens.
bool PlugDlg::runModal() {
    // Without a display driver there is nothing to take function keys from, so the dialog runs
    // without the focus being added or removed.
    if (!currentDispDriver) return edit() != nullptr;
    currentDispDriver->addFuncKeyFocus(this);
    bool accepted = false;
    escGuard([&] { accepted = edit() != nullptr; },
             [&](int code) {
                 currentDispDriver->removeFuncKeyFocus(this);
                 escRaise(code);
             });
    currentDispDriver->removeFuncKeyFocus(this);
    return accepted;
}

void PlugDlg::transParseTestAt(Plug* model, int index) {
    auto* t = static_cast<PlugTrans*>(model->transAt(index));
    // A disabled transaction's text starts with "/NOP/ ", six characters that are not part of the
    // call and would not parse.
    const char* text = t->str();
    if (std::strncmp(text, "/NOP/ ", 6) == 0) text += 6;
    if (!t->tree()) errNumberWithStrStr(602, "function does not exist", " in this driver");
    // The call is parsed only for the errors this raises; the tree itself is not needed and is
    // freed at once.
    PlugTrans::checkFunctionCall(text, model)->free();
}

// ---- Controls

Container* PlugDlg::containerOfType(int id) {
    // Makes an empty value of the kind a data type needs. Ids from 1000 up are user types, which
    // the model translates to a code first: an id whose code is 10 gives a Real. Lower ids are
    // decided directly, so 17 gives a Real, 15 a CString and 3 a LongInt. Null means there is no
    // such value, and callers choose their own substitute. The new container belongs to the
    // caller.
    if (id >= 1000) {
        const int code = model_->userDataTypeForId(id);
        if (code == 22) errNumberWithStrStr(801, "Unknown User Data Type ", std::to_string(id).c_str());
        if (code == 15 || code == 20) return nullptr;
        if (code >= 9 && code <= 11) return Real::new_();
        if ((code >= 12 && code <= 14) || code == 16 || code == 17) return CString::new_();
        return LongInt::new_();
    }
    // This range has to be tested before the next line; 22 to 26 are errors, while larger ids
    // below 1000 merely have no container.
    if (id >= 22 && id <= 26) errNumberWithStrStr(801, "Unsupported data type", std::to_string(id).c_str());
    if (id > 26) return nullptr;
    if (id == 11 || id == 15 || id == 20 || id == 21) return CString::new_();
    if (id >= 16 && id <= 19) return Real::new_();
    return LongInt::new_();
}

namespace {

void setFormatForField(GenField* field, int format) {
    Formatter* f = nullptr;
    switch (format) {
    case 1: f = Formatter::new_()->intBase(3); break;
    case 2: f = Formatter::new_()->intBase(2); break;
    case 4: f = Formatter::new_()->realNotation(2)->realSigDigits(1)->realRadixSpec(2); break;
    case 5: f = Formatter::new_()->realNotation(4)->realSigDigits(1)->realRadixSpec(2); break;
    // Any other format number leaves the field with the formatter it already has.
    default: return;
    }
    field->formatter(f);
}

}  // namespace

// Builds the widget for one panel control and places it, but leaves attaching to runEdit. k is the
// control's index in the panel, which toggles send back when they change. A type with no case here
// gives null.
View* PlugDlg::buildControlFor(const FpControl& c, int k) {
    const PackedPoint at{c.x, c.y};
    const int width = c.width ? c.width : 96;
    View* widget = nullptr;
    switch (c.ctrlType) {
    case fpInput:
    case fpOutput:
    case fpRetVal: {
        GenField* f = GenField::new_();
        // The return value's model must be a LongInt, whatever the panel says, because
        // editLineChanged casts it to one when it shows the value.
        Container* v = c.ctrlType == fpRetVal ? LongInt::new_() : containerOfType(c.dataTypeId);
        f->privateModel(v ? v : CString::new_());
        if (c.ctrlType == fpInput) {
            // Only input fields report changes; output and return value fields are read-only, so
            // they never rewrite the call text through this message.
            f->dependentMessage(this, "fieldChanged:");
        } else {
            f->disableEditing();
            setFormatForField(f, c.dfltFormat);
        }
        // The panel decides the width, the field's own default the height.
        f->extent({width, f->defaultExtent().y()});
        widget = f;
        break;
    }
    case fpSlideRing:
        // ringType 1 is a choice among labels; the other ring types are numbers moved between
        // limits.
        if (c.ringType == 1) {
            EnumField* f = EnumField::new_();
            for (const std::string& label : c.labels) f->addEnumStr(label.c_str());
            f->dependentMessage(this, "fieldChanged:");
            f->defaultWidth(c.width ? c.width : 120);
            f->setDefaultExtent();
            widget = f;
        } else {
            SpinField* f = SpinField::new_();
            Container* v = containerOfType(c.dataTypeId);
            f->privateModel(v ? v : Real::new_());
            f->upperLimit(c.max)->lowerLimit(c.min);
            // A zero or negative increment keeps the spin field's own step.
            if (c.incr > 0) f->detentSize(c.incr);
            f->defaultWidth(65);
            setFormatForField(f, c.dispFormat);
            f->dependentMessage(this, "fieldChanged:");
            f->setDefaultExtent();
            widget = f;
        }
        break;
    case fpBinary: {
        PixmapToggle* t = PixmapToggle::new_();
        t->onPixmapFileName("slvrton.gif")->offPixmapFileName("slvrtoff.gif");
        t->titleVisible(false)->displayMode(3);
        t->labelsVisible(true)->topLabel(c.labels.size() > 0 ? c.labels[0].c_str() : "");
        t->bottomLabel(c.labels.size() > 1 ? c.labels[1].c_str() : "");
        // Entry 0 of the labels, and of the values elsewhere, belongs to the on state and entry 1
        // to the off state.
        t->setState(c.dfltVal != 0);
        // A toggle sends its control index itself, whereas the fields send their model and
        // fieldChanged has to search for the control that shows it.
        t->onAction(Block::new_()->receiverSelectorWith(this, "controlValueChangedAtIndex:", Word(k)));
        t->offAction(Block::new_()->receiverSelectorWith(this, "controlValueChangedAtIndex:", Word(k)));
        t->setDefaultExtent();
        widget = t;
        break;
    }
    case fpAssoc: {
        EnumSlider* s = EnumSlider::new_();
        Enum* choices = Enum::new_();
        for (const std::string& label : c.labels) choices->addEnumStr(label.c_str());
        s->privateModel(choices);
        // Choosing makes the slider lay out its labels, whose width its own extent takes.
        if (!c.labels.empty()) s->str(c.labels.front().c_str());
        s->dependentMessage(this, "fieldChanged:");
        s->setDefaultExtent();
        widget = s;
        break;
    }
    case fpGlobal: {
        GenField* f = GenField::new_();
        f->str(c.text.c_str());
        f->disableEditing();
        f->fieldWidth(12);
        f->setDefaultExtent();
        widget = f;
        break;
    }
    case fpMessage: {
        EditView* e = EditView::new_();
        // The text goes into an EditModel so that it can be shown over several lines; without
        // border, scroll bars or editing it looks like plain text on the panel.
        auto* text = static_cast<EditModel*>(EditModel::new_());
        text->readFromStr(c.text.c_str());
        e->privateModel(text);
        e->borderWidth(0);
        e->disableEditing();
        e->disableVScrollbar();
        e->disableHScrollbar();
        e->setDefaultExtent();
        widget = e;
        break;
    }
    default: return nullptr;
    }
    widget->outsideOrigin(at);
    if (c.ctrlType == fpAssoc) {
        auto* s = static_cast<EnumSlider*>(widget);
        // Subtracting the slider's origin leaves the track's offset inside the slider. The slider
        // is then moved so that the track, rather than the outer edge, falls one unit right of the
        // panel's x: with x 100 and an offset of 30, the slider goes to 71.
        const int trackX = s->rectOfTrack().x - s->origin().x();
        widget->outsideOrigin({at.x() + 1 - trackX, at.y()});
    }
    return widget;
}

void PlugDlg::labelControl(const FpControl& c, View* widget) {
    if (c.label.empty()) return;
    StringView* label = StringView::new_();
    label->str(c.label.c_str());
    label->centerJustify();
    label->setDefaultExtent();
    label->attachTo(controlsArea_);
    const PackedPoint o = widget->outsideOrigin();
    const PackedPoint e = widget->outsideExtent();
    const PackedPoint size = label->outsideExtent();
    const int gap = c.ctrlType == fpBinary || c.ctrlType == fpAssoc ? 4 : 8;
    // The label is centred over the widget: at x 40 with width 100 the centre is 90, so a label 60
    // wide starts at 60. With the widget at y 50, a gap of 8 and a label 14 high, it goes to y 28.
    int centreX = o.x() + e.x() / 2;
    // Half the label's width is added here and taken off again below, so a slider's label starts
    // at c.x + 1, in line with the track, and is not centred on the whole widget.
    if (c.ctrlType == fpAssoc) centreX = c.x + 1 + size.x() / 2;
    label->outsideOrigin({centreX - size.x() / 2, o.y() - gap - size.y()});
}

int PlugDlg::controlIndexOf(const View* widget) const {
    // Null entries in controls_ would match a null widget, so callers pass a real one.
    for (int k = 0; k < numControls(); ++k)
        if (controls_[static_cast<std::size_t>(k)] == widget) return k;
    return -1;
}

PlugDlg* PlugDlg::fieldChanged(Container* value) {
    // The message carries the changed model, not the view, so the control is found by comparing
    // models; a value that belongs to no control is ignored.
    for (int k = 0; k < numControls(); ++k)
        if (View* w = controls_[static_cast<std::size_t>(k)]; w && w->model() == value) return controlValueChangedAtIndex(k);
    return this;
}

// ---- The call text

bool PlugDlg::parmNodeIsDefine(const ExprNode* node) const {
    // Only a plain name found among the library's defines counts, which separates a header
    // constant from a variable of the object.
    return node && node->op() == ExprOp::NAMECONST && node->opStr() &&
           model_->library()->definesList().find(node->opStr()) != nullptr;
}

std::optional<std::string> PlugDlg::valueForDefine(const std::string& name) const {
    // An empty result and a define with empty text are different answers, which is why this is
    // optional.
    if (const std::string* v = model_->library()->definesList().find(name)) return *v;
    return std::nullopt;
}

std::string PlugDlg::labelForValueOfSlideRing(const std::string& v, const FpControl& c, const CDefines& defines) {
    if (!isSlideRing(c)) errInternal("bad type for label/value check");
    // Two passes over the values. The first compares the spelling, so a constant named in the call
    // finds its own entry even when another has the same number. The second compares what the
    // constants stand for: with values LOW and HIGH and HIGH defined as 1, the text "1" misses in
    // the first pass and gives the label of HIGH in the second. When both miss, error 600 is
    // raised.
    const std::string wanted = trimmed(v);
    for (std::size_t i = 0; i < c.values.size() && i < c.labels.size(); ++i)
        if (strcasecmp(trimmed(c.values[i]).c_str(), wanted.c_str()) == 0) return c.labels[i];
    for (std::size_t i = 0; i < c.values.size() && i < c.labels.size(); ++i)
        if (const std::string* constant = defines.find(trimmed(c.values[i])); constant && sameValue(*constant, wanted))
            return c.labels[i];
    errNumberWithStrStrStr(600, " '", v.c_str(), "' was not found in set of values.");
}

// Writes a call from the panel's defaults, such as name(instrHandle, 0, ""). Parameters that are
// not input only get their parameter name, to serve as a variable; the others get a constant taken
// from the control.
std::string PlugDlg::createEditLineStrWithParms() {
    std::string out = functionName_ + "(";
    for (int p = 0; p < numParms(); ++p) {
        if (p > 0) out += ", ";
        if (p == 0 && panel_->returnsSessionFlag) {
            out += "instrHandle";
            continue;
        }
        const FpControl& c = panel_->controls[static_cast<std::size_t>(parmMap_[static_cast<std::size_t>(p)])];
        if (!isInputOnly(p)) {
            out += c.parmName;
            continue;
        }
        std::string text;
        switch (c.ctrlType) {
        case fpInput:
            if (!c.text.empty()) text = c.text;
            else if (auto* v = containerOfType(c.dataTypeId)) {
                if (!v->isKindOf(CString::classRecord())) text = "0";
                v->free();
            }
            break;
        case fpOutput: text = c.parmName; break;
        // Fewer than two values means there is no usable pair, and the argument becomes an empty
        // text constant.
        case fpBinary: text = trimmed(c.values.size() > 1 ? c.values[c.dfltVal ? 0 : 1] : ""); break;
        case fpRetVal:
        case fpGlobal:
        case fpMessage: errInternal("can't get message val");
        default:
            if (isAssocRing(c)) {
                text = c.dfltIndex >= 0 && c.dfltIndex < static_cast<int>(c.values.size())
                           ? trimmed(c.values[static_cast<std::size_t>(c.dfltIndex)])
                           : "";
            } else {
                // std::clamp needs its lower bound first, and the smaller of the two limits is
                // picked in case a panel gives them reversed. A default of 12 with min 10 and max
                // 0 becomes 10.
                const double v = std::clamp(c.dflt, std::min(c.min, c.max), std::max(c.min, c.max));
                char buffer[64];
                if (c.ringType == 3) std::snprintf(buffer, sizeof buffer, "%G", v);
                else std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v));
                text = buffer;
            }
        }
        appendStr(out, text);
    }
    return out + ")";
}

void PlugDlg::newFunctionCallString(const std::string& text) {
    // callText_ is the text that is parsed and finally stored; the view is only a picture of it,
    // rebuilt on each change, so both are replaced together here.
    callText_ = text;
    if (callView_) {
        callView_->removeFromSuperView();
        callView_->free();
    }
    // The text wraps a little inside the panel's width but never below 40: a panel 400 wide gives
    // 376, one 50 wide gives 40.
    callView_ = ViewGroup::createTextVGStrMaxWidthBackgroundIndexForegroundIndex(
        font(), text.c_str(), std::max(40, panel_->width - 24), backgroundColorIndex(), foregroundColorIndex());
    callArea_->scrollHomeUp();
    callView_->attachTo(callArea_);
    callView_->setDefaultExtent();
    callArea_->enableVScrollbar();
    callArea_->resetScrollbarOffsets();
    // Setting the extent lays the area out again, with the new text in it.
    callArea_->extent(callArea_->extent());
    callArea_->repaint();
}

std::string PlugDlg::pinValueText(const char* name) const {
    const Container* v = nullptr;
    // An input terminal is looked for before an output of the same name.
    if (InputTerm* in = model_->inputNamed(name)) v = in->signal();
    else if (OutputTerm* out = model_->outputNamed(name)) v = out->signal();
    // Only scalars have a text to show; a missing terminal, a missing value or an array gives an
    // empty text.
    if (!v || v->numDims() != 0) return {};
    return v->str() ? v->str() : "";
}

bool PlugDlg::isVariableArgument(const ExprNode* a, int p) const {
    const FpControl& c = panel_->controls[static_cast<std::size_t>(parmMap_[static_cast<std::size_t>(p)])];
    // Outputs are variables whatever the argument looks like, since the function has to store its
    // result somewhere.
    if (isOutputOnly(p) || c.ctrlType == fpOutput) return true;
    const ExprOp op = a->op();
    // Anything that is neither a literal nor a define is a variable, including an expression such
    // as a + 1, and its control cannot be edited.
    return !(parmNodeIsDefine(a) || op == ExprOp::STRCONST || op == ExprOp::REALCONST || op == ExprOp::INTCONST);
}

ExprNode* PlugDlg::editLineChanged(int index) {
    // Setting the controls can send change messages; while busy_ is set controlValueChangedAtIndex
    // ignores them and callText_ stays as it is being read. The flag is cleared on the error path
    // too, or later edits by the user would be ignored.
    busy_ = true;
    ExprNode* call = nullptr;
    escGuard(
        [&] {
            call = PlugTrans::checkFunctionCall(callText_.c_str(), model_);
            const std::vector<ExprNode*> args = PlugTrans::argumentsOf(call);
            // Bounded by both counts, so arguments beyond the panel's positions are not matched to
            // a control.
            for (int p = 0; p < static_cast<int>(args.size()) && p < numParms(); ++p) {
                const int k = parmMap_[static_cast<std::size_t>(p)];
                View* w = controlAt(k);
                if (!w) continue;
                const ExprNode* a = args[static_cast<std::size_t>(p)];
                const bool variable = isVariableArgument(a, p);
                if (variable) w->disableEditing();
                else w->enableEditing();
                std::string text;
                // A variable that is a plain name shows the value now on the terminal of that
                // name; any other variable expression gives an empty text and leaves the control
                // as it is.
                if (variable) text = a->op() == ExprOp::NAMECONST && a->opStr() ? pinValueText(a->opStr()) : "";
                else text = a->op() == ExprOp::STRCONST ? (a->opStr() ? a->opStr() : "") : a->text();
                const FpControl& c = panel_->controls[static_cast<std::size_t>(k)];
                if (c.ctrlType == fpRetVal) {
                    // The return value is not read from the argument but from what the model holds
                    // for this transaction.
                    static_cast<LongInt*>(w->model())->longValue(model_->returnValueAt(index));
                    w->repaint();
                } else if (!text.empty()) {
                    setControlFrom(k, p, text);
                }
            }
        },
        [&](int code) {
            busy_ = false;
            if (call) call->free();
            escRaise(code);
        });
    busy_ = false;
    // The caller takes over the tree and must free it.
    return call;
}

void PlugDlg::setControlFrom(int k, int p, const std::string& text) {
    const FpControl& c = panel_->controls[static_cast<std::size_t>(k)];
    View* w = controlAt(k);
    char line[80];
    if (isAssocRing(c)) {
        // The explanation is queued before the lookup because labelForValueOfSlideRing raises its
        // error from inside, with no chance to add lines afterwards. When the lookup succeeds,
        // errClearOnlyInfo below drops the queued lines so that they do not appear with a later,
        // unrelated error.
        std::snprintf(line, sizeof line, "Parameter %d has invalid value", p);
        errAddInfo(line);
        errAddInfo("Possible values are:");
        for (const std::string& v : c.values) errAddInfo(sc_strquote(trimmed(v).c_str()));
        const std::string label = labelForValueOfSlideRing(text, c, model_->library()->definesList());
        if (auto* f = dynamic_cast<EnumField*>(w)) f->str(label.c_str());
        else if (auto* s = dynamic_cast<EnumSlider*>(w)) s->str(label.c_str());
        errClearOnlyInfo();
        return;
    }
    switch (c.ctrlType) {
    case fpInput:
    case fpOutput:
    case fpSlideRing: {
        // A define is shown by its value, so with LIMIT defined as 10 the argument LIMIT appears
        // as 10; other text is shown as written.
        const std::string shown = valueForDefine(text).value_or(text);
        static_cast<GenField*>(w)->str(shown.c_str());
        break;
    }
    case fpBinary: {
        const std::string on = c.values.size() > 0 ? trimmed(c.values[0]) : "";
        const std::string off = c.values.size() > 1 ? trimmed(c.values[1]) : "";
        auto* t = static_cast<PixmapToggle*>(w);
        // As with the rings, the spelling is tried before the constants' values. With the on entry
        // ENABLED defined as 1, both "ENABLED" and "1" switch the toggle on.
        if (strcasecmp(text.c_str(), on.c_str()) == 0) return void(t->setState(true));
        if (strcasecmp(text.c_str(), off.c_str()) == 0) return void(t->setState(false));
        const auto onValue = valueForDefine(on);
        if (onValue && sameValue(*onValue, text)) return void(t->setState(true));
        const auto offValue = valueForDefine(off);
        if (offValue && sameValue(*offValue, text)) return void(t->setState(false));
        std::snprintf(line, sizeof line, "Parameter %d has invalid value", p);
        errAddInfo(line);
        errAddInfo("Valid values for this control arre:");
        errAddInfo(sc_strquote(on.c_str()));
        errAddInfo(sc_strquote(off.c_str()));
        errorNumberWithStr(600, "Value for Binary control not recognized");
    }
    default: break;
    }
}

// The reverse of setControlFrom: gives the text a control's state has in a call. Empty results are
// turned into an empty text constant by the caller through appendStr.
std::string PlugDlg::currentStringValueOfControl(int k, int p) {
    if (isOutputOnly(p)) return {};
    const FpControl& c = panel_->controls[static_cast<std::size_t>(k)];
    View* w = controlAt(k);
    if (isAssocRing(c)) {
        const char* shown = nullptr;
        if (auto* f = dynamic_cast<EnumField*>(w)) shown = f->str();
        else if (auto* s = dynamic_cast<EnumSlider*>(w)) shown = s->str();
        // The label shown is turned back into the value at the same index; if labels repeat, the
        // first one decides.
        for (std::size_t i = 0; shown && i < c.labels.size() && i < c.values.size(); ++i)
            if (c.labels[i] == shown) return trimmed(c.values[i]);
        return {};
    }
    switch (c.ctrlType) {
    case fpInput: {
        const bool text = w->model() && w->model()->isKindOf(CString::classRecord());
        const std::string shown = static_cast<GenField*>(w)->str();
        // An empty number field counts as 0, since the argument needs a value; an empty string
        // field stays empty and is quoted later.
        if (shown.empty()) return text ? "" : "0";
        return text ? sc_strquote(shown.c_str()) : shown;
    }
    case fpOutput: return w->model() && w->model()->isKindOf(CString::classRecord()) ? "" : "0";
    case fpSlideRing: {
        auto* f = static_cast<SpinField*>(w);
        if (c.ringType != 3) return f->str();
        // The field's own format is for showing, cut to its width, and while it is edited
        // its text is the edit's: the call is written from the value, in seven digits.
        constexpr int anyWidth = 999;
        return Real::formatRealUsingWidth(f->realValue(), realRingFormatter(), anyWidth);
    }
    case fpBinary: {
        const bool on = static_cast<PixmapToggle*>(w)->isActive();
        return c.values.size() > 1 ? trimmed(c.values[on ? 0 : 1]) : "";
    }
    default: errInternal("can't set message val");
    }
}

PlugDlg* PlugDlg::controlValueChangedAtIndex(int k) {
    // The change came from editLineChanged filling the controls, not from the user.
    if (busy_) return this;
    // Parsing the present text lets one argument change and the rest survive. In f(instrHandle, 3,
    // x), setting the middle control to 5 gives f(instrHandle, 5, x), with the variable x kept.
    Object* parsed = SymbolicExpr::parseIsIO(callText_.c_str(), false);
    auto* call = dynamic_cast<ExprNode*>(parsed);
    const std::vector<ExprNode*> args = PlugTrans::argumentsOf(call);
    std::string out = (call && call->opStr() ? std::string(call->opStr()) : functionName_) + "(";
    escGuard(
        [&] {
            for (int p = 0; p < numParms(); ++p) {
                if (p > 0) out += ", ";
                if (parmMap_[static_cast<std::size_t>(p)] == k) {
                    const std::string text = currentStringValueOfControl(k, p);
                    appendStr(out, text);
                    // rows_ may be empty or shorter than the parameter list, so the row is checked
                    // before its name field is given the same text.
                    if (static_cast<std::size_t>(p) < rows_.size() && rows_[static_cast<std::size_t>(p)].name)
                        rows_[static_cast<std::size_t>(p)].name->str(text.c_str());
                } else if (static_cast<std::size_t>(p) < args.size()) {
                    out += argumentText(args[static_cast<std::size_t>(p)]);
                }
            }
        },
        [&](int code) {
            if (parsed) parsed->free();
            escRaise(code);
        });
    // args points into this tree, so it can be freed only after the new text has been put
    // together.
    if (parsed) parsed->free();
    newFunctionCallString(out + ")");
    return this;
}

// ---- Buttons

PlugDlg* PlugDlg::help() {
    Help::help("VXI_Pnp_ToFrom");
    return this;
}

PlugDlg* PlugDlg::instrHelp() {
    // The function's name is the topic looked up in the driver's own help file; before the first
    // edit there is no model and the button does nothing.
    if (model_) Help::helpInFile(functionName_.c_str(), model_->library()->helpFileName().c_str());
    return this;
}

}  // namespace qel
