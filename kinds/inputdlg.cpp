/*
 * Asks the operator for one typed value and hands it on as the run's result. A run gathers its
 * settings, with connected inputs taking precedence over the stored properties, and passes them to
 * the installed dialog function together with a callback. That callback converts each entered
 * text, tests it against the constraint and keeps the accepted value in the object until the
 * dialog returns. An error raised by the constraint is stored as a code in the meantime and raised
 * only once the pop-up has closed. The chosen input type selects the conversion, the default
 * title, the help link, the saved word and the inferred output type.
 */
#include "kinds/inputdlg.h"

#include <cstring>

#include "expr/symbolicexpr.h"
#include "kinds/operatordialogs.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/cstring.h"
#include "values/inferredtype.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(InputDlg, " s****i****sCsCiiiiii**");

namespace {

// What depends on the input type, one row per type. The table is indexed directly by the InputType
// value, so its rows must keep the order of that enum; saved is the word written to and matched in
// program files.
struct TypeRow {
    const char* saved;
    const char* name;
    const char* help;
    std::int16_t evaltype;
};

// By input type: 0 text, 1 real, 2 integer.
constexpr TypeRow types[] = {
    {"text", "Text Input", "Text_Input", EVAL_TEXT},
    {"real", "Real Input", "Real_Input", EVAL_REAL},
    {"integer", "Integer Input", "Integer_Input", EVAL_INT32},
};

// Makes an empty value object of the class that the type's conversion fills in; accept() owns it
// until it is taken. The cast there relies on this choice matching the switch in accept().
Container* newHolder(InputDlg::InputType type) {
    switch (type) {
        case InputDlg::RealInput: return static_cast<Container*>(Real::new_());
        case InputDlg::IntegerInput: return static_cast<Container*>(LongInt::new_());
        default: return static_cast<Container*>(CString::new_());
    }
}

SymbolicExpr* newExpr(Object* owner) {
    auto* expr = static_cast<SymbolicExpr*>(SymbolicExpr::new_());
    expr->owningNPort(owner);
    return expr;
}

// No result, or a result that does not respond to isNonZero, counts as zero, so the constraint
// then refuses the entry.
bool isNonZero(Container* value) {
    return value && value->respondsTo("isNonZero") && value->perform("isNonZero") != 0;
}

}  // namespace

namespace {

// The title bar, the prompt and the buttons, in the order they are saved and set.
constexpr LookSlot inputdlgLook[] = {
    {"titleBarBGColor", "Dialog Box Title Bar", LookRole::titleBarBG, "Title Bar Background:"},
    {"titleBarTextColor", "Dialog Box Title Bar Text", LookRole::titleBarText, "Title Bar Text:"},
    {"promptTextColor", "Dialog Box Text", LookRole::text, "Prompt Text:"},
    {"titleBarTextFont", "Dialog Box Title Bar Text", LookRole::titleFont, "Title Bar Text:"},
    {"promptTextFont", "Dialog Box Text", LookRole::textFont, "Prompt Text:"},
    {"buttonTextFont", "Dialog Box Text", LookRole::buttonFont, "Button Text:"},
};

}  // namespace

Object* InputDlg::initialize() {
    Dialog::initialize();
    maxNumInputs(4);
    maxNumOutputs(2);
    numButtons(2);
    // Created here because the constraint's text getter and setter use the pointer without
    // checking it.
    valueConstraint_ = newExpr(this);
    // Only the property's expression reports its changes to this object. The one built from the
    // input does not, so a new text on that input never marks the program as modified.
    valueConstraint_->addDependent(this);
    lookSlots(inputdlgLook);
    return this;
}

// An accepted value is still held here when a run ended before handing it over; the input's
// expression exists only if a run has needed it.
Object* InputDlg::free() {
    for (Container* owned : {static_cast<Container*>(valueConstraint_), static_cast<Container*>(inputConstraint_),
                             accepted_})
        if (owned) owned->free();
    valueConstraint_ = inputConstraint_ = nullptr;
    accepted_ = nullptr;
    return Dialog::free();
}

