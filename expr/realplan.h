#pragma once

// A formula of Real scalar arithmetic on names and constants, answered or assigned to a
// name (x = x*0.5 + i), computed on doubles with no value made or freed per node (an
// Int32 operand as the fast path of the tree takes it: Int32 arithmetic with another,
// its Real beside a Real; an Int32 answer is the tree's). An operand may be a common
// built-in function of one name or constant (sqrt(A) + 1); a value it would raise on,
// or not answer as a finite Real, makes the run decline. Its
// steps are laid out once per tree, the constants read then. A run reads each operand where it was last found and
// declines, having changed nothing, the moment one is not a plain Real scalar there or
// the mode, table or answer value ask for more; the tree evaluator then runs instead.
// What a run computes, raises, answers and stores is what the tree evaluator would.

#include <cstdint>
#include <memory>
#include <vector>

#include "values/exprop.h"

struct QDC;

namespace qel {

struct FuncNameEntry;

class ClassRecord;
class Container;
class ExprNode;
class Object;
class TermSymTab;

class RealPlan {
public:
    // Nil for a tree of any other shape.
    static std::unique_ptr<RealPlan> of(ExprNode* tree);

    // True with the answer in spare and the assignment made; false where the tree
    // evaluator must run. Quiet, a step that would raise declines instead.
    bool run(Object* symTab, Container* spare, bool quiet = false);
    bool assigns() const { return target_ != nullptr; }

    RealPlan() = default;
    // The steps of the doubles-only pass point into the plan's own steps.
    RealPlan(const RealPlan&) = delete;
    RealPlan& operator=(const RealPlan&) = delete;

private:
    // In the order the tree evaluator reaches them: a constant, a name, a function of
    // the result before it or an operator on the two results before it.
    // What a run does at a step: one case each, the operators apart, so that a run
    // decides a step with one jump.
    enum class Kind : std::uint8_t { Real, Int32, Name, Function, Add, Subtract, Multiply, Divide };
    struct Step {
        ExprOp op;
        Kind kind;
        const ExprNode* node;
        std::int32_t offset;  // a name's place in the evaluating table, -1 when not there
        double constant;      // a constant's value, read when the steps are laid out
        const FuncNameEntry* function = nullptr;  // the built-in a call must be bound to
    };
    // The steps as the doubles-only pass takes them: a constant or a name right before
    // an operator is its right operand, taken in the operator's step. Each row of
    // operators is in Kind's order of them: fuse counts along it.
    enum class RealKind : std::uint8_t {
        Real, Name, Function, Add, Subtract, Multiply, Divide,
        AddReal, SubtractReal, MultiplyReal, DivideReal,
        AddName, SubtractName, MultiplyName, DivideName
    };
    struct RealStep {
        RealKind kind;
        const Step* step;  // the constant's, name's or function's step; an operator's right operand's
    };
    // A result on the way: a Real, or an Int32.
    struct Number {
        double d;
        std::int32_t i;
        bool isInt;
    };
    // The operator's step on two results, into the first, the general way: an Int32
    // among them, a zero divisor or a result out of range. False where the run declines.
    static bool arith(const Step& s, Number& x, const Number& v, bool quiet);
    // Lays out the steps of an operand; false for one of another shape.
    bool lay(const ExprNode* node, int height, int& highest);
    // The same for a call of a built-in function this plan computes.
    bool layCall(const ExprNode* node, int height, int& highest);
    // Lays out the doubles-only pass's steps from the steps.
    void fuse();
    // Finds the names' places in a table of another layout.
    void placeNames(TermSymTab* table);

    std::vector<Step> steps_;
    std::vector<RealStep> realSteps_;  // none where some constant is an Int32
    // Some constant is an Int32: the runs take the general steps from the start.
    bool int32Constant_ = false;
    ExprNode* root_ = nullptr;
    ExprNode* target_ = nullptr;  // the assigned name; nil when the value is answered
    std::int32_t targetOffset_ = -1;
    bool namesOutside_ = false;  // some name is not in the table
    const TermSymTab* table_ = nullptr;
    std::uint64_t layout_ = 0;
    // Read once when laid out rather than guarded on every run.
    const ClassRecord* tableClass_ = nullptr;
    const ClassRecord* realClass_ = nullptr;
    const ClassRecord* int32Class_ = nullptr;
    // The context the owner was last found in, while neither it nor the generation of
    // where names are found has changed.
    const Object* whereOwner_ = nullptr;
    Object* where_ = nullptr;
    std::uint32_t whereGeneration_ = 0;
    // The answer value the last run wrote, as that run left it: while it is unchanged
    // (the same container, data and count of changes), its name is still its class's.
    const Container* spare_ = nullptr;
    const QDC* spareData_ = nullptr;
    std::uint64_t spareChanges_ = 0;
};

}  // namespace qel
