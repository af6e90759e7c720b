// The generic generator: operators and built-in calls hand their operands to the
// evaluator at run time; names, assignments, casts, sequences, the triadic operator,
// slices, record paths and calls of user, compiled, remote and ActiveX functions get
// instructions of their own. Assignments rebind names in the register table, so a
// later statement of the formula reads the newest register.

#include <string>
#include <vector>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/namescope.h"
#include "model/nportdev.h"
#include "runtime/errors.h"
#include "values/compatmode.h"
#include "values/functable.h"
#include "values/inferredtype.h"

namespace qel {

namespace {

bool isAnyAny(const ExprNode* n) { return !n->inferredType() || n->inferredType()->isAnyAny(); }

[[noreturn]] void raiseWithKind(const char* text, ExprOp kind) {
    const std::string number = std::to_string(static_cast<int>(kind));
    errNumberWithStrStr(999, text, number.c_str());
}

std::vector<ExprNode*> itemsOf(const ExprNode* list) {
    std::vector<ExprNode*> items;
    for (ExprNode* c = list ? list->childNode() : nullptr; c; c = c->sibling()) items.push_back(c);
    return items;
}

}  // namespace

ExprNode* ExprGen::genGenericPCodeInto(ExprNode* node) {
    if (aheadDone_.erase(node)) return node;
    genLeftChainAhead(node);
    genGenericPCodeGutsInto(node);
    if (is50CompatMode() && node->op() != ExprOp::ASSIGN && node->op() != ExprOp::SET_ASSIGN) wrapComObject(node);
    return node;
}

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
    default: raiseWithKind("cant gen generic pcode yet, unknown opcode", node->op());
    }
    return node;
}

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
        if (!row) errNumberWithStr(999, node->funcRow()->name);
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
    if (!last || last->qdcReg() == 0) return;
    const PCodeWord r = newReg();
    emit({w(PCodeOp::copy_reg), last->qdcReg(), r});
    node->qdcReg(r);
}

void ExprGen::genGenericName(ExprNode* node) {
    using enum PCodeOp;
    const char* name = node->opStr();
    if (const PCodeWord reg = regs_.atName(name)) {
        const PCodeWord q = newReg();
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
    patch(test + 2, here() - test);
    genPCodeInto(otherwise);
    emit({w(copy_reg), otherwise->qdcReg(), r});
    patch(skip + 1, here() - skip);
    node->qdcReg(r);
}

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
    const PCodeWord h = arrayRegisterFor(node->opStr());
    const PCodeWord a = newReg();
    emit({w(convert_nil_to_Real_0), h, a});
    const PCodeWord r = newReg();
    std::vector<PCodeWord> words{w(eval_array_slice), r, a};
    appendSubscriptList(node, words);
    emit(words);
    node->qdcReg(r);
}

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

void ExprGen::genGenericRecordSlice(ExprNode* node) {
    using enum PCodeOp;
    ExprNode* base = node->childNode();
    ExprNode* part = base->sibling();
    const bool call = part->op() == ExprOp::FUNCTION;
    if (is50CompatMode() || !call) {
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
        emit({w(eval_error), 5});
    }
    const PCodeWord r = newReg();
    node->qdcReg(r);
    if (call) return genPCodeForFunctionWithOpSeq(node, part->childNode(), base->opStr(), false);
    emit({w(eval_record_slice), r, base->qdcReg()});
    emitText(part->opStr());
    if (part->op() != ExprOp::ARRAY_SLICE) return;
    genChildrenPCodeInto(part->childNode());
    const PCodeWord element = newReg();
    std::vector<PCodeWord> words{w(eval_array_slice), element, r};
    appendSubscriptList(part, words);
    emit(words);
    node->qdcReg(element);
}

void ExprGen::genGenericAssign(ExprNode* node) {
    using enum PCodeOp;
    const bool set = node->op() == ExprOp::SET_ASSIGN;
    if (set && !is50CompatMode()) errNumberWithStr(999, "should not have parsed SET");
    ExprNode* target = node->childNode();
    ExprNode* value = target->sibling();
    if (set) genPCodeGutsInto(value);
    else genPCodeInto(value);
    const PCodeWord v = value->qdcReg();
    switch (target->op()) {
    case ExprOp::NAMECONST: {
        const char* name = target->opStr();
        const PCodeWord r = newReg();
        node->qdcReg(r);
        if (is50CompatMode())
            if (const PCodeWord old = regs_.atName(name)) emit({w(new_qdc_ref), r, old});
        const int offset = regs_.offsetOfName(name);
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
    default: raiseWithKind("unknown assign op ", target->op());
    }
}

void ExprGen::genGenericAssignElement(ExprNode* node, ExprNode* target, PCodeWord value, bool set) {
    using enum PCodeOp;
    if (set) return emit({w(eval_error), 4});
    genChildrenPCodeInto(target->childNode());
    const char* name = target->opStr();
    std::vector<PCodeWord> words;
    const PCodeWord r = newReg();
    if (const PCodeWord old = regs_.atName(name)) {
        // The element goes into a copy the name is rebound to; the input keeps its value.
        const PCodeWord a = newReg();
        emit({w(copy_reg), old, a});
        regs_.atNamePutValue(name, a);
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
    if (!is50CompatMode() && target->childNode()->sibling()->op() == ExprOp::FUNCTION)
        return emit({w(eval_error), 6});
    genRecordPCodeForSubArrays(target);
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
        a = newReg();
        emit({w(get_global_by_name_NO_COPY), a});
        emitText(name);
    }
    const PCodeWord r = newReg();
    node->qdcReg(r);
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
    if (node->op() != ExprOp::RECORD_SLICE) return own(node);
    genRecordPCodeForSubArrays(node->childNode());
    own(node->childNode()->sibling());
}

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
        out.push_back(w(PCodeOp::eval_array_slice));
        return appendSubscriptList(node, out);
    case ExprOp::RECORD_SLICE:
        appendRecordPath(node->childNode(), out);
        return appendRecordPart(node->childNode()->sibling(), out);
    default: raiseWithKind("unknown record slice op ", node->op());
    }
}

