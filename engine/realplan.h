#pragma once

// A run of real scalar instructions planned once at decode time, so that the engine
// checks each register of the run once on entry instead of at every step: the
// distinct registers, which of them the run writes, and the steps on them. Creating a
// scalar in a register that already holds a Real of its own is nothing to do, so
// creates leave only their check behind. A formula's code starts by naming its object
// the current one; that step rides along. So do reads and stores of declared Real
// variables that their instructions have already found by name (NameCache): the run
// binds the variables' own values like registers. A loop's body may also hold the
// comparisons of Reals, the tests of their answers and the branches of a triadic
// formula, all inside the body: its turns then take one path or the other.

#include <atomic>
#include <cstdint>

#include "runtime/qdc.h"

namespace qel {

class NPortDevice;
struct NameCache;
struct RunInstr;

// The steps before CreateInt chain anywhere; the ones from it only in a loop's body.
// Point, Light, Unlight, Unmark and Flow are the debugging instructions (a stepping
// point, an object's highlight begun and ended, its executed mark cleared, the
// data-flow display): while nothing is debugged they only leave marks, which a run
// sets where it stops instead of at every turn.
enum class RealStep : std::uint8_t {
    Create, Add, Subtract, Multiply, Divide, Assign, Literal, Current, Load, Store,
    Point, Light, Unlight, Unmark, Flow,
    CreateInt, Compare, Copy, Test, Jump, None
};
inline bool chainsAnywhere(RealStep step) { return step < RealStep::CreateInt; }
inline bool isMark(RealStep step) { return step >= RealStep::Point && step <= RealStep::Flow; }

struct RealRunPlan {
    static constexpr int maxRegs = 16;
    static constexpr int maxVars = 4;
    static constexpr int maxLength = 32;
    static constexpr int maxMarks = 16;
    // Where the bound values are: the registers', then the variables'.
    static constexpr int maxBound = maxRegs + maxVars;

    struct Op {
        RealStep step;
        std::uint8_t at;  // the instruction's offset from the plan's first
        std::uint8_t dest, a, b;  // indexes of bound values; a Store's result is b
        // The source is the value the step before wrote: take it from the machine
        // register instead of waiting for the store.
        bool aLast, bLast;
        // A literal into a register nothing else in the run writes: a loop that finds
        // it there already need not write it again.
        bool invariant;
        // A comparison's code (5 to 10, as math3_int_scalar's); a test's or jump's
        // target, an instruction offset from the plan's first (length: past the end).
        std::uint8_t code, to;
        union {
            double literal;
            NPortDevice* device;  // the object a Current step makes current
        };
    };

