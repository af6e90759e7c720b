#pragma once

// The form the p-code engine runs: one block of code decoded once from its checked
// words. Every instruction carries the handler it dispatches to, its words, its
// resolved branch target and the object its first operand names, so a handler reads
// nothing twice and checks nothing again.

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/codelinker.h"
#include "engine/formulacall.h"
#include "values/namecache.h"
#include "engine/pcodeop.h"
#include "engine/realplan.h"

namespace qel {

class CodeRefs;
class ExprNode;
class NPortDevice;
class QuickBody;
class RunCode;

// One cache line each: a block's instructions are walked in order, so every byte of an
// instruction is a byte of the lines a run touches.
struct alignas(64) RunInstr {
    static constexpr std::int32_t noTarget = INT32_MIN;

    const void* address;          // the goto build's handler
    const PCodeWord* ip;          // the opcode word; operands follow
    NPortDevice* device;          // the first operand's object, when it names one
    // Never both: a call's operand names its formula node, a variable instruction's
    // first operand is a register.
    union {
        CallSite* site;           // shared by the instructions of one formula call, nil for others
        NameCache* names;         // a variable instruction's find by name
    };
    const RealRunPlan* plan;      // a chain's, from here; a fused loop's, of its body
    // The operands the handlers read, decoded from the words once: the loop's index,
    // bound, step and value for for_test and for_range_step; destination, then sources,
    // for the value instructions the engine runs itself (then a comparison's code, an
    // Int32 literal); the register a branch on a value tests; a quick call's numbers
    // of arguments and results. A real literal's destination leaves the last two words
    // to the literal.
    std::int32_t reg[4];
    std::int32_t jump;            // to the branch target, in instructions; noTarget without one
    std::uint16_t handler;        // see handlerFor
    RealStep step;                // what a real instruction does, None for the others
    bool loopLog : 1;             // for_test of a log-range loop: the value is 10^index
    // create_thread of a body the engine may run on the parent's stack: the parent only
    // waits for it, and it runs straight to its exit touching no thread and no object.
    bool bodyHere : 1;
    // start_async_device of a formula's call whose next three instructions are the
    // call's build_parm_list, call_device and unbuild_parm_list: a call a quick body
    // may take whole.
    bool quickCall : 1;

    bool hasTarget() const { return jump != noTarget; }
    // Only on an instruction that has one: the linker gives every branch its target.
    const RunInstr* target() const { return this + jump; }
    double literal() const {
        double d;
        std::memcpy(&d, &reg[2], sizeof d);
        return d;
    }
    void literal(double d) { std::memcpy(&reg[2], &d, sizeof d); }
};
static_assert(sizeof(RunInstr) == 64);

class RunCode {
public:
    // Handler numbers: an opcode's offset from the first opcode, then these. The fused
    // handlers run an instruction and the ones after it that the generators always
    // emit with it, in one dispatch; each counts every instruction it runs and falls
    // back to the first alone when the slice would end between them.
    static constexpr std::uint16_t trapHandler = lastOpcode - firstOpcode + 1;
    static constexpr std::uint16_t notBuiltHandler = trapHandler + 1;
    // for_range_step, then the branch back to the loop's for_test, and the for_test.
    static constexpr std::uint16_t loopStepHandler = trapHandler + 2;
    // A run of create_real_scalar, xfer_real_lit_to_qdc, math3_real_scalar (the four
    // arithmetic operations), assign_real, set_current_device, xfer_declVar and
    // eval_assign_global, passing each result on in a machine register.
    static constexpr std::uint16_t realChainHandler = trapHandler + 3;
    // A loop whose for_test, one real run as its whole body, for_range_step and branch
    // back run together turn after turn while the thread keeps the processor.
    static constexpr std::uint16_t realLoopHandler = trapHandler + 4;
    // math3_real_scalar of one of the four operations, dispatched straight to it.
    static constexpr std::uint16_t realAddHandler = trapHandler + 5;
    static constexpr std::uint16_t realSubtractHandler = trapHandler + 6;
    static constexpr std::uint16_t realMultiplyHandler = trapHandler + 7;
    static constexpr std::uint16_t realDivideHandler = trapHandler + 8;
    static constexpr std::uint16_t numHandlers = trapHandler + 9;
    static constexpr std::uint16_t handlerFor(PCodeOp op) { return static_cast<std::uint16_t>(opWord(op) - firstOpcode); }

    // The words are copied; the table must outlive the decoded form. Without fuse
    // every instruction dispatches on its own, and no call runs a quick body. handlers: the goto build's addresses of
    // the handlers by number.
    RunCode(std::span<const PCodeWord> words, const RegisterCounts& counts, const CodeRefs& refs, bool fuse,
            const void* const* handlers);
    RunCode(const RunCode&) = delete;
    RunCode& operator=(const RunCode&) = delete;
    ~RunCode();

    const RunInstr* first() const { return instrs_.data(); }
    // The instruction that starts at the word; nil when none does.
    const RunInstr* at(std::int32_t pc) const {
        const std::int32_t i = linked_.indexAt(pc);
        return i < 0 ? nullptr : &instrs_[static_cast<std::size_t>(i)];
    }
    std::int32_t pcOf(const RunInstr* instr) const { return static_cast<std::int32_t>(instr->ip - words_.data()); }
    const CodeRefs& refs() const { return *refs_; }
    std::span<const PCodeWord> words() const { return words_; }
    // Whether an instruction hands control to an object (runs it, moves values through
    // its pins, starts or stops it); naming one for errors, highlights and the data-flow
    // display does not count.
    bool runsObjects() const { return runsObjects_; }
    // The data-container registers an entry of the code empties; nil for every one. Left
    // out: those that straight code creates as Reals and writes before anything reads
    // them, which so keep their scalars from entry to entry.
    const std::vector<std::int32_t>* emptiedOnEntry() const { return keepsScalars_ ? &emptied_ : nullptr; }
    // The code as a function's body that a call may run on doubles; nil when it is not one.
    const QuickBody* quickBody() const { return quick_.get(); }
    bool fused() const { return fused_; }
    // Forgets what a run found (the functions its calls bound, the variables found by
    // name), so that code kept for the next run trusts nothing an edit between may undo.
    void forgetRun();

    // What a trap raises: 999 with its reason; an instruction the engine has no
    // handler for raises as an unknown opcode.
    [[noreturn]] void raiseTrap(const RunInstr* instr) const;

private:
    void fuse();
    // The branch back of the loop whose for_range_step this is, to test when given;
    // nil when it is no such step.
    const RunInstr* closesLoop(const RunInstr& step, const RunInstr* test) const;
    void markBodiesHere();
    // Where a call that runs at once takes its arguments and leaves its result.
    void markDirectCall(const RunInstr& start);
    // A copy of a register list (ended by -1) among the others, where a call reads it.
    const std::int32_t* keptList(const PCodeWord* list);
    void markQuickCalls();
    void keepWrittenScalars(std::int32_t numQDCs);

    std::vector<PCodeWord> words_;
    LinkedCode linked_;
    std::vector<RunInstr> instrs_;
    std::vector<RealRunPlan> plans_;
    std::vector<NameCache> names_;
    std::vector<CallSite> sites_;
    // The register lists of the calls' sites, in code order: a sequence of calls reads
    // them one after another, without touching the words between.
    std::vector<std::int32_t> callRegs_;
    const CodeRefs* refs_;
    bool runsObjects_ = false;
    bool keepsScalars_ = false;
    bool fused_ = false;
    std::vector<std::int32_t> emptied_;
    std::unique_ptr<QuickBody> quick_;
};

}  // namespace qel
