/*
 * Chooses one of several outputs by testing conditions in order, either directly in execute or
 * through the p-code that genPCodeIntoWithGuards emits. With n conditions, outputs 1 to n belong
 * to them and output n + 1 is Else, so both ways first check that shape. Conditions are parsed
 * without raising, and both ways parse one again if it has no tree. In direct runs, fired_ carries
 * the choice from execute to propagate and queryOutputPinsState; in p-code, one guard for each
 * output carries it.
 */
#include "kinds/ifelse.h"

#include <string>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "kinds/outputcopy.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/inferredtype.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

PCodeWord ifelseOp(PCodeOp o) { return static_cast<PCodeWord>(o); }
std::int32_t here(PCode& code) { return *code.curSizePtr(); }
// The distance counts from the branch's own first word and goes into the word after it: a branch
// at 10 with target 25 gets 15 at word 11.
void branchTo(PCode& code, std::int32_t at, std::int32_t target) { code.firstInstr()[at + 1] = target - at; }

// The branch that skips a false value, by what the value is known to be.
PCodeOp falseBranchFor(const InferredType* type) {
    // An unknown type falls through to the container test, as does a known type that is neither an
    // integer nor a real scalar.
    if (type && type->isIntScalar()) return PCodeOp::branch_if_int_scalar_false;
    if (type && type->isRealScalar()) return PCodeOp::branch_if_real_scalar_false;
    return PCodeOp::branch_if_container_false;
}

}  // namespace

QEL_DEFINE_CLASS(IfElse, "@@@");

Object* IfElse::free() {
    for (SymbolicExpr* c : conditions_) c->free();
    conditions_.clear();
    if (caseTexts_) caseTexts_ = static_cast<StrArray*>(caseTexts_->free());
    return NPortSym::free();
}

PropertyList* IfElse::createPropertyList() {
    Owned<PropertyList> list(NPortSym::createPropertyList());
    TypedProps<IfElse>(list.get()).add<propTextList, &IfElse::cases, &IfElse::cases>("cases", "If/Else cases");
    return list.release();
}

StrArray* IfElse::cases() {
    if (!caseTexts_) caseTexts_ = StrArray::new_();
    caseTexts_->clear();
    for (const SymbolicExpr* c : conditions_) caseTexts_->addStr(c->str());
    return caseTexts_;
}

IfElse* IfElse::cases(StrArray* lines) {
    // Ownership is taken before the first line is parsed, so the list is freed even if adding a
    // condition raises. A null list adds nothing.
    Owned<StrArray> taken(lines);
    for (int i = 0; lines && i < lines->size(); ++i) addExprAt(lines->strAt(i), numConditions());
    return this;
}

// The index must lie between 0 and numConditions(), since the vector inserts there unchecked;
// later conditions move up by one, and so do their outputs.
IfElse* IfElse::addExprAt(const char* text, int index) {
    Owned<SymbolicExpr> condition(static_cast<SymbolicExpr*>(SymbolicExpr::new_()));
    condition->owningNPort(this);
    condition->exprNoError(text);
    // From here the vector owns the condition, and free releases it.
    conditions_.insert(conditions_.begin() + index, condition.release());
    return this;
}

IfElse* IfElse::function(const char* text) {
    if (conditions_.empty()) return addExprAt(text, 0);
    conditions_.front()->exprNoError(text);
    return this;
}

void IfElse::configurePinout() { addArgumentInputs(conditions_.empty() ? nullptr : conditions_.front()); }

void IfElse::getComponentFrom(const char* name, Stream* reader) {
    if (std::string(name) == "expr")
        addExprAt(reader->nextArg(), numConditions());
    else
        NPortSym::getComponentFrom(name, reader);
}

NPortDevice* IfElse::inferTypes() {
    Owned<TermSymTab> types(TermSymTab::new_());
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        if (!inputAt(i)->isDataPin()) continue;
        InferredTypeRef type(inputInferredTypeAt(i));
        // An input of unknown type is still entered, as any type and any shape, so that the
        // conditions find its name.
        if (!type) type.reset(InferredType::newAnyAny());
        types->atNamePutValueOwnedDirty(inputAt(i)->name(), type.release(), 1, 0);
    }
    const auto n = static_cast<std::int16_t>(numConditions());
    InferredType* last = nullptr;
    for (std::int16_t i = 0; i < n; ++i) {
        ExprNode* tree = conditions_[static_cast<std::size_t>(i)]->exprTree();
        // A condition that did not parse is passed over, so "last" holds the type of the latest
        // condition that has a tree and an output.
        if (!tree || !outputAt(i + 1)) continue;
        tree->inferTypesWith(types.get());
        last = tree->inferredType();
        // The output gets a reference of its own, as the tree goes on using the type.
        if (last) setOutputInferredTypeAtTo(i + 1, last->addRef());
    }
    if (last && outputAt(n + 1) && outputAt(n + 1)->isDataPin()) setOutputInferredTypeAtTo(n + 1, last->addRef());
    return NPortSym::inferTypes();
}

