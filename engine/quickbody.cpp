#include "engine/quickbody.h"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/coderefs.h"
#include "engine/opcodetable.h"
#include "engine/pcodeop.h"
#include "engine/realplan.h"
#include "engine/runcode.h"
#include "runtime/qdc.h"
#include "runtime/qdcdesc.h"
#include "values/container.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/trigmode.h"

namespace qel {

namespace {

PCodeOp opOf(const RunInstr& r) { return static_cast<PCodeOp>(r.ip[0]); }

bool is(const RunInstr& r, PCodeOp op) {
    return r.handler != RunCode::trapHandler && r.handler != RunCode::notBuiltHandler && opOf(r) == op;
}

// What a register of the body holds at a point of it.
enum class Held : std::uint8_t {
    Nothing,
    Input,    // an input's value, shared with the caller: never written
    Created,  // made a Real, not yet given a value
    Value,    // a value the body computed
    Output    // handed to an output, which shares it: never written again
};

// The chain steps a body may hold: arithmetic on Reals and literals, and naming the
// current object.
bool quickStep(RealStep step) {
    switch (step) {
    case RealStep::Create: case RealStep::Add: case RealStep::Subtract: case RealStep::Multiply:
    case RealStep::Divide: case RealStep::Assign: case RealStep::Literal: case RealStep::Current: return true;
    default: return false;
    }
}

// The built-in functions of one Real a body may hold.
bool quickFunction(FuncCode code) {
    return code == FuncCode::SQRT || code == FuncCode::ABS || code == FuncCode::SIN || code == FuncCode::COS;
}

// The step of a typed function of one Real (func_real_scalar's function number); false
// for one a body may not hold.
bool typedFunctionStep(PCodeWord function, QuickBody::Step& step) {
    using S = QuickBody::Step;
    switch (function) {
    case 35: step = S::Sin; return true;
    case 36: step = S::Cos; return true;
    case 56: step = S::Sqrt; return true;
    case 75: step = S::Round; return true;
    case 76: step = S::Floor; return true;
    case 77: step = S::Ceil; return true;
    case 78: step = S::Trunc; return true;
    case 79: step = S::Fraction; return true;
    default: return false;
    }
}

}  // namespace

std::unique_ptr<QuickBody> QuickBody::plan(const RunInstr* first, std::size_t count, std::int32_t numQDCs,
                                           const CodeRefs& refs) {
    // The entry's three instructions, then the exit's three after the body.
    if (count < 7 || !is(first[0], PCodeOp::clear_all_executed) || !is(first[1], PCodeOp::create_thread) ||
        !first[1].bodyHere || !is(first[2], PCodeOp::branch))
        return nullptr;
    const RunInstr* start = first[1].target();
    const RunInstr* wait = first[2].target();
    if (start != first + 3 || wait + 2 > first + count || !is(wait[-1], PCodeOp::exit_thread) ||
        !is(wait[0], PCodeOp::wait_for_child_threads))
        return nullptr;
    // Code compiled without debugging instructions frees its large registers before it
    // returns; a whole run leaves the registers as the last run of the code left them,
    // which that run's own free_large_qdcs already emptied of large values.
    const bool freesLarge = is(wait[1], PCodeOp::free_large_qdcs);
    if (freesLarge && wait + 3 > first + count) return nullptr;
    if (!is(wait[freesLarge ? 2 : 1], PCodeOp::call_return)) return nullptr;
    const RunInstr* exit = wait - 1;

    std::unique_ptr<QuickBody> body(new QuickBody);
    body->exitSteps_ = freesLarge ? 1 : 0;
    std::vector<Held> held(static_cast<std::size_t>(numQDCs > 0 ? numQDCs : 0), Held::Nothing);
    const auto valid = [&](std::int32_t reg) { return reg >= 1 && reg < numQDCs; };
    const auto state = [&](std::int32_t reg) -> Held& { return held[static_cast<std::size_t>(reg)]; };
    const auto readable = [&](std::int32_t reg) {
        return valid(reg) && (state(reg) == Held::Input || state(reg) == Held::Value || state(reg) == Held::Output);
    };
    const auto writable = [&](std::int32_t reg) {
        return valid(reg) && state(reg) != Held::Input && state(reg) != Held::Output;
    };
    // Registers holding an Int32 (a literal, a copy of one or its negation), with its
    // value, known from the plan on: the arithmetic takes it as the Real of its value,
    // as the evaluator converts it beside a Real.
    using Int32 = std::optional<std::int32_t>;
    std::vector<Int32> ints(held.size());
    const auto intOf = [&](std::int32_t reg) { return ints[static_cast<std::size_t>(reg)]; };
    const auto isInt = [&](std::int32_t reg) { return intOf(reg).has_value(); };
    // A value written: what it holds from now on, and the Int32 it is if one.
    const auto wrote = [&](std::int32_t reg, Int32 integer) {
        state(reg) = Held::Value;
        ints[static_cast<std::size_t>(reg)] = integer;
    };
    // A register's value into another, kind and all (a copy, or a Real passed on as a
    // property-less object value).
    const auto assign = [&](std::int32_t dest, std::int32_t source) {
        if (!readable(source) || !writable(dest)) return false;
        wrote(dest, intOf(source));
        body->ops_.push_back({Step::Assign, dest, source, 0, 0});
        return true;
    };
    // The evaluator takes the registers it is handed: they are empty after it.
    const auto taken = [&](std::int32_t reg) {
        if (state(reg) != Held::Output) state(reg) = Held::Nothing;
    };
    NPortDevice* lit = nullptr;
    for (const RunInstr* r = start; r < exit;) {
        if (quickStep(r->step)) {
            switch (r->step) {
            case RealStep::Current: body->lastCurrent_ = r->device; break;
            case RealStep::Create:
                if (!valid(r->reg[0]) || state(r->reg[0]) != Held::Nothing) return nullptr;
                state(r->reg[0]) = Held::Created;
                break;
            default: {
                const int sources = r->step == RealStep::Literal ? 0 : r->step == RealStep::Assign ? 1 : 2;
                if ((sources >= 1 && (!readable(r->reg[1]) || isInt(r->reg[1]))) ||
                    (sources >= 2 && (!readable(r->reg[2]) || isInt(r->reg[2]))) || !writable(r->reg[0]))
                    return nullptr;
                wrote(r->reg[0], std::nullopt);
                const Step step = r->step == RealStep::Literal ? Step::Literal
                                  : r->step == RealStep::Assign ? Step::Assign
                                  : static_cast<Step>(static_cast<int>(Step::Add) + static_cast<int>(r->step) -
                                                      static_cast<int>(RealStep::Add));
                // A literal's value lies where a source's register would.
                body->ops_.push_back({step, r->reg[0], sources >= 1 ? r->reg[1] : 0, sources >= 2 ? r->reg[2] : 0,
                                      sources == 0 ? r->literal() : 0});
            }
            }
            ++r;
            continue;
        }
        if (r->step == RealStep::CreateInt) {
            if (!valid(r->reg[0]) || state(r->reg[0]) != Held::Nothing) return nullptr;
            state(r->reg[0]) = Held::Created;
        } else if (is(*r, PCodeOp::xfer_int_lit_to_qdc)) {
            if (!writable(r->reg[0])) return nullptr;
            wrote(r->reg[0], r->reg[1]);
            body->ops_.push_back({Step::Literal, r->reg[0], 0, 0, static_cast<double>(r->reg[1])});
        } else if (r->step == RealStep::Copy || is(*r, PCodeOp::comObjGetProp)) {
            if (!assign(r->reg[0], r->reg[1])) return nullptr;
        } else if (is(*r, PCodeOp::convert_nil_to_Real_0)) {
            // Never nil here: a Real goes on as it is.
            const std::int32_t source = operand<PCodeOp::convert_nil_to_Real_0, 0>(r->ip);
            if (isInt(source) || !assign(operand<PCodeOp::convert_nil_to_Real_0, 1>(r->ip), source)) return nullptr;
        } else if (is(*r, PCodeOp::eval_expr_node)) {
            const PCodeWord what = operand<PCodeOp::eval_expr_node, 0>(r->ip);
            const bool call = what == pcodetag::builtInCall;
            const PCodeWord* p = r->ip + (call ? 3 : 2);
            const std::int32_t dest = p[0];
            const std::int32_t n = p[1];
            const std::int32_t a = n >= 1 ? p[2] : 0;
            const std::int32_t b = n >= 2 ? p[3] : 0;
            // Parentheses and a unary plus hand their operand on as it is, an Int32 too.
            // A unary minus negates a Real, and an Int32 into the Int32 it gives, known
            // here: the most negative one raises, which the tree's instruction does.
            const auto op = static_cast<ExprOp>(what);
            if (!call && n == 1 && (op == ExprOp::PAREN || op == ExprOp::UPLUS || op == ExprOp::UMINUS)) {
                if (!readable(a) || dest == a || !writable(dest)) return nullptr;
                Int32 integer = intOf(a);
                if (op != ExprOp::UMINUS) {
                    body->ops_.push_back({Step::Assign, dest, a, 0, 0});
                } else if (!integer) {
                    body->ops_.push_back({Step::Negate, dest, a, 0, 0});
                } else {
                    if (*integer == std::numeric_limits<std::int32_t>::min()) return nullptr;
                    integer = -*integer;
                    body->ops_.push_back({Step::Literal, dest, 0, 0, static_cast<double>(*integer)});
                }
                taken(a);
                wrote(dest, integer);
                ++r;
                continue;
            }
            Step step = Step::Literal;
            if (call) {
                const FuncTableRow* row = refs.row(r->ip[2]);
                if (!row || !quickFunction(row->funcCode) || n != 1 || isInt(a)) return nullptr;
                step = row->funcCode == FuncCode::SQRT  ? Step::Sqrt
                       : row->funcCode == FuncCode::ABS ? Step::Abs
                       : row->funcCode == FuncCode::SIN ? Step::Sin
                                                        : Step::Cos;
            } else {
                if (n != 2 || a == b || (isInt(a) && isInt(b))) return nullptr;
                if (op == ExprOp::ADD) step = Step::AnyAdd;
                else if (op == ExprOp::SUBTRACT) step = Step::AnySubtract;
                else if (op == ExprOp::MULTIPLY) step = Step::AnyMultiply;
                else if (op == ExprOp::DIVIDE) step = Step::AnyDivide;
                else return nullptr;
                if (!readable(b) || dest == b) return nullptr;
            }
            if (!readable(a) || dest == a || !writable(dest)) return nullptr;
            body->ops_.push_back({step, dest, a, b, 0});
            taken(a);
            if (!call) taken(b);
            wrote(dest, std::nullopt);
        } else if (is(*r, PCodeOp::func_real_scalar)) {
            // A built-in function of one Real that inference typed.
            constexpr PCodeOp op = PCodeOp::func_real_scalar;
            const std::int32_t dest = operand<op, 1>(r->ip);
            const PCodeWord* args = listOperand<op, 2>(r->ip);
            Step step = Step::Literal;
            if (!typedFunctionStep(operand<op, 0>(r->ip), step) || args[0] == 0 || args[1] != 0 ||
                !readable(args[0]) || isInt(args[0]) || !writable(dest))
                return nullptr;
            body->ops_.push_back({step, dest, args[0], 0, 0});
            wrote(dest, std::nullopt);
        } else if (is(*r, PCodeOp::xfer_input_parm_to_qdc)) {
            const std::int32_t parm = operand<PCodeOp::xfer_input_parm_to_qdc, 0>(r->ip);
            const std::int32_t reg = operand<PCodeOp::xfer_input_parm_to_qdc, 1>(r->ip);
            if (parm < 1 || !valid(reg) || state(reg) != Held::Nothing) return nullptr;
            state(reg) = Held::Input;
            body->inputs_.push_back({parm, reg});
        } else if (is(*r, PCodeOp::constrain_qdc)) {
            // A Real taken as a Real scalar, as a typed input takes it: the same value,
            // shared. Anything else converts or raises on the instruction's own path.
            constexpr PCodeOp op = PCodeOp::constrain_qdc;
            const std::int32_t dest = operand<op, 1>(r->ip);
            const std::int32_t source = operand<op, 2>(r->ip);
            const PCodeWord type = operand<op, 3>(r->ip);
            const PCodeWord shape = operand<op, 4>(r->ip);
            if ((type != EVAL_ANY && type != EVAL_REAL) || (shape != SHAPE_SCALAR && shape != SHAPE_ANY) ||
                !valid(source) || state(source) != Held::Input || !valid(dest) || state(dest) != Held::Nothing)
                return nullptr;
            state(dest) = Held::Input;
            body->ops_.push_back({Step::Assign, dest, source, 0, 0});
        } else if (is(*r, PCodeOp::xfer_qdc_to_output_parm)) {
            const std::int32_t parm = operand<PCodeOp::xfer_qdc_to_output_parm, 0>(r->ip);
            const std::int32_t reg = operand<PCodeOp::xfer_qdc_to_output_parm, 1>(r->ip);
            if (parm < 1 || !readable(reg) || isInt(reg)) return nullptr;
            state(reg) = Held::Output;
            const auto n = static_cast<std::size_t>(parm);
            if (body->outputs_.size() < n) body->outputs_.resize(n, 0);
            body->outputs_[n - 1] = reg;
        } else if (is(*r, PCodeOp::debug_at_device)) {
            body->stops_.push_back(r->device);
        } else if (is(*r, PCodeOp::debug_begin_device)) {
            lit = r->device;
        } else if (is(*r, PCodeOp::debug_end_device)) {
            if (!r->device) return nullptr;
            body->executed_.push_back(r->device);
            lit = nullptr;
        } else if (!is(*r, PCodeOp::propagate_all)) {
            return nullptr;
        }
        ++r;
    }
    // An object still lit at the exit would be marked by the frame's end.
    if (lit) return nullptr;

    body->values_.assign(held.size(), 0.0);
    body->fold();
    return body;
}

bool QuickBody::run(QDC* const* registers, const std::int32_t* args, std::int32_t count, int trigMode) const {
    double* const v = values_.data();
    for (const Link* in = inputs_.data(), *end = in + inputs_.size(); in < end; ++in) {
        const QDC* q = in->parm <= count ? registers[args[in->parm - 1]] : nullptr;
        if (!q || !q->vs || q->vs->kind != QEL_DOUBLE || q->vs->numDims != 0 || !q->data) return false;
        v[in->reg] = *static_cast<const double*>(q->data);
    }
    for (const Op* op = ops_.data(), *end = op + ops_.size(); op < end; ++op) {
        const double a = v[op->a], b = v[op->b];
        double r = 0;
        switch (op->step) {
        case Step::Literal: r = op->literal; break;
        case Step::Assign: r = a; break;
        case Step::Add: r = a + b; break;
        case Step::Subtract: r = a - b; break;
        case Step::Multiply: r = a * b; break;
        case Step::Negate: r = -a; break;
        case Step::Divide:
            // A zero divisor takes the instruction's own path.
            if (b == 0) return false;
            r = a / b;
            break;
        case Step::AnyAdd: case Step::AnySubtract: case Step::AnyMultiply: case Step::AnyDivide:
            // The evaluator raises on a zero divisor and on an overflow, and keeps the
            // sign of a zero sum as it finds it: those take its own path.
            if (!std::isfinite(a) || !std::isfinite(b) || (op->step == Step::AnyDivide && b == 0) ||
                (op->step == Step::AnyAdd && a == 0 && b == 0))
                return false;
            r = op->step == Step::AnyAdd        ? a + b
                : op->step == Step::AnySubtract ? a - b
                : op->step == Step::AnyMultiply ? a * b
                                                : a / b;
            if (!std::isfinite(r)) return false;
            break;
        case Step::Sqrt:
            if (!(a >= 0) || !std::isfinite(a)) return false;
            r = std::sqrt(a);
            break;
        case Step::Abs: r = std::fabs(a); break;
        case Step::Sin: case Step::Cos: {
            if (!std::isfinite(a)) return false;
            const double toRadians = trigFactorToRadians(trigMode);
            const double x = toRadians != 1 ? a * toRadians : a;
            r = op->step == Step::Sin ? std::sin(x) : std::cos(x);
            break;
        }
        case Step::Round: r = std::round(a); break;
        case Step::Floor: r = std::floor(a); break;
        case Step::Ceil: r = std::ceil(a); break;
        case Step::Trunc: r = std::trunc(a); break;
        case Step::Fraction: r = a - std::trunc(a); break;
        }
        v[op->dest] = r;
    }
    return true;
}

}  // namespace qel
