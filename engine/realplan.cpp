#include "engine/realplan.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "engine/looprange.h"
#include "engine/opcodetable.h"
#include "values/namecache.h"
#include "engine/runcode.h"
#include "model/nportdev.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

namespace {

// The register's index in the plan, added when new with its kind; -1 when the plan is
// full or the register is of the other kind.
int indexOf(RealRunPlan& plan, std::int32_t reg, bool integer = false) {
    for (int k = 0; k < plan.numRegs; ++k)
        if (plan.reg[k] == reg) return (plan.ints >> k & 1) == integer ? k : -1;
    if (plan.numRegs == RealRunPlan::maxRegs) return -1;
    plan.reg[plan.numRegs] = reg;
    if (integer) plan.ints |= 1u << plan.numRegs;
    return plan.numRegs++;
}

}  // namespace

bool bindRealPlanVariables(const RealRunPlan& plan, NPortDevice* current, double** at) {
    for (int v = 0; v < plan.numVars; ++v) {
        const RealRunPlan::Var& var = plan.vars[v];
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
        // A store in the plan tells nobody; while someone listens the stores go the
        // way that tells.
        if (var.store && assignmentsHeard()) return false;
        at[RealRunPlan::maxRegs + v] = static_cast<double*>(q->data);
    }
    return true;
}

