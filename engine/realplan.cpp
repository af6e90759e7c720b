#include "engine/realplan.h"

#include <climits>
#include <cstring>
#include <iterator>

#include "engine/looprange.h"

#include "values/namecache.h"
#include "engine/runcode.h"
#include "model/nportdev.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

namespace {

// The register's index in the plan, added when new; -1 when the plan is full.
int indexOf(RealPlan& plan, std::int32_t reg) {
    for (int k = 0; k < plan.numRegs; ++k)
        if (plan.reg[k] == reg) return k;
    if (plan.numRegs == RealPlan::maxRegs) return -1;
    plan.reg[plan.numRegs] = reg;
    return plan.numRegs++;
}

}  // namespace

bool bindRealPlanVariables(const RealPlan& plan, NPortDevice* current, double** at) {
    for (int v = 0; v < plan.numVars; ++v) {
        const RealPlan::Var& var = plan.vars[v];
        const NameCache& found = *var.names;
        if (found.generation != DeclSymTab::generation()) return false;
        DeclSymTab* table = found.table;
        const int i = found.offset;
        if (!table->setYetAtOffset(i)) return false;
        const Container* held = table->valueAtOffset(i);
        const QDC* q = held ? held->qdp() : nullptr;
        if (!q || q->vs->kind != QEL_DOUBLE) return false;
        const Object* storesFrom = var.currentKnown ? var.current : current;
        if (var.store && (found.current != storesFrom || !table->isOwnedAtOffset(i) || q->refCount != 1)) return false;
        at[RealPlan::maxRegs + v] = static_cast<double*>(q->data);
    }
    return true;
}

RealPlan planRealRun(const RunInstr* head, int n) {
    RealPlan plan;
    int lastWritten = -1;
    bool currentKnown = false;
    NPortDevice* current = nullptr;
    const auto addOp = [&](const RunInstr& r, int i, RealStep step, int dest, int a, bool aLast) {
        RealPlan::Op& op = plan.ops[plan.numOps++];
        op.step = step;
        op.at = static_cast<std::uint8_t>(i);
        op.dest = static_cast<std::uint8_t>(dest);
        op.a = static_cast<std::uint8_t>(a);
        op.aLast = aLast;
        op.literal = r.literal;
        lastWritten = dest;
    };
    for (int i = 0; i < n && i < RealPlan::maxLength; ++i) {
        const RunInstr& r = head[i];
        const RealPlan saved = plan;
        if (r.step == RealStep::Current) {
            if (plan.numOps == 0) {
                plan.current = r.device;
            } else {
                RealPlan::Op& op = plan.ops[plan.numOps++];
                op.step = r.step;
                op.at = static_cast<std::uint8_t>(i);
                op.device = r.device;
            }
            currentKnown = true;
            current = r.device;
            plan.length = static_cast<std::uint8_t>(i + 1);
            continue;
        }
        if (r.step == RealStep::Load || r.step == RealStep::Store) {
            const int dest = indexOf(plan, r.reg[0]);
            const int source = r.step == RealStep::Store ? indexOf(plan, r.reg[1]) : 0;
            if (dest < 0 || source < 0 || plan.numVars == RealPlan::maxVars) {
                plan = saved;
                break;
            }
            const int v = plan.numVars++;
            plan.vars[v] = {r.names, r.step == RealStep::Store, currentKnown, current};
            plan.written = static_cast<std::uint8_t>(plan.written | 1u << dest);
            plan.length = static_cast<std::uint8_t>(i + 1);
            const int bound = RealPlan::maxRegs + v;
            if (r.step == RealStep::Load) {
                addOp(r, i, RealStep::Assign, dest, bound, false);
            } else {
                // Into the variable and into the result register.
                addOp(r, i, RealStep::Store, bound, source, source == lastWritten);
                plan.ops[plan.numOps - 1].b = static_cast<std::uint8_t>(dest);
                lastWritten = dest;
            }
            continue;
        }
        const int sources = r.step == RealStep::Create || r.step == RealStep::Literal ? 0
                            : r.step == RealStep::Assign                                ? 1
                                                                                        : 2;
        const int dest = indexOf(plan, r.reg[0]);
        const int a = sources >= 1 ? indexOf(plan, r.reg[1]) : 0;
        const int b = sources >= 2 ? indexOf(plan, r.reg[2]) : 0;
        if (dest < 0 || a < 0 || b < 0) {
            plan = saved;
            break;
        }
        plan.written = static_cast<std::uint8_t>(plan.written | 1u << dest);
        plan.length = static_cast<std::uint8_t>(i + 1);
        if (r.step == RealStep::Create) continue;
        RealPlan::Op& op = plan.ops[plan.numOps++];
        op.step = r.step;
        op.at = static_cast<std::uint8_t>(i);
        op.dest = static_cast<std::uint8_t>(dest);
        op.a = static_cast<std::uint8_t>(a);
        op.b = static_cast<std::uint8_t>(b);
        op.aLast = sources >= 1 && a == lastWritten;
        op.bLast = sources >= 2 && b == lastWritten;
        op.literal = r.literal;
        lastWritten = dest;
    }
    for (int k = 0; k < plan.numOps; ++k) {
        RealPlan::Op& literal = plan.ops[k];
        if (literal.step != RealStep::Literal) continue;
        literal.invariant = true;
        for (int j = 0; j < plan.numOps; ++j) {
            const RealPlan::Op& other = plan.ops[j];
            if (j != k && other.step != RealStep::Current &&
                (other.dest == literal.dest || (other.step == RealStep::Store && other.b == literal.dest)))
                literal.invariant = false;
        }
    }
    return plan;
}

