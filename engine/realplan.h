#pragma once

// A run of real scalar instructions planned once at decode time, so that the engine
// checks each register of the run once on entry instead of at every step: the
// distinct registers, which of them the run writes, and the steps on them. Creating a
// scalar in a register that already holds a Real of its own is nothing to do, so
// creates leave only their check behind. A formula's code starts by naming its object
// the current one; that step rides along. So do reads and stores of declared Real
// variables that their instructions have already found by name (NameCache): the run
// binds the variables' own values like registers.

#include <cstdint>

#include "runtime/qdc.h"

namespace qel {

class NPortDevice;
struct NameCache;
struct RunInstr;

enum class RealStep : std::uint8_t { Create, Add, Subtract, Multiply, Divide, Assign, Literal, Current, Load, Store };

struct RealPlan {
    static constexpr int maxRegs = 8;
    static constexpr int maxVars = 4;
    static constexpr int maxLength = 16;
    // Where the bound values are: the registers', then the variables'.
    static constexpr int maxBound = maxRegs + maxVars;

    struct Op {
        RealStep step;
        std::uint8_t at;  // the instruction's offset from the plan's first
        std::uint8_t dest, a, b;  // indexes of bound values
        // The source is the value the step before wrote: take it from the machine
        // register instead of waiting for the store.
        bool aLast, bLast;
        union {
            double literal;
            NPortDevice* device;  // the object a Current step makes current
        };
    };

    std::uint8_t length = 0;  // instructions, creates included
    std::uint8_t numRegs = 0;
    std::uint8_t numOps = 0;
    std::uint8_t written = 0;  // bit k: the run writes reg[k]
    // The object the run makes current before its first operation, nil if none; later
    // ones are steps.
    NPortDevice* current = nullptr;
    std::int32_t reg[maxRegs] = {};
    // A declared variable the run reads or stores, with the current object its store
    // looks up the name from: the one the run made current, or the frame's at entry.
    struct Var {
        NameCache* names;
        bool store;
        bool currentKnown;
        NPortDevice* current;
    };
    std::uint8_t numVars = 0;
    Var vars[maxVars] = {};
    // A store is two: into the variable and into the result register.
    Op ops[2 * maxLength] = {};
};

// The plan of the longest run from head within the limits, head[0..n) being decoded
// chain steps.
RealPlan planRealRun(const RunInstr* head, int n);

// Points at[maxRegs + v] at the value of the plan's v-th variable; false when its find
// is stale, it holds no Real (or, to store, one the table owns and nobody shares, with
// the same current object), or it has no value yet.
bool bindRealPlanVariables(const RealPlan& plan, NPortDevice* current, double** at);

// Points at[k] at the value of the plan's k-th register, and the variables' past them;
// false when a register holds no Real, one the run writes is shared with another
// holder, or a variable cannot be bound.
[[gnu::always_inline]] inline bool bindRealPlan(const RealPlan& plan, QDC* const* qdcs, NPortDevice* current,
                                                double** at) {
    for (int k = 0; k < plan.numRegs; ++k) {
        const QDC* q = qdcs[plan.reg[k]];
        if (!q || q->vs->kind != QEL_DOUBLE || (plan.written >> k & 1 && q->refCount != 1)) [[unlikely]]
            return false;
        at[k] = static_cast<double*>(q->data);
    }
    return plan.numVars == 0 || bindRealPlanVariables(plan, current, at);
}

// Runs the plan's steps on bound registers, each result written through, and sets the
// current object where the run does. Answers the step that would divide by zero,
// having run those before it; nil when all ran.
[[gnu::always_inline]] inline const RealPlan::Op* runRealPlan(const RealPlan& plan, double* const* at, NPortDevice*& current) {
    if (plan.current) current = plan.current;
    double last = 0;
    for (const RealPlan::Op *op = plan.ops, *end = op + plan.numOps; op != end; ++op) {
        const auto a = [&] { return op->aLast ? last : *at[op->a]; };
        const auto b = [&] { return op->bLast ? last : *at[op->b]; };
        switch (op->step) {
        case RealStep::Current: current = op->device; continue;
        case RealStep::Literal: last = op->literal; break;
        case RealStep::Assign: last = a(); break;
        case RealStep::Add: last = a() + b(); break;
        case RealStep::Subtract: last = a() - b(); break;
        case RealStep::Multiply: last = a() * b(); break;
        default: {
            const double divisor = b();
            if (divisor == 0) [[unlikely]]
                return op;
            last = a() / divisor;
            break;
        }
        }
        *at[op->dest] = last;
    }
    return nullptr;
}

}  // namespace qel
