/*
 * Puts the value of one formula into the place another formula names, and sends the changed copy
 * out. The left formula gives the target, such as an element or field of a container, and the
 * right one gives the new value. Both are owned symbolic expressions, filled from control inputs
 * or from saved text. Executing looks up the data value named like the single output, copies it
 * into the output's container and assigns into that copy, so the incoming value keeps its
 * contents.
 */
#include "kinds/setvalue.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/termsymtab.h"

namespace qel {

// The control pins find these methods by name, so the strings must match those passed to
// selectorFor in configControlInputNamedAt.
QEL_DEFINE_CLASS(SetValue, "@@@", QEL_METHOD("setExpr1", &SetValue::setExpr1),
                 QEL_METHOD("setExpr2", &SetValue::setExpr2));

namespace {

constexpr const char* leftName = "Left Formula";
constexpr const char* rightName = "Right Formula";

// The owner is also registered as a dependent, which is how edits of a formula reach
// updateBecauseChangedAt.
SymbolicExpr* newFormula(const char* name, Object* owner) {
    auto* formula = static_cast<SymbolicExpr*>(SymbolicExpr::new_());
    formula->name(name);
    formula->owningNPort(owner);
    formula->addDependent(owner);
    return formula;
}

// A formula without a tree counts as parsed; only an error node at the root marks a failure.
bool parsed(const SymbolicExpr* formula) {
    const ExprNode* tree = formula->exprTree();
    return !tree || tree->op() != ExprOp::ERROR_NODE;
}

// The errors of the object's own checks are raised in the name of the class Object.
const Object* raiser() { return Object::classRecord(); }

}  // namespace

Object* SetValue::initialize() {
    NPortSym::initialize();
    maxNumOutputs(1);
    left_ = newFormula(leftName, this);
    right_ = newFormula(rightName, this);
    return this;
}

Object* SetValue::free() {
    if (left_) left_->free();
    if (right_) right_->free();
    left_ = right_ = nullptr;
    return NPortSym::free();
}

// A formula's name doubles as the tag of its pin, so both must come from the same constants.
InputTerm* SetValue::inputFor(const SymbolicExpr* formula) const { return inputTagged(formula->name()); }

void SetValue::setExprFrom(SymbolicExpr* formula) {
    const InputTerm* in = inputFor(formula);
    if (!in) return;
    const Container* value = in->signal();
    escGuard(
        [&] {
            // A pin without a signal empties the formula.
            formula->text(value ? value->str() : "");
            formula->changed();
        },
        [&](int code) {
            // The view shows the text that failed.
            if (code == 601) formula->changed();
            // The error still reaches the caller after the view has been refreshed.
            propagateError();
        });
}

void SetValue::setExpr1() { setExprFrom(left_); }
void SetValue::setExpr2() { setExprFrom(right_); }

StrArray* SetValue::controlInputNames() const {
    Owned<StrArray> names(NPortSym::controlInputNames());
    names->addStr(leftName);
    names->addStr(rightName);
    return names.release();
}

void SetValue::configControlInputNamedAt(const char* name, std::int16_t n) {
    const bool left = name && std::strcmp(name, leftName) == 0;
    if (!left && !(name && std::strcmp(name, rightName) == 0)) return NPortSym::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    // The pin is unlocked only while its tag, message and type requirements are set.
    pin->unlock();
    pin->tag(left ? leftName : rightName);
    pin->message(selectorFor(left ? "setExpr1" : "setExpr2"));
    pin->requireType(EVAL_TEXT);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

void SetValue::execute() {
    NPortSym::execute();
    OutputTerm* out = numOutputs() > 0 ? outputAt(1) : nullptr;
    if (!out) raiseNamed(this, NamedError::outputNotFound);
    const std::string outName = out->name();
    const std::string left = left_->strValue();
    // The target's base name ends at the first '[' or '.'. For "a[3].b" these are at 1 and 4, so
    // len becomes 1 and the output must be named "a". A missing character gives npos, which leaves
    // len unchanged.
    std::size_t len = left.size();
    len = std::min(len, left.find('['));
    len = std::min(len, left.find('.'));
    const std::string prefix = left.substr(0, len);
    if (outName.size() != len || !sc_strieq(prefix.c_str(), outName.c_str())) {
        char line[300];
        std::snprintf(line, sizeof line, "Left expression beginning '%s' must match output terminal name '%s'",
                      prefix.c_str(), outName.c_str());
        raiser()->addErrorInfo(line);
        raiser()->errorNumberWithStrWithStrWithStr(600, "Illegal left hand side '", left.c_str(), "");
    }
    TermSymTab* symbols = updatedSymbolTable();
    auto* value = dynamic_cast<Container*>(symbols->atName(outName.c_str()));
    if (!value) {
        // The cast yields null both for an absent name and for a value that is no Container; only
        // the absent name gets this extra line.
        if (!symbols->nameExists(outName.c_str())) raiser()->addErrorInfo("Output value may not be a Global");
        raiser()->errorNumberWithStrWithStr(400, "at input ", outName.c_str());
    }
    Container* current = out->signal();
    // The output's container is refilled when its type and shape fit. If it is the input value
    // itself, a fresh copy is made instead, since assigning into it would alter the input.
    if (current && current != value && current->evaltype() == value->evaltype() && current->conformsToDegree(value, 2)) {
        current->copyFrom(value);
    } else {
        current = static_cast<Container*>(value->copy());
        out->replaceSignal(current);
    }
    // Evaluated before the assignment, so the right side sees the values as they came in.
    Container* right = right_->evalWith(symbols);
    if (!right) raiser()->errorNumberWithStrWithStr(400, "-- right-hand expression must evaluate ", "to a non-nil container");
    if (!left_->exprTree()) left_->reparseIsIO(false);
    ExprNode::assignToRecordExprNodeRhsEvaldSymTab(current, left_->exprTree(), right, symbols);
}

void SetValue::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender == left_ || sender == right_) {
        setModified();
        // Dependents hear only of expression changes, but the base class is told of every change.
        if (change == Change::expression) dependentsUpdateBecauseChangedAt(sender, change, index);
    }
    NPortSym::updateBecauseChangedAt(sender, change, index);
}

void SetValue::saveImplementationToLevel(Stream* writer, int level) {
    NPortSym::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    for (const SymbolicExpr* formula : {left_, right_}) {
        const char* text = formula->strValue();
        // Empty formulas are not written. An invalid one is still saved, with a caution, so its
        // text is not lost.
        if (!text || !*text) continue;
        if (!parsed(formula)) cautionWithStr("Attempting to save an invalid expression: %s ", text);
        writer->atPutName(at, formula == left_ ? "expr1" : "expr2")->putLong(1);
        writer->putStr(text)->closeBlock();
    }
}

void SetValue::getComponentFrom(const char* name, Stream* reader) {
    const std::string key = name;
    // The argument is read and dropped so that the reader moves past it.
    if (key == "isLocked") {
        (void)reader->nextArg();
        return;
    }
    if (!key.starts_with("expr")) return NPortSym::getComponentFrom(name, reader);
    SymbolicExpr* formula = key == "expr1" ? left_ : right_;
    (void)reader->nextInt32();
    const char* word = reader->nextString(1);
    const std::string text = word ? word : "";
    bool failed = false;
    // Unlike setExprFrom, a parse error here is cleared and becomes a caution, so loading goes on.
    escGuard([&] { formula->text(text.c_str()); },
             [&](int) {
                 errClear();
                 failed = true;
             });
    if (failed || !parsed(formula)) cautionWithStr("Invalid expressions:  \"%s\"", text.c_str());
}

}  // namespace qel