PropertyList* InputDlg::createPropertyList() {
    Owned<PropertyList> list(Dialog::createPropertyList());
    TypedProps<InputDlg>(list.get())
        .add<propText, &InputDlg::promptStr, &InputDlg::promptStr>("prompt", "Prompt/Label")
        .add<propText, &InputDlg::initialValueStr, &InputDlg::initialValueStr>("initialValue", "Default Value")
        .add<propText, &InputDlg::valueConstraintStr, &InputDlg::valueConstraintStr>("valueConstraint",
                                                                                     "Value Constraint")
        .add<propText, &InputDlg::vErrorMessageStr, &InputDlg::vErrorMessageStr>("vErrorMessage", "Error Message")
        .add<propBoolean, &InputDlg::secureInput, &InputDlg::secureInput, false>("secureInput", "Password masking")
        .add<propText, &InputDlg::okText, &InputDlg::okText, &InputDlg::defOkText>("okText", "OK Label")
        .add<propText, &InputDlg::cancelText, &InputDlg::cancelText, &InputDlg::defCancelText>("cancelText",
                                                                                              "Cancel Label")
        .add<propInteger, &InputDlg::fieldWidth32, &InputDlg::fieldWidth32, std::int32_t{20}>("maxInputChars",
                                                                                             "Displayed Characters")
        .intPair<&InputDlg::getErrorMsgPos, &InputDlg::setErrorMsgPos, &InputDlg::defErrorMsgPos>(
            "errorMessagePosition", "Error Msg Popup Position");
    return list.release();
}

const char* InputDlg::defaultName() const { return types[inputType_].name; }

const char* InputDlg::helpLinkName() const { return types[inputType_].help; }

InputDlg* InputDlg::inputType(InputType type) {
    // A title left at the old type's name follows the type: files write it only when
    // it differs from the type's own.
    if (popupTitle() == std::string(defaultName())) popupTitle(types[type].name);
    inputType_ = type;
    return this;
}

InputDlg* InputDlg::promptStr(const char* text) {
    prompt_ = text ? text : "";
    return this;
}

InputDlg* InputDlg::initialValueStr(const char* text) {
    initialValue_ = text ? text : "";
    return this;
}

const char* InputDlg::valueConstraintStr() const { return valueConstraint_->str(); }

InputDlg* InputDlg::valueConstraintStr(const char* text) {
    // Kept as typed when it does not parse; the run reports the syntax error.
    valueConstraint_->exprNoError(text ? text : "");
    return this;
}

InputDlg* InputDlg::vErrorMessageStr(const char* text) {
    errorMessage_ = text ? text : "";
    return this;
}

InputDlg* InputDlg::secureInput(bool flag) {
    secureInput_ = flag;
    return this;
}

InputDlg* InputDlg::okText(const char* text) {
    okText_ = text ? text : "";
    return this;
}

InputDlg* InputDlg::cancelText(const char* text) {
    cancelText_ = text ? text : "";
    return this;
}

InputDlg* InputDlg::fieldWidth32(std::int32_t width) {
    fieldWidth_ = static_cast<std::int16_t>(width);
    return this;
}

// Each coordinate is reported cut to its low 16 bits, though the fields hold the full number: a
// stored 200 comes back as 200, and so does 65736.
void InputDlg::getErrorMsgPos(std::int32_t* x, std::int32_t* y) const {
    *x = static_cast<std::int16_t>(errorX_);
    *y = static_cast<std::int16_t>(errorY_);
}

InputDlg* InputDlg::setErrorMsgPos(std::int32_t x, std::int32_t y) {
    errorX_ = x;
    errorY_ = y;
    return this;
}

// Changes from any other sender are the base class's business. Those of the constraint count as an
// edit only while the program is not running.
void InputDlg::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender != valueConstraint_) return Dialog::updateBecauseChangedAt(sender, change, index);
    // The constraint typed into the open view is the program's change.
    if (!isRunning()) setModified();
}

// A value on the input wins over the property, even if its text is empty, in which case accept()
// makes no check. The second expression is made on first need and then reused with fresh text.
SymbolicExpr* InputDlg::constraint() {
    const InputTerm* in = inputNamed("Value Constraint");
    if (!in || !in->signal()) return valueConstraint_;
    if (!inputConstraint_) inputConstraint_ = newExpr(this);
    inputConstraint_->exprNoError(inputTextOr(this, "Value Constraint", "").c_str());
    return inputConstraint_;
}