RealRunPlan planRealRun(const RunInstr* head, int n, bool body) {
    RealRunPlan plan;
    int lastWritten = -1;
    // Instructions a test or jump goes to: what the step before wrote is not at hand there.
    std::uint64_t joins = 0;
    bool divides = false;
    bool currentKnown = false;
    bool currentVaries = false;
    NPortDevice* current = nullptr;
    const auto addOp = [&](const RunInstr& r, int i, RealStep step, int dest, int a, bool aLast) {
        RealRunPlan::Op& op = plan.ops[plan.numOps++];
        op.step = step;
        op.at = static_cast<std::uint8_t>(i);
        op.dest = static_cast<std::uint8_t>(dest);
        op.a = static_cast<std::uint8_t>(a);
        op.aLast = aLast;
        op.literal = r.step == RealStep::Literal ? r.literal() : 0;
        lastWritten = dest;
    };
    for (int i = 0; i < n && i < RealRunPlan::maxLength; ++i) {
        const RunInstr& r = head[i];
        const RealRunPlan saved = plan;
        if (!body && !chainsAnywhere(r.step)) break;
        if (joins >> i & 1) lastWritten = -1;
        if (r.step == RealStep::Test || r.step == RealStep::Jump) {
            // Forward, inside the body or to its end.
            const auto to = r.target() - head;
            const int cond = r.step == RealStep::Test ? indexOf(plan, r.reg[0], true) : 0;
            if (to <= i || to > n || to > RealRunPlan::maxLength || cond < 0) {
                plan = saved;
                break;
            }
            RealRunPlan::Op& op = plan.ops[plan.numOps++];
            op.step = r.step;
            op.at = static_cast<std::uint8_t>(i);
            op.dest = op.b = RealRunPlan::maxBound;  // names no value
            op.a = static_cast<std::uint8_t>(cond);
            op.to = static_cast<std::uint8_t>(to);
            joins |= std::uint64_t{1} << to;
            plan.branched = true;
            plan.length = static_cast<std::uint8_t>(i + 1);
            // Only a jump reaches what follows a jump.
            if (r.step == RealStep::Jump) lastWritten = -1;
            continue;
        }
        if (r.step == RealStep::CreateInt || r.step == RealStep::Compare) {
            const int dest = indexOf(plan, r.reg[0], true);
            const int a = r.step == RealStep::Compare ? indexOf(plan, r.reg[1]) : 0;
            const int b = r.step == RealStep::Compare ? indexOf(plan, r.reg[2]) : 0;
            if (dest < 0 || a < 0 || b < 0) {
                plan = saved;
                break;
            }
            plan.written |= 1u << dest;
            plan.length = static_cast<std::uint8_t>(i + 1);
            if (r.step == RealStep::CreateInt) continue;
            RealRunPlan::Op& op = plan.ops[plan.numOps++];
            op.step = r.step;
            op.at = static_cast<std::uint8_t>(i);
            op.dest = static_cast<std::uint8_t>(dest);
            op.a = static_cast<std::uint8_t>(a);
            op.b = static_cast<std::uint8_t>(b);
            op.code = static_cast<std::uint8_t>(r.reg[3]);
            // No Real to pass on.
            lastWritten = -1;
            continue;
        }
        if (r.step == RealStep::Copy && r.reg[0] == r.reg[1]) break;
        if (isMark(r.step)) {
            // The end of a highlight marks its object.
            if (plan.numMarks == RealRunPlan::maxMarks || (r.step == RealStep::Unlight && !r.device)) break;
            plan.marks[plan.numMarks++] = {r.step, static_cast<std::uint8_t>(i), r.device};
            plan.length = static_cast<std::uint8_t>(i + 1);
            continue;
        }
        if (r.step == RealStep::Current) {
            if (plan.numOps == 0) {
                plan.current = r.device;
            } else {
                RealRunPlan::Op& op = plan.ops[plan.numOps++];
                op.step = r.step;
                op.at = static_cast<std::uint8_t>(i);
                op.device = r.device;
            }
            if (!plan.branched) {
                currentKnown = true;
                current = r.device;
            } else {
                currentVaries = true;
            }
            plan.length = static_cast<std::uint8_t>(i + 1);
            continue;
        }
        if (r.step == RealStep::Load || r.step == RealStep::Store) {
            const int dest = indexOf(plan, r.reg[0]);
            const int source = r.step == RealStep::Store ? indexOf(plan, r.reg[1]) : 0;
            if (dest < 0 || source < 0 || plan.numVars == RealRunPlan::maxVars) {
                plan = saved;
                break;
            }
            const int v = plan.numVars++;
            plan.vars[v] = {r.names, r.step == RealStep::Store, currentKnown, current};
            plan.written |= 1u << dest;
            plan.length = static_cast<std::uint8_t>(i + 1);
            const int bound = RealRunPlan::maxRegs + v;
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
        const int sources = r.step == RealStep::Create || r.step == RealStep::Literal    ? 0
                            : r.step == RealStep::Assign || r.step == RealStep::Copy ? 1
                                                                                     : 2;
        const int dest = indexOf(plan, r.reg[0]);
        const int a = sources >= 1 ? indexOf(plan, r.reg[1]) : 0;
        const int b = sources >= 2 ? indexOf(plan, r.reg[2]) : 0;
        if (dest < 0 || a < 0 || b < 0) {
            plan = saved;
            break;
        }
        plan.written |= 1u << dest;
        plan.length = static_cast<std::uint8_t>(i + 1);
        if (r.step == RealStep::Create) continue;
        divides = divides || r.step == RealStep::Divide;
        RealRunPlan::Op& op = plan.ops[plan.numOps++];
        // A copy of a Real into a Real of its register's own is an assignment.
        op.step = r.step == RealStep::Copy ? RealStep::Assign : r.step;
        op.at = static_cast<std::uint8_t>(i);
        op.dest = static_cast<std::uint8_t>(dest);
        op.a = static_cast<std::uint8_t>(a);
        op.b = static_cast<std::uint8_t>(b);
        op.aLast = sources >= 1 && a == lastWritten;
        op.bLast = sources >= 2 && b == lastWritten;
        op.literal = r.step == RealStep::Literal ? r.literal() : 0;
        lastWritten = dest;
    }
    // Where a division by zero stops a turn is known only for a turn of one path; a
    // store looks its name up from the current object, which must not depend on it.
    bool stores = false;
    for (int v = 0; v < plan.numVars; ++v) stores = stores || plan.vars[v].store;
    if (plan.branched && (divides || (currentVaries && stores))) plan.length = 0;
    // Marks are set where a run stops, as a whole turn leaves them: none may lie on
    // only one of the paths.
    if (plan.branched) {
        int from = RealRunPlan::maxLength, to = 0;
        for (int k = 0; k < plan.numOps; ++k) {
            const RealRunPlan::Op& op = plan.ops[k];
            if (op.step != RealStep::Test && op.step != RealStep::Jump) continue;
            from = std::min<int>(from, op.at);
            to = std::max<int>(to, op.to);
        }
        for (int k = 0; k < plan.numMarks; ++k)
            if (plan.marks[k].at > from && plan.marks[k].at < to) plan.length = 0;
    }
    while (plan.numMarks > 0 && plan.marks[plan.numMarks - 1].at >= plan.length) --plan.numMarks;
    for (int k = 0; k < plan.length; ++k)
        plan.counts[k + 1] = static_cast<std::uint8_t>(plan.counts[k] + (opInfo(head[k].ip[0])->counted ? 1 : 0));
    for (int k = 0; k < plan.numOps; ++k) {
        RealRunPlan::Op& literal = plan.ops[k];
        if (literal.step != RealStep::Literal) continue;
        literal.invariant = true;
        for (int j = 0; j < plan.numOps; ++j) {
            const RealRunPlan::Op& other = plan.ops[j];
            if (j != k && other.step != RealStep::Current &&
                (other.dest == literal.dest || (other.step == RealStep::Store && other.b == literal.dest)))
                literal.invariant = false;
        }
    }
    return plan;
}

bool planLoopTrailer(RealRunPlan& plan, const RunInstr* first, int n) {
    if (plan.numMarks + n > RealRunPlan::maxMarks || plan.length + 1 + n > UINT8_MAX) return false;
    for (int k = 0; k < n; ++k)
        if (!isMark(first[k].step) || (first[k].step == RealStep::Unlight && !first[k].device)) return false;
    for (int k = 0; k < n; ++k)
        plan.marks[plan.numMarks++] = {first[k].step, static_cast<std::uint8_t>(plan.length + 1 + k), first[k].device};
    return true;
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

int bindSteps(const RealRunPlan& plan, double* const* at, const double* loopValue, BoundStep* steps,
              const double** carried) {
    using K = BoundStep::Kind;
    if (carried) *carried = nullptr;
    int n = 0;
    // The bound value the kept steps wrote last, which alone may be passed on.
    int last = -1;
    for (int k = 0; k < plan.numOps; ++k) {
        const RealRunPlan::Op& op = plan.ops[k];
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
        if (op.step == RealStep::Test || op.step == RealStep::Jump) {
            s.kind = op.step == RealStep::Test ? K::Test : K::Jump;
            s.flag = op.step == RealStep::Test ? static_cast<std::int32_t*>(static_cast<void*>(at[op.a])) : nullptr;
            // Its target's step, once all are bound.
            s.to = op.to;
            s.skip = static_cast<std::uint8_t>(plan.counts[op.to] - plan.counts[op.at + 1]);
            continue;
        }
        if (op.step == RealStep::Compare) {
            s.kind = static_cast<K>(static_cast<int>(K::Equal) + op.code - 5);
            s.a = at[op.a];
            s.b = at[op.b];
            s.flag = static_cast<std::int32_t*>(static_cast<void*>(at[op.dest]));
            last = -1;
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
    steps[n].kind = loopValue && plan.branched ? K::EndOfPaths : K::End;
    steps[n].at = plan.length;
    // A test or jump goes to the first step kept at or after its target.
    for (int k = 0; k < n; ++k) {
        if (steps[k].kind != K::Test && steps[k].kind != K::Jump) continue;
        int to = k + 1;
        while (steps[to].at < steps[k].to) ++to;
        steps[k].to = static_cast<std::uint8_t>(to);
    }
    // Of a turn that takes one path or another, the step before is not the one that ran;
    // an Int32 is never passed on.
    if (!loopValue || !carried || plan.branched || plan.ints) return n;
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
        &&equal, &&notEqual, &&greater, &&greaterEqual, &&less, &&lessEqual, &&test, &&jump,
        &&end, &&endOfPaths};
    static_assert(std::size(code) == static_cast<std::size_t>(K::EndOfPaths) + 1);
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
    bool turned = false;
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
    if (loopValue && run.branched) goto turnOfPaths;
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

    // A turn of one path or another renews the slice at its end, by what it ran.
turnOfPaths:
    if (loopFinished(index, thru, step)) {
        how = StepRunEnd::Finished;
        goto out;
    }
    *loopValue = index;
    if (slice < perTurn && (renewal <= 0 || run.beat->load(std::memory_order_relaxed) != run.lastBeat))
        [[unlikely]] {
        how = StepRunEnd::SliceOver;
        goto out;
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
#define QEL_STEP_COMPARE(name, op)   \
    name : *s->flag = *s->a op * s->b; \
    QEL_STEP_NEXT();
    QEL_STEP_COMPARE(equal, ==)
    QEL_STEP_COMPARE(notEqual, !=)
    QEL_STEP_COMPARE(greater, >)
    QEL_STEP_COMPARE(greaterEqual, >=)
    QEL_STEP_COMPARE(less, <)
    QEL_STEP_COMPARE(lessEqual, <=)
test:
    if (*s->flag != 0) QEL_STEP_NEXT();
jump:
    // What it passes over is not run: the turn's count is given back that much.
    slice += s->skip;
    s = steps + s->to;
    goto* code[static_cast<int>(s->kind)];
#undef QEL_STEP_NEXT
#undef QEL_STEP_OUT
#undef QEL_STEP_MATH
#undef QEL_STEP_COMPARE

endOfPaths:
    // Renewed as often as plain dispatch would have renewed it on the way.
    slice -= perTurn;
    while (slice < 0) slice += renewal;
    index += step;
    turned = true;
    goto turnOfPaths;

end:
    if (!loopValue) goto out;
    slice -= perTurn;
    turned = true;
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
    run.turned = turned;
    run.last = last;
    run.current = current;
    run.index = index;
    run.slice = slice;
    return how;
}

}  // namespace qel