namespace {

BoundStep::Kind withSources(BoundStep::Kind kind, bool aLast, bool bLast) {
    using K = BoundStep::Kind;
    switch (kind) {
    case K::AssignM:
    case K::AssignL: return aLast ? K::AssignL : K::AssignM;
    case K::StoreM:
    case K::StoreL: return aLast ? K::StoreL : K::StoreM;
    case K::Current:
    case K::Literal: return kind;
    default: {
        // The four forms of an operation follow each other: MM, LM, ML, LL.
        const int first = static_cast<int>(kind) - (static_cast<int>(kind) - static_cast<int>(K::AddMM)) % 4;
        return static_cast<K>(first + (aLast ? 1 : 0) + (bLast ? 2 : 0));
    }
    }
}

bool readsA(BoundStep::Kind kind) { return kind != BoundStep::Kind::Current && kind != BoundStep::Kind::Literal; }

bool readsB(BoundStep::Kind kind) { return static_cast<int>(kind) >= static_cast<int>(BoundStep::Kind::AddMM); }

bool fromLast(BoundStep::Kind kind, bool b) {
    using K = BoundStep::Kind;
    if (kind == K::AssignL || kind == K::StoreL) return !b;
    if (static_cast<int>(kind) < static_cast<int>(K::AddMM)) return false;
    const int form = (static_cast<int>(kind) - static_cast<int>(K::AddMM)) % 4;
    return b ? form >= 2 : form % 2 == 1;
}

}  // namespace

int bindSteps(const RealPlan& plan, double* const* at, const double* loopValue, BoundStep* steps,
              const double** carried) {
    using K = BoundStep::Kind;
    if (carried) *carried = nullptr;
    int n = 0;
    // The bound value the kept steps wrote last, which alone may be passed on.
    int last = -1;
    for (int k = 0; k < plan.numOps; ++k) {
        const RealPlan::Op& op = plan.ops[k];
        if (loopValue && op.step == RealStep::Literal && op.invariant &&
            std::memcmp(at[op.dest], &op.literal, sizeof op.literal) == 0)
            continue;
        BoundStep& s = steps[n++];
        s.at = op.at;
        if (op.step == RealStep::Current) {
            s.kind = K::Current;
            s.device = op.device;
            continue;
        }
        s.dest = at[op.dest];
        s.a = at[op.a];
        s.b = at[op.b];
        switch (op.step) {
        case RealStep::Literal:
            s.kind = K::Literal;
            s.literal = op.literal;
            break;
        case RealStep::Assign: s.kind = K::AssignM; break;
        case RealStep::Store:
            s.kind = K::StoreM;
            s.result = at[op.b];
            break;
        case RealStep::Add: s.kind = K::AddMM; break;
        case RealStep::Subtract: s.kind = K::SubtractMM; break;
        case RealStep::Multiply: s.kind = K::MultiplyMM; break;
        default: s.kind = K::DivideMM; break;
        }
        s.kind = withSources(s.kind, op.aLast && op.a == last, op.bLast && op.b == last && op.step != RealStep::Store);
        last = op.step == RealStep::Store ? op.b : op.dest;
    }
    steps[n].kind = K::End;
    if (!loopValue || !carried) return n;
    // The last value a turn writes is still at hand when the next turn starts, unless
    // the for_test wrote over it.
    const BoundStep* first = nullptr;
    const BoundStep* end = nullptr;
    for (int k = 0; k < n; ++k) {
        if (steps[k].kind == K::Current) continue;
        if (!first) first = &steps[k];
        end = &steps[k];
    }
    if (!first) return n;
    for (const bool b : {false, true}) {
        BoundStep& s = steps[first - steps];
        if (!(b ? readsB(s.kind) : readsA(s.kind)) || fromLast(s.kind, b)) continue;
        const double* read = b ? s.b : s.a;
        const bool store = end->kind == K::StoreM || end->kind == K::StoreL;
        const bool written = read == end->dest || (store && read == end->result);
        if (!written || read == loopValue) continue;
        s.kind = withSources(s.kind, b ? fromLast(s.kind, false) : true, b ? true : fromLast(s.kind, true));
        *carried = read;
        break;
    }
    return n;
}

