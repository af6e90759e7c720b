#pragma once

// The body of a user function whose code computes Reals from its inputs and nothing
// else: its inputs taken (a typed input as a Real scalar), runs of real instructions
// and typed built-in functions of one Real, or of the generic code of an untyped input
// (+ - * /, parentheses, unary signs, Int32 literals taken as Reals, built-in functions of one Real), its outputs
// handed back, and between them only the
// points that step, highlight or show data flow. A formula's
// call of such a function can run the body on doubles, without a frame, a thread or
// a register of the callee, when nobody could tell the difference: the engine then
// does around it exactly what the call's instructions would have done to the
// function, its objects and the caller.

#include <cstdint>
#include <memory>
#include <vector>

struct QDC;

namespace qel {

class CodeRefs;
class NPortDevice;
struct RunInstr;

class QuickBody {
public:
    // The body of code laid out as a function's entry: clear_all_executed, a
    // create_thread of a body run on the stack, the branch to its wait, the body, its
    // exit_thread, wait_for_child_threads, free_large_qdcs where the code has it, and
    // call_return. Nil for any other code, and
    // for a body that holds anything but the instructions above, reads a register it
    // has not written, or writes one it took from an input or handed to an output.
    static std::unique_ptr<QuickBody> plan(const RunInstr* first, std::size_t count, std::int32_t numQDCs,
                                           const CodeRefs& refs);

    QuickBody(const QuickBody&) = delete;
    QuickBody& operator=(const QuickBody&) = delete;

    // Takes input n from the caller's register args[n - 1] (count of them, as a
    // build_parm_list names them) for every input the body reads, then runs the body,
    // its angles in the function's unit (trigMode). False, having changed nothing,
    // when an input is not a Real scalar or a step meets what its instruction would
    // not answer plainly (a zero divisor, an overflow, a root of a negative...): the
    // call's instructions then run as they are.
    bool run(QDC* const* registers, const std::int32_t* args, std::int32_t count, int trigMode) const;
    // Whether the body gives output n (from 1), and after run its value.
    bool gives(std::int32_t n) const {
        return n >= 1 && static_cast<std::size_t>(n) <= outputs_.size() && outputs_[static_cast<std::size_t>(n) - 1] != 0;
    }
    double output(std::int32_t n) const {
        return values_[static_cast<std::size_t>(outputs_[static_cast<std::size_t>(n) - 1])];
    }
    // The objects of the body's stepping points, which a breakpoint stops at.
    const std::vector<NPortDevice*>& stops() const { return stops_; }
    // The objects the body marks executed, in order.
    const std::vector<NPortDevice*>& executed() const { return executed_; }
    // The object current at the body's exit, which its frame's end tells to stop; nil
    // for none.
    NPortDevice* lastCurrent() const { return lastCurrent_; }
    // The steps the exit takes beyond wait_for_child_threads and call_return: 1 for
    // the free_large_qdcs of code compiled without debugging instructions.
    std::int32_t exitSteps() const { return exitSteps_; }

    // One step on the callee's registers. The typed instructions' steps compute as
    // their fast handlers do; the generic ones (an operator or a built-in function the
    // evaluator takes at run time) only where the evaluator's answer is the plain
    // one, and decline otherwise. Sqrt, Sin and Cos serve both, declining wherever
    // either could raise or answer otherwise.
    enum class Step : std::uint8_t {
        Literal, Assign, Negate, Add, Subtract, Multiply, Divide,
        AnyAdd, AnySubtract, AnyMultiply, AnyDivide, Sqrt, Abs, Sin, Cos,
        Round, Floor, Ceil, Trunc, Fraction
    };

private:
    QuickBody() = default;
    // Takes out the copies and literals whose registers nothing else writes; once the
    // registers' values are laid out.
    void fold();
    struct Link {
        std::int32_t parm;
        std::int32_t reg;
    };
    struct Op {
        Step step;
        std::int32_t dest, a, b;
        double literal;
    };
    std::vector<Link> inputs_;
    // By output number from 1; register 0 for an output the body does not give.
    std::vector<std::int32_t> outputs_;
    std::vector<Op> ops_;
    // The values of the callee's registers while the body runs.
    mutable std::vector<double> values_;
    std::vector<NPortDevice*> stops_;
    std::vector<NPortDevice*> executed_;
    NPortDevice* lastCurrent_ = nullptr;
    std::int32_t exitSteps_ = 0;
};

}  // namespace qel