void ExprGen::appendRecordPart(ExprNode* part, std::vector<PCodeWord>& out) {
    switch (part->op()) {
    case ExprOp::NAMECONST:
        out.push_back(w(PCodeOp::eval_record_slice));
        return appendText(part->opStr(), out);
    case ExprOp::ARRAY_SLICE:
        out.push_back(w(PCodeOp::eval_record_slice));
        appendText(part->opStr(), out);
        out.push_back(w(PCodeOp::eval_array_slice));
        return appendSubscriptList(part, out);
    case ExprOp::FUNCTION: {
        const std::vector<ExprNode*> args = itemsOf(part->childNode());
        out.push_back(w(PCodeOp::start_async_device));
        appendText(part->opStr(), out);
        out.push_back(static_cast<PCodeWord>(args.size()));
        for (const ExprNode* a : args) out.push_back(a->qdcReg());
        return;
    }
    default: raiseWithKind("unknown record slice op ", part->op());
    }
}

void ExprGen::genPCodeForFunctionWithOpSeq(ExprNode* node, ExprNode* arguments, const char* name, bool errOnBadName) {
    using enum PCodeOp;
    const std::vector<ExprNode*> args = itemsOf(arguments);
    for (ExprNode* a : args) genPCodeGutsInto(a);
    node->oleSymTabReg(0);
    if (is50CompatMode()) {
        node->oleSymTabReg(regs_.atName(name));
        if (node->oleSymTabReg() == 0 && errOnBadName && regs_.offsetOfName(name) >= 0) {
            emit({w(eval_error), 3});
            emitText(name);
        }
    }
    const PCodeWord self = code_.refer(node);
    emit({w(start_async_device), self});
    if (arguments) {
        std::vector<PCodeWord> words{w(build_parm_list), self};
        for (const ExprNode* a : args) words.push_back(a->qdcReg());
        words.push_back(-1);
        emit(words);
    }
    emit({w(call_device), self});
    const PCodeWord r = newReg();
    node->qdcReg(r);
    // By-reference arguments take the called function's outputs: a local name is
    // rebound to a new register, any other gets one that step after the call stores.
    std::vector<PCodeWord> unbuild{w(unbuild_parm_list), self, r};
    std::vector<ExprNode*> nonLocal;
    std::vector<PCodeWord> remembered;
    for (ExprNode* a : args) {
        if (!a->isByRefVariable()) continue;
        const char* argName = a->opStr();
        if (regs_.atName(argName)) {
            const PCodeWord x = newReg();
            regs_.atNamePutValue(argName, x);
            unbuild.push_back(x);
            continue;
        }
        nonLocal.push_back(a);
        if (regs_.offsetOfName(argName) < 0) {
            const PCodeWord x = newReg();
            remembered.push_back(x);
            unbuild.push_back(x);
        } else {
            // An output read before it is set; it stays out of the parameter list.
            emit({w(eval_error), 3});
            emitText(argName);
        }
    }
    unbuild.push_back(-1);
    emit(unbuild);
    const PCodeWord s = newReg();
    emit({w(convert_nil_to_Real_0), r, s});
    node->qdcReg(s);
    genNonLocalByRefParms(nonLocal, remembered);
    emit({w(stop_async_device), self});
    if (auto* owner = dynamic_cast<NPortDevice*>(node->owningNPort())) emit({w(set_current_device), code_.refer(owner)});
}

void ExprGen::genNonLocalByRefParms(const std::vector<ExprNode*>& names, const std::vector<PCodeWord>& registers) {
    using enum PCodeOp;
    if (names.size() != registers.size()) {
        const std::string counts =
            "expected " + std::to_string(registers.size()) + " nonLocalParms, found " + std::to_string(names.size()) + " ";
        errNumberWithStr(999, counts.c_str());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        ExprNode* arg = names[i];
        const char* name = arg->opStr();
        NsItem item;
        const bool found = arg->findItemInNameSpaceWithNameSymTabInto(name, nullptr, &item);
        const std::int16_t kind = item.type;
        const bool variable = kind == NS_GLOBAL_DECLARED || kind == NS_LIBRARY_DECLARED ||
                              kind == NS_CONTEXT_DECLARED || kind == NS_ACTIVEX_CONSTANT ||
                              kind == NS_BUILTIN_CONSTANT || kind == NS_LOCAL_TERMINAL;
        if (!found || !variable || !item.value) {
            emit({w(eval_assign_global_NO_SET_DEFPROP), 0, registers[i]});
            emitText(name);
            continue;
        }
        auto* scope = dynamic_cast<NameScope*>(arg->closestContext());
        Object* owner = nullptr;
        if (scope && kind == NS_GLOBAL_DECLARED) owner = scope->globalDeclarations();
        else if (scope && kind == NS_CONTEXT_DECLARED) owner = scope->findClosestContextWithLocConVar(name);
        else if (scope && kind == NS_LIBRARY_DECLARED) owner = scope->findClosestLibraryWithLocLibVar(name);
        else errNumberWithStrStrStr(999, "in = lhs nameConst, bad NS type", std::to_string(kind).c_str(), name);
        auto* device = dynamic_cast<NPortDevice*>(owner);
        if (!device) errNumberWithStrStr(999, "no owner found for variable ", name);
        emit({w(xfer_qdc_to_declVar_NO_SET_DEFPROP), registers[i], code_.refer(device)});
        emitText(name);
    }
}

}  // namespace qel
