// The typed generator: scalar and one-dimensional array arithmetic on registers,
// literal loads, names as their registers, typed built-in functions and element access.
// Integer arithmetic runs as real arithmetic followed by a truncation, so the
// interpreter needs real arithmetic and conversions only.

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "runtime/errors.h"
#include "runtime/kindcast.h"
#include "runtime/namederrors.h"
#include "values/container.h"
#include "values/inferredtype.h"

namespace qel {

namespace {

// These five tests give false for a null node or one without an inferred type, so callers need not
// check for either.
bool isInt(const ExprNode* n) { return n && n->inferredType() && n->inferredType()->isIntScalar(); }
bool isRealNode(const ExprNode* n) { return n && n->inferredType() && n->inferredType()->isRealScalar(); }
bool isRealArray(const ExprNode* n) { return n && n->inferredType() && n->inferredType()->isRealArray1D(); }
bool isWaveform(const ExprNode* n) { return n && n->inferredType() && n->inferredType()->isWaveform(); }
bool isComplex(const ExprNode* n) { return n && n->inferredType() && n->inferredType()->isComplexScalar(); }

// The operation number of an operator after math3_...; 0 for none.
PCodeWord mathOpFor(ExprOp op) {
    switch (op) {
    case ExprOp::ADD: return 1;
    case ExprOp::SUBTRACT: return 2;
    case ExprOp::MULTIPLY: return 3;
    case ExprOp::DIVIDE: return 4;
    case ExprOp::EQ: return 5;
    case ExprOp::NE: return 6;
    case ExprOp::GT: return 7;
    case ExprOp::GE: return 8;
    case ExprOp::LT: return 9;
    case ExprOp::LE: return 10;
    case ExprOp::AEQ: return 11;
    case ExprOp::AND: return 12;
    case ExprOp::OR: return 13;
    case ExprOp::XOR: return 14;
    case ExprOp::MODULO: return 80;
    case ExprOp::DIV: return 81;
    case ExprOp::EXPON: return 82;
    default: return 0;
    }
}

// Which arguments of a typed call are converted first.
enum class ArgConversion : std::uint8_t { None, IntToReal, RealToInt, SecondRealToInt };

// How one function is emitted: create makes the result container, opcode fills it, and number goes
// with the opcode to select the function.
struct TypedCall {
    PCodeOp create;
    PCodeOp opcode;
    PCodeWord number;
    ArgConversion conversion = ArgConversion::None;
};

// The instructions of a built-in function that inference typed; none for another.
std::optional<TypedCall> typedCallFor(FuncCode function, const std::vector<ExprNode*>& args) {
    using enum PCodeOp;
    const int code = static_cast<int>(function);
    const std::size_t n = args.size();
    const ExprNode* first = n ? args[0] : nullptr;
    if (n == 1) {
        if (code == 2 || code == 12) return TypedCall{create_real_scalar, func_pcomplex_scalar, 33};
        if (code == 13) return TypedCall{create_real_scalar, func_pcomplex_scalar, 34};
        // The codes map onto a run of numbers by offset: code 7 gives 75 + 7 - 5 = 77.
        if (code >= 5 && code <= 9) return TypedCall{create_real_scalar, func_real_scalar, 75 + code - 5};
        if (code == 10 || code == 11) return TypedCall{create_real_scalar, func_complex_scalar, 31 + code - 10};
        // Must come before the range test from 26 to 33 below, which would otherwise take code 26
        // for a real array and give it a scalar result. Both use number 35.
        if (code == 26 && isRealArray(first)) return TypedCall{create_real_1darray, func_real_array, 35};
        // sqrt .. exp10, then sin .. acot, then sinh .. coth.
        if (code >= 19 && code <= 25)
            return TypedCall{create_real_scalar, func_real_scalar, 56 + code - 19, ArgConversion::IntToReal};
        if (code >= 26 && code <= 33)
            return TypedCall{create_real_scalar, func_real_scalar, 35 + code - 26, ArgConversion::IntToReal};
        if (code >= 35 && code <= 38)
            return TypedCall{create_real_scalar, func_real_scalar, 43 + code - 35, ArgConversion::IntToReal};
        if (code == 58) return TypedCall{create_int_scalar, func_int_scalar, 55, ArgConversion::RealToInt};
        if (code == 63 || code == 64) return TypedCall{create_real_scalar, func_real_array, code};
        if (code >= 106 && code <= 113) return TypedCall{create_real_scalar, func_real_array, 65 + code - 106};
        if (code == 86) return TypedCall{create_spectrum, func_waveform, 73};
        if (code == 87) return TypedCall{create_waveform, func_spectrum, 74};
        if (code == 129) return TypedCall{create_int_scalar, func_int_scalar, 30};
        if (code == 162) return TypedCall{create_real_1darray, func_real_array, 47, ArgConversion::IntToReal};
    }
    // The first argument's type picks the container and the opcode, with an integer array as the
    // default; the number depends only on whether there is a second argument, which is turned into
    // an integer if it is real.
    if (code == 130 && (n == 1 || n == 2)) {
        TypedCall sort{create_int_1darray, func_int_array, n == 1 ? 83 : 84,
                       n == 1 ? ArgConversion::None : ArgConversion::SecondRealToInt};
        if (isRealArray(first)) {
            sort.create = create_real_1darray;
            sort.opcode = func_real_array;
        } else if (isWaveform(first)) {
            sort.create = create_waveform;
            sort.opcode = func_waveform;
        }
        return sort;
    }
    // Codes 53 to 57 give 49 to 53, and 59 takes the next number, 54; code 58 has one argument and
    // is handled above.
    if (n == 2 && ((code >= 53 && code <= 57) || code == 59))
        return TypedCall{create_int_scalar, func_int_scalar, code == 59 ? 54 : 49 + code - 53, ArgConversion::RealToInt};
    if (n == 3 && code == 162) return TypedCall{create_real_1darray, func_real_array, 48, ArgConversion::IntToReal};
    return std::nullopt;
}

}  // namespace

// Must run before the children are generated, because genTypedConstant looks at the marks when it
// loads a literal. For x + 2 with a real x, the 2 is loaded as the real 2.0 and needs no
// conversion instruction. Only direct children are marked, so this call leaves literals deeper
// down as they are.
void ExprGen::markLiteralsAsReals(ExprNode* node) {
    for (ExprNode* c = node->childNode(); c; c = c->sibling())
        if (c->op() == ExprOp::INTCONST && isInt(c)) asReal_.insert(c);
}

PCodeWord ExprGen::realOperand(ExprNode* operand) {
    // The erase both tests and clears the mark, so this is called once per operand: a second call
    // for a marked literal would emit an integer conversion on a register that holds a real.
    // Arrays and other types pass through unchanged.
    if (asReal_.erase(operand) || !isInt(operand)) return operand->qdcReg();
    return convertedToReal(operand);
}

// Scalars are compared as reals even when both are integers, and the result container is an
// integer scalar. An array or waveform on either side selects the array opcode.
void ExprGen::genTypedRelational(ExprNode* node) {
    markLiteralsAsReals(node);
    genChildrenPCodeInto(node);
    ExprNode* left = node->childNode();
    ExprNode* right = left->sibling();
    const PCodeWord a = realOperand(left);
    const PCodeWord b = realOperand(right);
    const PCodeWord r = newReg();
    const bool vector = isRealArray(left) || isWaveform(left) || isRealArray(right) || isWaveform(right);
    emit({w(PCodeOp::create_int_scalar), r, w(vector ? PCodeOp::math3_real_array1d : PCodeOp::math3_int_scalar),
          mathOpFor(node->op()), r, a, b});
    node->qdcReg(r);
}

void ExprGen::genTypedArithmetic(ExprNode* node) {
    using enum PCodeOp;
    const InferredType* t = node->inferredType();
    // Complex results are left out: int_to_complex and int_to_pcomplex below read an integer
    // register, which a marked literal would not have.
    if (t->isRealScalar() || t->isIntScalar() || t->isRealArray1D() || t->isWaveform()) markLiteralsAsReals(node);
    genChildrenPCodeInto(node);
    ExprNode* left = node->childNode();
    ExprNode* right = left->sibling();
    const PCodeWord number = mathOpFor(node->op());
    if (t->isRealScalar() || t->isIntScalar()) {
        const PCodeWord a = realOperand(left);
        const PCodeWord b = realOperand(right);
        const PCodeWord r = newReg();
        emit({w(create_real_scalar), r, w(math3_real_scalar), number, r, a, b});
        node->qdcReg(r);
        // The truncated value gets a container of its own, as r stays real: 3.5 in r becomes 3 in
        // s.
        if (t->isIntScalar()) {
            const PCodeWord s = newReg();
            emit({w(create_int_scalar), s, w(real_to_int_truncate), s, r});
            node->qdcReg(s);
        }
        return;
    }
    if (t->isComplexScalar() || t->isPComplexScalar()) {
        const bool polar = t->isPComplexScalar();
        auto operand = [&](ExprNode* n) {
            // Only integer and real scalars are converted; anything else keeps its register. The
            // form, polar or rectangular, follows the result's type, not the operand's.
            if (!isInt(n) && !isRealNode(n)) return n->qdcReg();
            const PCodeWord x = newReg();
            const PCodeOp convert = polar ? (isInt(n) ? int_to_pcomplex : real_to_pcomplex)
                                          : (isInt(n) ? int_to_complex : real_to_complex);
            emit({w(polar ? create_pcomplex_scalar : create_complex_scalar), x, w(convert), x, n->qdcReg()});
            return x;
        };
        const PCodeWord a = operand(left);
        const PCodeWord b = operand(right);
        const PCodeWord r = newReg();
        // The offsets keep the numbers of the four basic operators apart: ADD is 15 and DIVIDE 18
        // for complex, 19 and 22 for polar.
        emit({w(polar ? create_pcomplex_scalar : create_complex_scalar), r,
              w(polar ? math3_pcomplex_scalar : math3_complex_scalar), number + (polar ? 18 : 14), r, a, b});
        node->qdcReg(r);
        return;
    }
    if (t->isRealArray1D() || t->isWaveform()) {
        const PCodeWord a = realOperand(left);
        const PCodeWord b = realOperand(right);
        const PCodeWord r = newReg();
        emit({w(t->isWaveform() ? create_waveform : create_real_1darray), r, w(math3_real_array1d), number, r, a, b});
        node->qdcReg(r);
    }
}

void ExprGen::genTypedConstant(ExprNode* node) {
    using enum PCodeOp;
    if (node->op() == ExprOp::COMPLEXCONST || node->op() == ExprOp::PCOMPLEXCONST) {
        ExprNode* first = node->childNode();
        genPCodeInto(first);
        genPCodeInto(first->sibling());
        const bool polar = node->op() == ExprOp::PCOMPLEXCONST;
        const PCodeWord r = newReg();
        emit({w(polar ? create_pcomplex_scalar : create_complex_scalar), r,
              w(polar ? xfer_reals_to_Pcx : xfer_reals_to_Cpx), r, first->qdcReg(), first->sibling()->qdcReg()});
        node->qdcReg(r);
        return;
    }
    const PCodeWord r = newReg();
    auto* value = kindCast<Container>(node->child());
    // Uses count and not erase, since realOperand still needs the mark to know that this register
    // holds a real.
    switch (asReal_.count(node) ? ExprOp::REALCONST : node->op()) {
    case ExprOp::STRCONST:
        emit({w(create_cstring_scalar), r, w(xfer_string_lit_to_qdc), r});
        emitText(node->opStr());
        break;
    case ExprOp::REALCONST: {
        // The 64 bits are split into two words, low half first: 1.0 is 0x3FF0000000000000, so the
        // words are 0 and 0x3FF00000. A missing value loads as 0.
        const auto bits = std::bit_cast<std::uint64_t>(value ? value->realValue() : 0.0);
        emit({w(create_real_scalar), r, w(xfer_real_lit_to_qdc), r, static_cast<PCodeWord>(bits & 0xffffffffu),
              static_cast<PCodeWord>(bits >> 32)});
        break;
    }
    default: emit({w(create_int_scalar), r, w(xfer_int_lit_to_qdc), r, value ? value->longValue() : 0}); break;
    }
    node->qdcReg(r);
}

// A name already in a register normally costs no instruction: the node shares that register, so
// code using it must not write to it. genGenericName, by contrast, gives out a copy.
void ExprGen::genTypedName(ExprNode* node) {
    using enum PCodeOp;
    const char* name = node->opStr();
    const bool nilNil = node->inferredType()->isNilNil();
    if (const PCodeWord reg = regs_.atName(name)) {
        node->qdcReg(reg);
        if (nilNil) {
            const PCodeWord n = newReg();
            emit({w(convert_nil_to_Real_0), reg, n});
            node->qdcReg(n);
        }
        return;
    }
    if (regs_.offsetOfName(name) >= 0) {
        // An output name read before the formula set it: an error when reached.
        emit({w(eval_error), 3});
        emitText(name);
        node->qdcReg(0);
        if (nilNil) {
            const PCodeWord n = newReg();
            emit({w(convert_nil_to_Real_0), 0, n});
            node->qdcReg(n);
        }
        return;
    }
    const PCodeWord context = declaringContextRef(node, name);
    if (context < 0) errNamed(NamedError::declVarMissingAtCodeGen);
    const PCodeWord n = newReg();
    emit({w(xfer_declVar), n, context});
    emitText(name);
    node->qdcReg(n);
}

void ExprGen::genTypedCall(ExprNode* node) {
    ExprNode* list = node->childNode();
    genChildrenPCodeGutsInto(list);
    const std::vector<ExprNode*> args = itemsOf(list);
    const PCodeWord r = newReg();
    if (!node->funcRow()) return;
    const FuncCode code = node->funcRow()->funcCode;
    // The real part of a real or integer argument is the argument itself, so the node shares its
    // register and no instruction is emitted.
    if (args.size() == 1 && code == FuncCode::RE && !isComplex(args[0])) {
        node->qdcReg(args[0]->qdcReg());
        return;
    }
    const std::optional<TypedCall> found = typedCallFor(code, args);
    if (!found) return;
    const TypedCall& call = *found;
    for (std::size_t i = 0; i < args.size(); ++i) {
        ExprNode* a = args[i];
        const bool toReal = call.conversion == ArgConversion::IntToReal && isInt(a);
        // With SecondRealToInt only index 1 is converted, so the array in front keeps its
        // register.
        const bool toInt = isRealNode(a) && (call.conversion == ArgConversion::RealToInt ||
                                         (call.conversion == ArgConversion::SecondRealToInt && i == 1));
        if (toReal) a->qdcReg(convertedToReal(a));
        else if (toInt) a->qdcReg(convertedToInt(a));
    }
    // The result register appears twice, for the container's creation and for the function, and 0
    // ends the arguments. Function code 19 with its argument in 5 and its result in 6 gives
    // create_real_scalar, 6, func_real_scalar, 56, 6, 5, 0.
    std::vector<PCodeWord> words{w(call.create), r, w(call.opcode), call.number, r};
    for (const ExprNode* a : args) words.push_back(a->qdcReg());
    words.push_back(0);
    emit(words);
    node->qdcReg(r);
}

void ExprGen::genTypedAssign(ExprNode* node) {
    using enum PCodeOp;
    ExprNode* target = node->childNode();
    ExprNode* value = target->sibling();
    // The value is generated before the name is rebound, so in x = x + 1 the right side still
    // reads the old register.
    genPCodeInto(value);
    if (target->op() == ExprOp::ARRAY_SLICE) return genTypedAssignElement(node, target, value);
    if (target->op() != ExprOp::NAMECONST) return;
    // The value goes into a new container, so the register the name had before, such as an input
    // pin's, is left alone.
    const PCodeWord r = newReg();
    if (isRealNode(value)) emit({w(create_real_scalar), r, w(assign_real), r, value->qdcReg()});
    else emit({w(create_int_scalar), r, w(assign_int), r, value->qdcReg()});
    const char* name = target->opStr();
    // A name of the formula's own, set or not, has an offset and is only rebound while generating;
    // any other is stored into its declaring context by an instruction.
    if (regs_.offsetOfName(name) >= 0) {
        regs_.atNamePutValue(name, r);
    } else {
        const PCodeWord context = declaringContextRef(target, name);
        if (context < 0) errNamed(NamedError::declVarMissingAtCodeGen);
        emit({w(xfer_qdc_to_declVar), r, context});
        emitText(name);
    }
    node->qdcReg(r);
}

// Runs after genTypedAssign has generated the value. The value is converted to the element type,
// which comes from the node, and real subscripts become integers, before their registers are put
// into the instruction.
void ExprGen::genTypedAssignElement(ExprNode* node, ExprNode* target, ExprNode* value) {
    using enum PCodeOp;
    genChildrenPCodeInto(target->childNode());
    const bool intElement = node->inferredType()->isIntScalar();
    if (intElement && isRealNode(value)) value->qdcReg(convertedToInt(value));
    else if (!intElement && isInt(value)) value->qdcReg(convertedToReal(value));
    const std::vector<ExprNode*> subscripts = itemsOf(target->childNode());
    for (ExprNode* s : subscripts)
        if (isRealNode(s)) s->qdcReg(convertedToInt(s));
    const PCodeWord r = newReg();
    emit({w(intElement ? create_int_scalar : create_real_scalar), r});
    // The element goes into a copy that the name is rebound to: a later read of the
    // array in the same formula sees the change, the input pin's value does not.
    const char* name = target->opStr();
    const PCodeWord h = newReg();
    if (regs_.offsetOfName(name) >= 0) {
        emit({w(copy_reg), regs_.atName(name), h});
        regs_.atNamePutValue(name, h);
    } else {
        const PCodeWord context = declaringContextRef(target, name);
        if (context < 0) errNamed(NamedError::declVarMissingAtCodeGen);
        emit({w(xfer_declVar), h, context});
        emitText(name);
    }
    // The subscript count is needed because the value's register follows them: subscripts in 4 and
    // 5, value in 6, result 8 and array 9 give 8, 9, 2, 4, 5, 6 after the opcode.
    std::vector<PCodeWord> words{w(intElement ? assign_int_array : assign_real_array), r, h,
                                 static_cast<PCodeWord>(subscripts.size())};
    for (const ExprNode* s : subscripts) words.push_back(s->qdcReg());
    words.push_back(value->qdcReg());
    emit(words);
    node->qdcReg(r);
}

void ExprGen::genTypedArraySlice(ExprNode* node) {
    using enum PCodeOp;
    genChildrenPCodeInto(node->childNode());
    const bool intElement = node->inferredType()->isIntScalar();
    const PCodeWord r = newReg();
    emit({w(intElement ? create_int_scalar : create_real_scalar), r});
    const char* name = node->opStr();
    // After an element assignment the name is bound to the changed copy, so this read sees the new
    // element. The array is only read, hence no copy here.
    PCodeWord array = regs_.atName(name);
    if (regs_.offsetOfName(name) < 0) {
        const PCodeWord context = declaringContextRef(node, name);
        if (context < 0) errNamed(NamedError::declVarMissingAtCodeGen);
        array = newReg();
        emit({w(xfer_declVar), array, context});
        emitText(name);
    }
    const std::vector<ExprNode*> subscripts = itemsOf(node->childNode());
    for (ExprNode* s : subscripts)
        if (isRealNode(s)) s->qdcReg(convertedToInt(s));
    // No count here, unlike in the element assignment: the subscripts come last and 0 ends them,
    // so one subscript in 4 with result 8 and array 9 gives 8, 9, 4, 0.
    std::vector<PCodeWord> words{w(intElement ? int_array_access : real_array_access), r, array};
    for (const ExprNode* s : subscripts) words.push_back(s->qdcReg());
    words.push_back(0);
    emit(words);
    node->qdcReg(r);
}

}  // namespace qel
