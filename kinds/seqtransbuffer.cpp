/*
 * Moves a transaction's settings into the dialog's slots and back. loadTransBuffer() copies the
 * codes, then fills the text slots, using a default where the transaction holds no text of its
 * own. unloadTransBuffer() goes the other way and reads just the slots that the chosen mode, spec
 * type and actions use: a blank among those raises, while an unused slot may hold anything. It
 * stores as it goes, so a refused buffer leaves behind the settings taken before the refusal.
 */
#include "kinds/seqtransbuffer.h"

#include "kinds/seqtrans.h"
#include "runtime/errors.h"

namespace qel {

namespace {

using Slot = SeqTransBuffer::Slot;

// The text slots: the transaction field each carries and what a transaction without
// one shows.
const struct {
    Slot slot;
    SeqTrans::Expr expr;
    const char* initial;
} exprSlots[] = {{Slot::enableExpr, SeqTrans::enableExpr, "1"},     {Slot::procName, SeqTrans::procName, "testFunc(a)"},
                 {Slot::specMin, SeqTrans::specMin, "0"},           {Slot::specMax, SeqTrans::specMax, "1"},
                 {Slot::specNominal, SeqTrans::specNominal, ".5"},  {Slot::specMinTol, SeqTrans::specMinTol, "1"},
                 {Slot::specMaxTol, SeqTrans::specMaxTol, "1"},     {Slot::passProcName, SeqTrans::passProcName, "passProc(1)"},
                 {Slot::failProcName, SeqTrans::failProcName, "failProc(0)"}};

// The operands of RETURN, GOTO, REPEAT, ERROR and EVALUATE, in that order.
const char* const operandDefaults[] = {"1", "test1", "3", "10", "\"RETURN 1\""};
const char* const passOperandLabels[] = {"Pass Return Value", "Pass Goto Name", "Pass Repeat Count",
                                         "Pass Raise Error Value", "Pass Evaluate Expression"};
const char* const failOperandLabels[] = {"Fail Return Value", "Fail Goto Name", "Fail Repeat Count",
                                         "Fail Raise Error Value", "Fail Evaluate Expression"};

// Relies on the codes from RETURN to EVALUATE being consecutive, 1 to 5, which the operand tables
// above and operandSlot() assume as well.
bool isNextWithOperand(std::int16_t next) { return next >= SeqTrans::ret && next <= SeqTrans::evaluate; }

// Gives the five slots after next their defaults, then lays the transaction's own operand over the
// one its action uses. With GOTO, code 2, on the pass side that is passNext + 2, passGoto, while
// passReturn keeps "1".
void loadOperands(SeqTransBuffer& b, Slot next, std::int16_t action, const SeqTrans& t, SeqTrans::Expr operand) {
    for (int k = 0; k < 5; ++k) b[Slot(next + 1 + k)].text = operandDefaults[k];
    if (isNextWithOperand(action) && t.expr(operand)) b[SeqTransBuffer::operandSlot(next, action)].text = t.exprText(operand);
}

}  // namespace

// Raises 601 for a text that is empty or holds just spaces and tabs. The result is the caller's
// own string and not a copy, so a c_str() taken from it lasts as long as the buffer slot.
const std::string& SeqTrans::testStr(const std::string& text, const char* label) {
    if (text.find_first_not_of(" \t") == std::string::npos) errNumberWithStrStr(601, label, " must be specified");
    return text;
}

void SeqTrans::loadTransBuffer(SeqTransBuffer& b) const {
    b[Slot::mode].code = mode;
    b[Slot::enable].code = enable;
    b[Slot::logEnable].code = logEnable;
    b[Slot::specType].code = specType;
    b[Slot::specMaxOp].code = specMaxOp;
    b[Slot::specMinOp].code = specMinOp;
    b[Slot::specLimitOp].code = specLimitOp;
    b[Slot::passOp].code = pass.op;
    b[Slot::passNext].code = pass.next;
    b[Slot::failOp].code = fail.op;
    b[Slot::failNext].code = fail.next;
    b[Slot::name].text = name_.empty() ? "testName" : name_;
    for (const auto& e : exprSlots) b[e.slot].text = exprs_[e.expr] ? exprText(e.expr) : e.initial;
    loadOperands(b, Slot::passNext, pass.next, *this, passNextExpr);
    loadOperands(b, Slot::failNext, fail.next, *this, failNextExpr);
    b[Slot::comment].text = comment_;
}

void SeqTrans::unloadTransBuffer(const SeqTransBuffer& b) {
    // The check runs before the setter it feeds, so a blank text raises while that field still has
    // its old value.
    const auto text = [&](Slot s, const char* label) { return testStr(b[s].text, label).c_str(); };
    edited();
    mode = b[Slot::mode].code;
    name(text(Slot::name, "Transaction Name"));
    enable = b[Slot::enable].code;
    // The condition is required for the two conditional settings alone; otherwise its slot is not
    // looked at and the old expression stays.
    if (enable == enabledIf || enable == disabledIf) expr(enableExpr, text(Slot::enableExpr, "Enable/Disable expr"));
    expr(procName, text(Slot::procName, "Test Procedure/Expr"));
    logEnable = mode == exec ? 0 : b[Slot::logEnable].code;
    specType = b[Slot::specType].code;
    if (mode == exec) {
        pass.op = 0;
    } else {
        expr(specNominal, text(Slot::specNominal, "Spec Nominal"));
        switch (specType) {
        case range:
            // A range shares its upper bound with a limit: the fall through stores specMax for
            // both, and specLimitOp along with it.
            specMinOp = b[Slot::specMinOp].code;
            expr(specMin, text(Slot::specMin, "Spec Minimum"));
            specMaxOp = b[Slot::specMaxOp].code;
            [[fallthrough]];
        case limit:
            specLimitOp = b[Slot::specLimitOp].code;
            expr(specMax, text(Slot::specMax, "Spec Maximum"));
            break;
        case tolerance:
        case pctTolerance:
            expr(specMinTol, text(Slot::specMinTol, "Spec Min Tolerance"));
            expr(specMaxTol, text(Slot::specMaxTol, "Spec Max Tolerance"));
            break;
        default: break;
        }
        pass.op = b[Slot::passOp].code;
    }
    if (pass.op != 0) expr(passProcName, text(Slot::passProcName, "Pass Procedure"));
    pass.next = b[Slot::passNext].code;
    // Actions count from 1 and the labels from 0, hence the minus one: REPEAT, code 3, reads
    // passNext + 3 and is reported as "Pass Repeat Count".
    if (isNextWithOperand(pass.next))
        expr(passNextExpr, text(SeqTransBuffer::operandSlot(Slot::passNext, pass.next), passOperandLabels[pass.next - 1]));
    // An EXEC transaction has no fail side; what the transaction held there before is left as it
    // was.
    if (mode == test) {
        fail.op = b[Slot::failOp].code;
        if (fail.op != 0) expr(failProcName, text(Slot::failProcName, "Fail Procedure"));
        fail.next = b[Slot::failNext].code;
        if (isNextWithOperand(fail.next))
            expr(failNextExpr, text(SeqTransBuffer::operandSlot(Slot::failNext, fail.next), failOperandLabels[fail.next - 1]));
    }
    // An empty text is passed on when the transaction has a comment, which is how a comment gets
    // erased.
    if (!b[Slot::comment].text.empty() || !comment_.empty()) comment(b[Slot::comment].text.c_str());
}

}  // namespace qel