    std::uint8_t length = 0;  // instructions, creates included
    std::uint8_t numRegs = 0;
    std::uint8_t numOps = 0;
    std::uint32_t written = 0;  // bit k: the run writes reg[k]
    std::uint32_t ints = 0;     // bit k: reg[k] holds an Int32, not a Real
    bool branched = false;      // it has tests or jumps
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
    Op ops[maxLength] = {};
    // counts[k]: the instructions among the first k that take a step of the slice (the
    // debugging instructions take none).
    std::uint8_t counts[maxLength + 1] = {};
    // The debugging instructions, in order; a loop's also those between its step and
    // its branch back, at offsets past the body.
    struct Mark {
        RealStep step;
        std::uint8_t at;
        NPortDevice* device;
    };
    std::uint8_t numMarks = 0;
    Mark marks[maxMarks] = {};
};

// A step of a plan with its operands' addresses resolved on the bound values, its kind
// saying which operands come from the step before (Last) and which from memory, so
// that running it takes no further decision. Bound steps end with an End step.
struct BoundStep {
    enum class Kind : std::uint8_t {
        Current, Literal, AssignM, AssignL, StoreM, StoreL,
        AddMM, AddLM, AddML, AddLL, SubtractMM, SubtractLM, SubtractML, SubtractLL,
        MultiplyMM, MultiplyLM, MultiplyML, MultiplyLL, DivideMM, DivideLM, DivideML, DivideLL,
        // The comparisons, in math3_int_scalar's order of codes 5 to 10.
        Equal, NotEqual, Greater, GreaterEqual, Less, LessEqual,
        Test, Jump, End,
        // The end of a turn that takes one path or another.
        EndOfPaths
    };
    double* a;
    double* b;
    double* dest;
    union {
        double literal;
        double* result;        // a Store's result register
        NPortDevice* device;   // a Current step's object
        std::int32_t* flag;    // a comparison's answer, a test's condition
    };
    Kind kind;
    std::uint8_t at;
    // A test's (when its condition is 0) or jump's: the step it goes to, and the slice
    // steps of the instructions it passes over.
    std::uint8_t to, skip;
};

// The plan of the longest run from head within the limits, head[0..n) being decoded
// chain steps; a loop's body (body) may hold steps of every kind, its tests and jumps
// going forward inside it or to its end, and debugging instructions only where every
// path of a turn passes.
RealRunPlan planRealRun(const RunInstr* head, int n, bool body = false);

// Adds to a loop's plan the n instructions after its step (at offset plan.length)
// and before its branch back; false, the plan unchanged, unless all are debugging
// instructions that fit.
bool planLoopTrailer(RealRunPlan& plan, const RunInstr* first, int n);

// Points at[maxRegs + v] at the value of the plan's v-th variable; false when its find
// is stale, it holds no Real (or, to store, one the table owns and nobody shares, with
// the same current object), or it has no value yet.
bool bindRealPlanVariables(const RealRunPlan& plan, NPortDevice* current, double** at);

// Points at[k] at the value of the plan's k-th register, and the variables' past them;
// false when a register holds no Real, one the run writes is shared with another
// holder, or a variable cannot be bound.
[[gnu::always_inline]] inline bool bindRealPlan(const RealRunPlan& plan, QDC* const* qdcs, NPortDevice* current,
                                                double** at) {
    for (int k = 0; k < plan.numRegs; ++k) {
        const QDC* q = qdcs[plan.reg[k]];
        if (!q || q->vs->kind != (plan.ints >> k & 1 ? QEL_LONG : QEL_DOUBLE) ||
            (plan.written >> k & 1 && q->refCount != 1)) [[unlikely]]
            return false;
        if (plan.ints >> k & 1 && q->vs->numDims != 0) [[unlikely]]
            return false;
        at[k] = static_cast<double*>(q->data);
    }
    return plan.numVars == 0 || bindRealPlanVariables(plan, current, at);
}

// Resolves the plan's steps on the bound values into steps (room for maxLength + 1,
// the End step included); answers how many, End left out. For the
// turns of a loop (loopValue, the value its for_test writes, given), an invariant
// literal whose register holds it already is left out, and the steps after it read
// memory instead; and when the turn's first step reads what its last one wrote, it
// takes that from the turn before: *carried then points at the value the first turn
// starts from.
int bindSteps(const RealRunPlan& plan, double* const* at, const double* loopValue, BoundStep* steps,
              const double** carried = nullptr);

// Bound steps run once, or as the turns of a fused loop: what they run on and where
// they stopped.
struct StepRun {
    const BoundStep* steps;
    NPortDevice* first;      // made current before the first step; nil for none
    NPortDevice* current;    // the current object, set where the steps set it
    double last;             // the value the step before wrote, carried from turn to turn
    // A loop (loopValue nil: the steps run once), of a step other than zero. A turn is
    // the loop's test, which writes the index to loopValue, the steps, and the index's
    // step. It takes perTurn
    // from slice; a turn that would overrun the slice starts only when the slice is
    // renewed, which needs renewal (the steps of a new slice, 0 for none) and a
    // heartbeat that has not moved.
    double* loopValue = nullptr;
    double index = 0, thru = 0, step = 0;
    // perTurn: the slice steps of a turn on its longest path.
    std::int32_t slice = 0, perTurn = 0, renewal = 0;
    bool branched = false;
    const std::atomic<std::uint32_t>* beat = nullptr;
    std::uint32_t lastBeat = 0;
    // Out: the step that would divide by zero (having run those before it), and
    // what its turn renewed the slice by; whether a loop ran a whole turn.
    const BoundStep* zero = nullptr;
    std::int32_t renewed = 0;
    bool turned = false;
};

enum class StepRunEnd : std::uint8_t { Done, Finished, SliceOver, Zero };

// Runs the steps, each result written through: once (Done), or turn after turn until
// the loop is finished, the slice is over (the test of the turn done, its index
// written) or a step would divide by zero (its turn's index not yet stepped).
StepRunEnd runSteps(StepRun& run);

}  // namespace qel