// Called by the dialog for an entered text: false keeps the pop-up open, true lets it close. True
// is also the answer after a constraint error, with no value taken, so execute() has to look at
// constraintError_ first.
bool InputDlg::accept(const std::string& text) {
    Owned<Container> holder(newHolder(inputType_));
    bool converts = true;
    // A conversion that raises is caught here and becomes a refusal instead of ending the run. For
    // an integer input, a text that deformatLongInt raises on ends up as converts = false.
    escGuard(
        [&] {
            int count = 0;
            switch (inputType_) {
                case RealInput:
                    static_cast<Real*>(holder.get())->realValue(Real::deformatNumberWith(text.c_str(), &count));
                    break;
                case IntegerInput:
                    static_cast<LongInt*>(holder.get())->longValue(LongInt::deformatLongInt(text.c_str()));
                    break;
                default: static_cast<CString*>(holder.get())->strValue(text.c_str()); break;
            }
        },
        [&](int) { converts = false; });
    if (!converts) {
        // The caught conversion error is cleared, since the refusal is the only answer to it.
        errClearOnlyInfo();
        return false;
    }
    SymbolicExpr* check = constraint();
    // An empty constraint accepts whatever converts.
    if (*check->str()) {
        bool holds = false;
        // An error of the constraint (a syntax error kept since the text was set, a
        // missing function) closes the pop-up; the run then raises it as the object's.
        escGuard(
            [&] {
                // A text that did not parse when it was set has no tree. Parsing it again, this
                // time with errors allowed, raises the syntax error inside the guard.
                if (!check->exprTree()) check->reparseIsIO(false);
                Owned<TermSymTab> symbols(static_cast<TermSymTab*>(TermSymTab::new_()));
                // The entry is visible to the expression as "value": with the constraint "value >
                // 10", an entered 12 gives a nonzero result and is taken, while 7 gives zero and
                // is refused.
                symbols->atNamePutValueOwnedDirty("value", holder.get(), 0, 1);
                holds = isNonZero(check->evalWith(symbols.get()));
            },
            [&](int code) { constraintError_ = code; });
        // Returning here lets the holder free the converted value, so nothing from a failed check
        // reaches accepted_.
        if (constraintError_) return true;
        if (!holds) return false;
    }
    // A value kept from an earlier acceptance is freed before the new one takes its place.
    if (accepted_) accepted_->free();
    accepted_ = holder.release();
    return true;
}

StrArray* InputDlg::dataInputNames() const {
    Owned<StrArray> names(Dialog::dataInputNames());
    for (const char* name : {"Prompt", "Default Value", "Value Constraint", "Error Message"}) names->addStr(name);
    return names.release();
}

void InputDlg::saveImplementationToLevel(Stream* writer, int level) {
    Dialog::saveImplementationToLevel(writer, level);
    // The type is saved as its word rather than its number, which getComponentFrom matches again
    // on reading.
    writer->atPutName(static_cast<std::int16_t>(level), "inputType")->putStr(types[inputType_].saved)->closeBlock();
    popupLook().saveToLevel(this, writer, level);
}

void InputDlg::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "inputType") != 0) return Dialog::getComponentFrom(name, reader);
    const char* word = reader->nextString(1);
    // A missing word or one that matches no row leaves the type as it is. A match goes through the
    // setter, so an untouched title follows the type.
    for (std::int16_t k = 0; k < 3; ++k)
        if (word && std::strcmp(word, types[k].saved) == 0) inputType(static_cast<InputType>(k));
}

// Runs the dialog from request to answer. The value and the error code are reset first, because
// accept() reports through these fields and a run cut short may have left something in them.
void InputDlg::execute() {
    if (accepted_) accepted_->free();
    accepted_ = nullptr;
    constraintError_ = 0;
    InputRequest request;
    request.place = place();
    request.prompt = inputTextOr(this, "Prompt", prompt_);
    request.initial = inputTextOr(this, "Default Value", initialValue_);
    request.secure = secureInput_;
    request.fieldWidth = fieldWidth_;
    request.okText = okText_;
    request.cancelText = cancelText_;
    // The callback captures this object, so the object must outlive the dialog call.
    request.accept = [this](const std::string& text) { return accept(text); };
    request.refusal = inputTextOr(this, "Error Message", errorMessage_);
    request.refusalTitle = defaultName();
    getErrorMsgPos(&request.refusalX, &request.refusalY);
    PopupAnswer answer;
    const auto ask = operatorDialogs().inputDialog;
    if (!ask || !ask(request, answer)) cannotAsk();
    // The dialog can change the position of the refusal message in the request; storing it back
    // makes the next run start from there.
    setErrorMsgPos(request.refusalX, request.refusalY);
    if (const int code = constraintError_) {
        // Reset before raising, because escRaise does not come back to this point.
        constraintError_ = 0;
        escRaise(code);
    }
    // OK counts only with a value taken; any other way out is Cancel.
    if (!answer.timedOut && !answer.stopped && (answer.chosen != 0 || !accepted_)) answer.chosen = 1;
    Container* value = answer.chosen == 0 ? accepted_ : nullptr;
    // The field lets go of the value before it is passed on, so neither the next run nor free()
    // frees it a second time.
    accepted_ = nullptr;
    answered(answer, value);
}

// Outputs count from 1, and each is typed only if it is present. An integer dialog gives a 32-bit
// integer scalar on the first; the second is a 32-bit integer scalar for every input type.
NPortDevice* InputDlg::inferTypes() {
    if (numOutputs() >= 1) outputAt(1)->inferredType(InferredType::newTypeShape(types[inputType_].evaltype, SHAPE_SCALAR));
    if (numOutputs() >= 2) outputAt(2)->inferredType(InferredType::newTypeShape(EVAL_INT32, SHAPE_SCALAR));
    return Dialog::inferTypes();
}

}  // namespace qel
