// Generic assignments: to a name (rebound in the register table, or a global by name),
// to an element, to a record path and to an ActiveX property. A value assigned into
// part of an input goes into a copy that the name is rebound to.

#include <string>
#include <vector>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"

namespace qel {

// The value is generated before the name is looked up and rebound, so in x = x + 1 the right side
// still reads the old register of x. Rebinding then makes later reads of x use the new register r.
void ExprGen::genGenericAssign(ExprNode* node) {
    using enum PCodeOp;
    const bool set = node->op() == ExprOp::SET_ASSIGN;
    if (set && !is50CompatMode()) errNamed(NamedError::setWasParsed);
    ExprNode* target = node->childNode();
    ExprNode* value = target->sibling();
    // A Set assignment stores the object itself, so its value is generated without the step that
    // would read a default property.
    if (set) genPCodeGutsInto(value);
    else genPCodeInto(value);
    const PCodeWord v = value->qdcReg();
    switch (target->op()) {
    case ExprOp::NAMECONST: {
        const char* name = target->opStr();
        const PCodeWord r = newReg();
        node->qdcReg(r);
        // The old register has to be fetched before the rebinding below, after which the table
        // would answer r. A zero means the name has no register yet.
        if (is50CompatMode())
            if (const PCodeWord old = regs_.atName(name)) emit({w(new_qdc_ref), r, old});
        const int offset = regs_.offsetOfName(name);
        // A negative offset means the table does not know the name, which makes it a global.
        if (offset < 0) {
            // The global takes the value; the formula is left with none.
            emit({w(set ? set_eval_assign_global : eval_assign_global), r, v});
            emitText(name);
            node->qdcReg(0);
            return;
        }
        regs_.atOffsetPutValue(offset, r);
        emit({w(set ? set_assign_qdc : assign_qdc), r, v});
        return;
    }
    case ExprOp::ARRAY_SLICE: return genGenericAssignElement(node, target, v, set);
    case ExprOp::RECORD_SLICE: return genGenericAssignRecord(node, target, v, set);
    case ExprOp::FUNCTION: return genGenericAssignCall(node, target, v, set);
    default: raiseWithKind(NamedError::assignOpUnknownKind, target->op());
    }
}

void ExprGen::genGenericAssignElement(ExprNode* node, ExprNode* target, PCodeWord value, bool set) {
    using enum PCodeOp;
    // The formula still compiles; the error is raised only if this instruction is reached when it
    // runs.
    if (set) return emit({w(eval_error), 4});
    // Subscripts come before the copy and the rebinding, so in a[a[1]] = 5 the inner a is read
    // from the register it had before the assignment.
    genChildrenPCodeInto(target->childNode());
    const char* name = target->opStr();
    std::vector<PCodeWord> words;
    const PCodeWord r = newReg();
    // Three cases follow. A name with a register is copied and rebound; a name in the table
    // without a register gets an error instruction; a name not in the table is a global and is
    // assigned by its text.
    if (const PCodeWord old = regs_.atName(name)) {
        // The element goes into a copy the name is rebound to; the input keeps its value.
        const PCodeWord a = newReg();
        emit({w(copy_reg), old, a});
        regs_.atNamePutValue(name, a);
        // If a is in register 5 and the new registers are 8 and 9, this gives copy_reg 5 9, then
        // eval_assign_array_slice 8, the value, the tag, 9 and the subscripts. The tag stands
        // where the global form has the length of the name, which tells the two apart.
        words = {w(eval_assign_array_slice), r, value, pcodetag::localLeftSide, a};
    } else {
        if (regs_.offsetOfName(name) >= 0) {
            emit({w(eval_error), 3});
            emitText(name);
        }
        words = {w(eval_assign_array_slice), r, value};
        appendText(name, words);
    }
    appendSubscriptList(target, words);
    emit(words);
    node->qdcReg(r);
}

void ExprGen::genGenericAssignRecord(ExprNode* node, ExprNode* target, PCodeWord value, bool set) {
    using enum PCodeOp;
    if (set) return emit({w(eval_error), 4});
    // Outside 5.0 mode a path whose last part is a call cannot be assigned to, and the formula
    // reports that when it runs.
    if (!is50CompatMode() && target->childNode()->sibling()->op() == ExprOp::FUNCTION)
        return emit({w(eval_error), 6});
    // Runs before the copy below, so that subscripts naming the same variable read its old
    // register. It also sets the registers that appendRecordPath writes out later.
    genRecordPCodeForSubArrays(target);
    // Record slices nest to the left: a.b.c is a slice of a.b by c, so following first children
    // arrives at a, whose name is the variable to change.
    ExprNode* base = target->childNode();
    while (base->op() == ExprOp::RECORD_SLICE) base = base->childNode();
    const char* name = base->opStr();
    PCodeWord a = 0;
    if (const PCodeWord old = regs_.atName(name)) {
        a = newReg();
        emit({w(copy_reg), old, a});
        regs_.atNamePutValue(name, a);
    } else {
        if (regs_.offsetOfName(name) >= 0) {
            emit({w(eval_error), 3});
            emitText(name);
        }
        // A global is fetched into a register too, so the instruction below has one form for both
        // cases, unlike the element assignment.
        a = newReg();
        emit({w(get_global_by_name_NO_COPY), a});
        emitText(name);
    }
    const PCodeWord r = newReg();
    node->qdcReg(r);
    // For a.b = v the words are the instruction, r, the register of v, the tag, the register of a,
    // then eval_record_slice, 1, 98 for the part b, and a closing 0. The path is written without a
    // count, so the 0 is what ends it.
    std::vector<PCodeWord> words{w(eval_assign_record_slice), r, value, pcodetag::localLeftSide, a};
    appendRecordPath(target, words);
    words.push_back(0);
    emit(words);
}

void ExprGen::genGenericAssignCall(ExprNode* node, ExprNode* target, PCodeWord value, bool set) {
    using enum PCodeOp;
    if (set) return emit({w(eval_error), 4});
    if (!is50CompatMode()) return emit({w(eval_error), 6});
    // obj(args) = value sets a property of an ActiveX object.
    genChildrenPCodeGutsInto(target->childNode());
    const PCodeWord object = arrayRegisterFor(target->opStr());
    const PCodeWord r = newReg();
    node->qdcReg(r);
    const std::vector<ExprNode*> args = itemsOf(target->childNode());
    // The argument count goes before the argument registers: obj(x) = v ends in 1 and the register
    // of x.
    std::vector<PCodeWord> words{w(eval_assign_function), object, r, value, static_cast<PCodeWord>(args.size())};
    for (const ExprNode* a : args) words.push_back(a->qdcReg());
    emit(words);
}

void ExprGen::genRecordPCodeForSubArrays(ExprNode* node) {
    // Subscripts and arguments along the chain, from its base outwards.
    auto own = [this](ExprNode* n) {
        if (!n) return;
        if (n->op() == ExprOp::ARRAY_SLICE) genChildrenPCodeInto(n->childNode());
        else if (n->op() == ExprOp::FUNCTION) genChildrenPCodeGutsInto(n->childNode());
    };
    // Whatever is not a record slice is the base of the chain. For a[i].b[j].c the recursion
    // generates i first, then j; the plain name c needs no code.
    if (node->op() != ExprOp::RECORD_SLICE) return own(node);
    genRecordPCodeForSubArrays(node->childNode());
    own(node->childNode()->sibling());
}

// Only writes words and generates nothing, so genRecordPCodeForSubArrays must have run on the same
// tree. A plain name at the base adds nothing, because its register is already an operand of the
// instruction.
void ExprGen::appendRecordPath(ExprNode* node, std::vector<PCodeWord>& out) {
    switch (node->op()) {
    case ExprOp::NAMECONST: return;
    case ExprOp::FUNCTION: {
        // A call at the chain's base: its arguments.
        const std::vector<ExprNode*> args = itemsOf(node->childNode());
        out.push_back(w(PCodeOp::call_device));
        out.push_back(static_cast<PCodeWord>(args.size()));
        for (const ExprNode* a : args) out.push_back(a->qdcReg());
        return;
    }
    case ExprOp::ARRAY_SLICE:
        // The name of the base array is left out; only its subscripts are part of the path.
        out.push_back(w(PCodeOp::eval_array_slice));
        return appendSubscriptList(node, out);
    case ExprOp::RECORD_SLICE:
        appendRecordPath(node->childNode(), out);
        return appendRecordPart(node->childNode()->sibling(), out);
    default: raiseWithKind(NamedError::recordSliceOpUnknown, node->op());
    }
}

void ExprGen::appendRecordPart(ExprNode* part, std::vector<PCodeWord>& out) {
    switch (part->op()) {
    case ExprOp::NAMECONST:
        out.push_back(w(PCodeOp::eval_record_slice));
        return appendText(part->opStr(), out);
    // Parts after the base are looked up by name, so their text is written. An array part takes
    // two steps: the field first, then the slice of what it holds.
    case ExprOp::ARRAY_SLICE:
        out.push_back(w(PCodeOp::eval_record_slice));
        appendText(part->opStr(), out);
        out.push_back(w(PCodeOp::eval_array_slice));
        return appendSubscriptList(part, out);
    case ExprOp::FUNCTION: {
        const std::vector<ExprNode*> args = itemsOf(part->childNode());
        // Unlike a call at the base, a call further along carries its name, followed by the
        // argument count and registers.
        out.push_back(w(PCodeOp::start_async_device));
        appendText(part->opStr(), out);
        out.push_back(static_cast<PCodeWord>(args.size()));
        for (const ExprNode* a : args) out.push_back(a->qdcReg());
        return;
    }
    default: raiseWithKind(NamedError::recordSliceOpUnknown, part->op());
    }
}

}  // namespace qel