// For an array, 1 and 2 count as true, 0 and 0 as false, and 1 and 0 raise, since neither all nor
// none of it is non-zero.
bool IfElse::isTrue(const SymbolicExpr* condition, Container* value) {
    if (!value) return false;
    // Each value class answers isNonZero in its own way; one that does not is never all non-zero.
    if (value->respondsTo("isNonZero") && value->perform("isNonZero") != 0) return true;
    if (value->isZero()) return false;
    addErrorInfo("Return value is a Record or Array of mixed zero/non-zero values");
    addErrorInfo("Try '(expr) != 0'");
    errorNumberWithStr(631, condition->str());
}

void IfElse::execute() {
    NPortSym::execute();
    TermSymTab* symbols = updatedSymbolTable();
    const auto n = static_cast<std::int16_t>(numConditions());
    if (n == 0 || !outputAt(n + 1)) errNamed(NamedError::ifElseShape);
    const std::int16_t previous = fired_;
    // The range is checked because the number of conditions may have changed since the last run.
    if (previous >= 1 && previous <= n + 1) invalidateOutputAt(previous);
    // Cleared before evaluation, so that if a condition raises, propagate finds no output to send.
    fired_ = -1;
    Container* value = nullptr;
    for (std::int16_t i = 0; i < n && fired_ < 0; ++i) {
        SymbolicExpr* condition = conditions_[static_cast<std::size_t>(i)];
        // A syntax error kept since the condition was read shows now.
        if (!condition->exprTree()) condition->reparseIsIO(false);
        value = condition->evalWith(symbols);
        OutputTerm* out = outputAt(i + 1);
        if (isTrue(condition, value)) {
            fired_ = static_cast<std::int16_t>(i + 1);
            putCopyOnOutput(out, value);
        } else if (out->signal()) {
            // A condition that tests false drops the value its output kept from an earlier run.
            out->replaceSignal(nullptr);
        }
    }
    if (fired_ < 0) {
        fired_ = static_cast<std::int16_t>(n + 1);
        // Here each condition was evaluated and was false, so value is the last one's; the check
        // for n == 0 above ensures there was one.
        putCopyOnOutput(outputAt(fired_), value);
    } else if (fired_ < previous && previous <= n + 1) {
        // The loop stops at the condition that fires and does not reach later outputs. If output 3
        // fired last time and output 1 fires now, the old value on 3 is dropped here.
        outputAt(previous)->replaceSignal(nullptr);
    }
}

NPortDevice* IfElse::propagate(InterpThread* thread) {
    if (fired_ >= 1) propagateOutputAtThread(fired_, thread);
    return this;
}

void IfElse::queryOutputPinsState(std::uint8_t* fired) const {
    // The caller's array needs a byte for each output; output 1 is entry 0.
    for (std::int16_t n = 1; n <= numOutputs(); ++n) fired[n - 1] = n == fired_;
}

void IfElse::genPCodeIntoWithGuards(PCode& code, const std::vector<std::int32_t>& guards) {
    const int n = numConditions();
    if (n == 0 || guards.size() < static_cast<std::size_t>(n + 1))
        errNamed(NamedError::ifElseShape);
    code.emit({ifelseOp(PCodeOp::set_current_device), code.refer(this)});
    RegisterTable registers;
    for (std::int16_t i = 1; i <= numInputs(); ++i)
        if (inputAt(i)->isDataPin()) registers.atNamePutValue(inputAt(i)->name(), inputAt(i)->qdcReg());
    // Every guard is cleared before the first test, because the path taken sets just one of them.
    for (int i = 0; i <= n; ++i) code.emit({ifelseOp(PCodeOp::clear_bool), guards[static_cast<std::size_t>(i)]});
    std::vector<std::int32_t> toEnd;
    std::int32_t value = 0;
    for (int i = 0; i < n; ++i) {
        SymbolicExpr* condition = conditions_[static_cast<std::size_t>(i)];
        // A syntax error kept since the condition was read shows now.
        if (!condition->exprTree()) condition->reparseIsIO(false);
        ExprNode* tree = condition->exprTree();
        if (!tree) errNamed(NamedError::ifElseEmptyCondition);
        ExprGen(code, registers).genPCodeInto(tree);
        value = tree->qdcReg();
        const std::int32_t test = here(code);
        // The 0 is a placeholder for the distance, filled in below once the start of the next
        // condition is known.
        code.emit({ifelseOp(falseBranchFor(tree->inferredType())), 0, value});
        outputAt(static_cast<std::int16_t>(i + 1))->qdcReg(value);
        code.emit({ifelseOp(PCodeOp::set_bool), guards[static_cast<std::size_t>(i)]});
        toEnd.push_back(here(code));
        // Skips the remaining conditions and Else. Its target is not known yet, so its position is
        // kept in toEnd and patched after the last instruction.
        code.emit({ifelseOp(PCodeOp::branch), 0});
        branchTo(code, test, here(code));
    }
    // Else shares the register of the last condition, which has always been computed when Else is
    // reached.
    outputAt(static_cast<std::int16_t>(n + 1))->qdcReg(value);
    code.emit({ifelseOp(PCodeOp::set_bool), guards[static_cast<std::size_t>(n)]});
    for (std::int32_t at : toEnd) branchTo(code, at, here(code));
}

}  // namespace qel