// Each step's code ends in its own jump to the next: merged tails would cost a jump more.
[[gnu::optimize("no-crossjumping")]] StepRunEnd runSteps(StepRun& run) {
    using K = BoundStep::Kind;
    // Threaded: each step jumps straight to the next one's code.
    static const void* const code[] = {
        &&current, &&literal, &&assignM, &&assignL, &&storeM, &&storeL,
        &&addMM, &&addLM, &&addML, &&addLL, &&subtractMM, &&subtractLM, &&subtractML, &&subtractLL,
        &&multiplyMM, &&multiplyLM, &&multiplyML, &&multiplyLL, &&divideMM, &&divideLM, &&divideML, &&divideLL,
        &&end};
    static_assert(std::size(code) == static_cast<std::size_t>(K::End) + 1);
    // In locals: the steps' stores could otherwise be the run's own fields.
    const BoundStep* const steps = run.steps;
    NPortDevice* const first = run.first;
    double* const loopValue = run.loopValue;
    const double thru = run.thru, step = run.step;
    const std::int32_t perTurn = run.perTurn, renewal = run.renewal;
    const BoundStep* s = steps;
    double last = run.last;
    NPortDevice* current = run.current;
    double index = run.index;
    std::int32_t slice = run.slice;
    // The slice a renewal made: a turn that starts at it renewed the slice.
    std::int32_t renewedTo = INT32_MIN;
    StepRunEnd how = StepRunEnd::Done;
#define QEL_STEP_NEXT() goto* code[static_cast<int>((++s)->kind)]
#define QEL_STEP_OUT(v) \
    last = v;           \
    *s->dest = last;    \
    QEL_STEP_NEXT()
#define QEL_STEP_MATH(name, op)                \
    name##MM : QEL_STEP_OUT(*s->a op * s->b); \
    name##LM : QEL_STEP_OUT(last op * s->b);  \
    name##ML : QEL_STEP_OUT(*s->a op last);   \
    name##LL : QEL_STEP_OUT(last op last);
    if (loopValue) goto turn;
    if (first) current = first;
    goto* code[static_cast<int>(s->kind)];

turn:
    if (loopFinished(index, thru, step)) {
        how = StepRunEnd::Finished;
        goto out;
    }
    *loopValue = index;
    if (slice < perTurn) [[unlikely]] {
        if (renewal == 0 || run.beat->load(std::memory_order_relaxed) != run.lastBeat) {
            how = StepRunEnd::SliceOver;
            goto out;
        }
        slice += renewal;
        renewedTo = slice;
    }
    if (first) current = first;
    s = steps;
    goto* code[static_cast<int>(s->kind)];

current:
    current = s->device;
    QEL_STEP_NEXT();
literal:
    QEL_STEP_OUT(s->literal);
assignM:
    QEL_STEP_OUT(*s->a);
assignL:
    QEL_STEP_OUT(last);
storeM:
    last = *s->a;
    *s->result = last;
    *s->dest = last;
    QEL_STEP_NEXT();
storeL:
    *s->result = last;
    *s->dest = last;
    QEL_STEP_NEXT();
    QEL_STEP_MATH(add, +)
    QEL_STEP_MATH(subtract, -)
    QEL_STEP_MATH(multiply, *)
divideMM:
    if (*s->b == 0) [[unlikely]]
        goto zero;
    QEL_STEP_OUT(*s->a / *s->b);
divideLM:
    if (*s->b == 0) [[unlikely]]
        goto zero;
    QEL_STEP_OUT(last / *s->b);
divideML:
    if (last == 0) [[unlikely]]
        goto zero;
    QEL_STEP_OUT(*s->a / last);
divideLL:
    if (last == 0) [[unlikely]]
        goto zero;
    QEL_STEP_OUT(last / last);
#undef QEL_STEP_NEXT
#undef QEL_STEP_OUT
#undef QEL_STEP_MATH

end:
    if (!loopValue) goto out;
    slice -= perTurn;
    // A zero step is never fused (see realplan.h): no NaN to make here.
    index += step;
    goto turn;

zero:
    run.zero = s;
    run.renewed = 0;
    if (slice == renewedTo) {
        slice -= renewal;
        run.renewed = renewal;
    }
    how = StepRunEnd::Zero;
out:
    run.last = last;
    run.current = current;
    run.index = index;
    run.slice = slice;
    return how;
}

}  // namespace qel
