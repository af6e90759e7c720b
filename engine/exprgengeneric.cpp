// The generic generator: operators and built-in calls hand their operands to the
// evaluator at run time; names, casts, sequences, the triadic operator, array building
// and slices get instructions of their own. Assignments (exprgenassign.cpp) and calls
// of other functions (exprgencall.cpp) are the generic generator's too.

#include <vector>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"
#include "values/functable.h"
#include "values/inferredtype.h"

namespace qel {

// A node found in aheadDone_ keeps the register it has, and no code is emitted. The erase uses the
// mark up, so a second request for the same node would generate it again.
ExprNode* ExprGen::genGenericPCodeInto(ExprNode* node) {
    if (aheadDone_.erase(node)) return node;
    genLeftChainAhead(node);
    genGenericPCodeGutsInto(node);
    if (is50CompatMode() && node->op() != ExprOp::ASSIGN && node->op() != ExprOp::SET_ASSIGN) wrapComObject(node);
    return node;
}

// ARRAY_RANGE, ARRAY_SPLAT and ERROR_NODE leave the node's register unset: appendSubscriptList
// reads a range's bounds from its children and turns a splat into a tag, and the error carries
// only its text.
ExprNode* ExprGen::genGenericPCodeGutsInto(ExprNode* node) {
    using enum PCodeOp;
    switch (node->op()) {
    case ExprOp::NE: case ExprOp::EQ: case ExprOp::LT: case ExprOp::GT: case ExprOp::LE: case ExprOp::GE:
    case ExprOp::AEQ: case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND: case ExprOp::ADD: case ExprOp::SUBTRACT:
    case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON: case ExprOp::MODULO: case ExprOp::DIV:
        genEvaluatorCall(node, node->childNode(), 2);
        break;
    case ExprOp::LNOT: case ExprOp::UPLUS: case ExprOp::UMINUS: case ExprOp::PAREN:
        genEvaluatorCall(node, node->childNode(), 1);
        break;
    case ExprOp::BUILDCOORD: {
        ExprNode* list = node->childNode();
        genEvaluatorCall(node, list ? list->childNode() : nullptr, static_cast<int>(itemsOf(list).size()));
        break;
    }
    case ExprOp::FUNCTION: {
        ExprNode* list = node->childNode();
        if (node->funcRow()) genEvaluatorCall(node, list ? list->childNode() : nullptr, static_cast<int>(itemsOf(list).size()));
        else genPCodeForFunctionWithOpSeq(node, list, node->opStr(), true);
        break;
    }
    case ExprOp::OP_SEQUENCE: case ExprOp::STATEMENT_LIST: genGenericSequence(node); break;
    case ExprOp::NAMECONST: genGenericName(node); break;
    case ExprOp::CAST: {
        ExprNode* operand = node->childNode();
        genPCodeInto(operand);
        const PCodeWord r = newReg();
        emit({w(eval_cast), node->opVal(), r, operand->qdcReg()});
        node->qdcReg(r);
        break;
    }
    case ExprOp::ASSIGN: case ExprOp::SET_ASSIGN: genGenericAssign(node); break;
    case ExprOp::QUERY: genGenericQuery(node); break;
    case ExprOp::ARRAY_SLICE: genGenericArraySlice(node); break;
    case ExprOp::ARRAY_BUILD: {
        // Each element's own code; the build names their registers.
        const std::vector<ExprNode*> items = itemsOf(node->childNode());
        for (ExprNode* item : items) genPCodeInto(item);
        const PCodeWord r = newReg();
        // Result register, count, then one register for each element: elements in 4, 5 and 6 built
        // into 7 give 7, 3, 4, 5, 6 after the opcode.
        std::vector<PCodeWord> words{w(eval_build_array), r, static_cast<PCodeWord>(items.size())};
        for (const ExprNode* item : items) words.push_back(item->qdcReg());
        emit(words);
        node->qdcReg(r);
        break;
    }
    case ExprOp::ARRAY_RANGE: {
        ExprNode* lower = node->childNode();
        genPCodeInto(lower);
        if (lower->sibling() && lower->sibling()->op() != ExprOp::ARRAY_SPLAT) genPCodeInto(lower->sibling());
        break;
    }
    case ExprOp::ARRAY_SPLAT: break;
    case ExprOp::RECORD_SLICE: genGenericRecordSlice(node); break;
    case ExprOp::ERROR_NODE:
        emit({w(formula_yacc_error)});
        emitText(node->opStr());
        break;
    default: raiseWithKind(NamedError::genericCodeOfUnknownOp, node->op());
    }
    return node;
}

// Walks the siblings until count is reached or they run out, so the emitted count is that of the
// operands found. For an addition with operands in 8 and 9 and result 10 the words are
// eval_expr_node, the operator, 10, 2, 8, 9.
void ExprGen::genEvaluatorCall(ExprNode* node, ExprNode* firstOperand, int count) {
    std::vector<PCodeWord> operands;
    ExprNode* operand = firstOperand;
    for (int i = 0; i < count && operand; ++i, operand = operand->sibling()) {
        if (isAnyAny(operand)) {
            genGenericPCodeInto(operand);
            operands.push_back(operand->qdcReg());
            continue;
        }
        // The evaluator takes the containers it is handed; a copy keeps an input
        // pin's register filled.
        genPCodeInto(operand);
        const PCodeWord x = newReg();
        emit({w(PCodeOp::copy_reg), operand->qdcReg(), x});
        operands.push_back(x);
    }
    const PCodeWord r = newReg();
    std::vector<PCodeWord> words{w(PCodeOp::eval_expr_node), static_cast<PCodeWord>(node->op())};
    if (node->op() == ExprOp::FUNCTION) {
        const FuncTableRow* row = funcRowNamed(node->funcRow()->name);
        if (!row) errNamed(NamedError::noBuiltInFunctionNamed, node->funcRow()->name);
        words.push_back(code_.refer(row));
    }
    words.push_back(r);
    words.push_back(static_cast<PCodeWord>(operands.size()));
    words.insert(words.end(), operands.begin(), operands.end());
    emit(words);
    node->qdcReg(r);
}

void ExprGen::genGenericSequence(ExprNode* node) {
    ExprNode* last = nullptr;
    for (ExprNode* s = node->childNode(); s; s = s->sibling()) {
        genPCodeInto(s);
        last = s;
    }
    node->qdcReg(0);
    // An empty sequence, or one whose last item has no register, has no value, which register 0
    // marks.
    if (!last || last->qdcReg() == 0) return;
    const PCodeWord r = newReg();
    emit({w(PCodeOp::copy_reg), last->qdcReg(), r});
    node->qdcReg(r);
}

// A name without a register gives 0 from atName; a nonnegative offset then means an output not yet
// set, and a negative one a name from outside the formula.
void ExprGen::genGenericName(ExprNode* node) {
    using enum PCodeOp;
    const char* name = node->opStr();
    if (const PCodeWord reg = regs_.atName(name)) {
        const PCodeWord q = newReg();
        // The node gets a copy, not the name's own register: genEvaluatorCall makes no copy of an
        // operand that passes isAnyAny, and the evaluator takes what it is handed.
        const PCodeWord s = newReg();
        emit({w(convert_nil_to_Real_0), reg, q, w(copy_reg), q, s});
        node->qdcReg(s);
        return;
    }
    if (regs_.offsetOfName(name) >= 0) {
        emit({w(eval_error), 3});
        emitText(name);
    }
    const PCodeWord g = newReg();
    emit({w(get_global_by_name), g});
    emitText(name);
    const PCodeWord s = newReg();
    emit({w(convert_nil_to_Real_0), g, s});
    node->qdcReg(s);
}

// Both branches copy their value into r, as only one of them runs and the node needs a single
// register. The jump distances depend on the length of each branch's code, so they start as 0 and
// are patched afterwards.
void ExprGen::genGenericQuery(ExprNode* node) {
    using enum PCodeOp;
    ExprNode* condition = node->childNode();
    ExprNode* then = condition->sibling();
    ExprNode* otherwise = then->sibling();
    const PCodeWord r = newReg();
    node->qdcReg(r);
    genPCodeInto(condition);
    const PCodeWord test = here();
    emit({w(eval_triadic), condition->qdcReg(), 0});
    genPCodeInto(then);
    emit({w(copy_reg), then->qdcReg(), r});
    const PCodeWord skip = here();
    emit({w(branch), 0});
    // Distances count from the first word of the jumping instruction. With the test at 100 and
    // five words of code for the second operand, the branch lies at 111 and the third operand
    // starts at 113, so 13 goes into word 102.
    patch(test + 2, here() - test);
    genPCodeInto(otherwise);
    emit({w(copy_reg), otherwise->qdcReg(), r});
    patch(skip + 1, here() - skip);
    node->qdcReg(r);
}

// The returned register can be the name's own, so callers must only read from it; both kinds of
// slice first convert it into another register.
PCodeWord ExprGen::arrayRegisterFor(const char* name) {
    if (const PCodeWord reg = regs_.atName(name)) return reg;
    if (regs_.offsetOfName(name) >= 0) {
        emit({w(PCodeOp::eval_error), 3});
        emitText(name);
    }
    const PCodeWord h = newReg();
    emit({w(PCodeOp::get_global_by_name_NO_COPY), h});
    emitText(name);
    return h;
}

void ExprGen::genGenericArraySlice(ExprNode* node) {
    using enum PCodeOp;
    genChildrenPCodeInto(node->childNode());
    // Looked up after the subscripts' code, since an assignment inside a subscript can bind the
    // name to another register.
    const PCodeWord h = arrayRegisterFor(node->opStr());
    const PCodeWord a = newReg();
    emit({w(convert_nil_to_Real_0), h, a});
    const PCodeWord r = newReg();
    std::vector<PCodeWord> words{w(eval_array_slice), r, a};
    appendSubscriptList(node, words);
    emit(words);
    node->qdcReg(r);
}

// Only reads registers, so the subscripts' code must be generated first. A splat, a range from
// register 4 to a splat and an index in register 6 give 3, wholeDim, range, 4, wholeDim,
// singleIndex, 6.
void ExprGen::appendSubscriptList(ExprNode* slice, std::vector<PCodeWord>& out) const {
    const std::vector<ExprNode*> items = itemsOf(slice->childNode());
    out.push_back(static_cast<PCodeWord>(items.size()));
    for (const ExprNode* item : items) {
        if (item->op() == ExprOp::ARRAY_SPLAT) {
            out.push_back(pcodetag::wholeDim);
        } else if (item->op() == ExprOp::ARRAY_RANGE) {
            const ExprNode* lower = item->childNode();
            const ExprNode* upper = lower->sibling();
            out.push_back(pcodetag::range);
            out.push_back(lower->qdcReg());
            if (upper->op() == ExprOp::ARRAY_SPLAT) {
                out.push_back(pcodetag::wholeDim);
            } else {
                out.push_back(pcodetag::singleIndex);
                out.push_back(upper->qdcReg());
            }
        } else {
            out.push_back(pcodetag::singleIndex);
            out.push_back(item->qdcReg());
        }
    }
}

// The second child decides the form: a function makes a call, an array slice reads the field and
// then indexes it, and anything else reads the field only.
void ExprGen::genGenericRecordSlice(ExprNode* node) {
    using enum PCodeOp;
    ExprNode* base = node->childNode();
    ExprNode* part = base->sibling();
    const bool call = part->op() == ExprOp::FUNCTION;
    if (!call && base->op() == ExprOp::NAMECONST) {
        // The record itself, not a copy: the slice copies only the field it reads.
        const PCodeWord held = arrayRegisterFor(base->opStr());
        const PCodeWord record = newReg();
        emit({w(convert_nil_to_Real_0), held, record});
        base->qdcReg(record);
    } else if (is50CompatMode() || !call) {
        genPCodeGutsInto(base);
    } else if (base->op() == ExprOp::NAMECONST) {
        // lib.func(...): the library is found by name when the code runs.
        const PCodeWord library = newReg();
        emit({w(create_libCont_scalar), library, w(get_Library_by_name), library});
        emitText(base->opStr());
        const PCodeWord m = newReg();
        emit({w(copy_reg), library, m});
        base->qdcReg(m);
    } else {
        // Outside compatibility mode only a plain name can stand before a call; another base
        // becomes an error instruction in the code.
        emit({w(eval_error), 5});
    }
    const PCodeWord r = newReg();
    node->qdcReg(r);
    // The base's name is passed so that the call can look up the base's register in compatibility
    // mode. The call replaces r as the node's register with its own.
    if (call) return genPCodeForFunctionWithOpSeq(node, part->childNode(), base->opStr(), false);
    emit({w(eval_record_slice), r, base->qdcReg()});
    emitText(part->opStr());
    // For a field with subscripts, r holds the whole field and is the source of the second slice;
    // the node moves on to the element's register.
    if (part->op() != ExprOp::ARRAY_SLICE) return;
    genChildrenPCodeInto(part->childNode());
    const PCodeWord element = newReg();
    std::vector<PCodeWord> words{w(eval_array_slice), element, r};
    appendSubscriptList(part, words);
    emit(words);
    node->qdcReg(element);
}

}  // namespace qel
