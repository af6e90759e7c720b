#pragma once

// A formula that is one call of a bound function on plain names (Half(i)), run without
// the tree: each name's value is read where it was last found in the evaluating table
// and lent to the function as the tree evaluator lends it. A run declines, having done
// nothing, wherever the tree evaluator could do otherwise (no spare answer, a name not
// in the table or without a value, the call no longer bound to a function, the
// function refusing the lent values); the tree evaluator then runs instead.

#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

class ClassRecord;
class Container;
class ExprNode;
class FormulaCallee;
class Object;
class TermSymTab;

class CallPlan {
public:
    // Nil for a tree of any other shape.
    static std::unique_ptr<CallPlan> of(ExprNode* tree);

    // The function's answer, spare where it went there; nil where the tree evaluator must run.
    Container* run(Object* symTab, Container* spare);

private:
    // Finds the names' places in a table of another layout.
    void placeNames(TermSymTab* table);

    ExprNode* call_ = nullptr;
    std::vector<const ExprNode*> names_;
    std::vector<std::int32_t> offsets_;
    bool namesOutside_ = false;
    const TermSymTab* table_ = nullptr;
    std::uint64_t layout_ = 0;
    // Read once when laid out rather than on every run.
    const ClassRecord* tableClass_ = nullptr;
    const ClassRecord* realClass_ = nullptr;
    // The cross-cast of the function found last, kept while no callee has been freed
    // since, so that its address still holds the same function.
    Object* function_ = nullptr;
    FormulaCallee* callee_ = nullptr;
    std::uint64_t calleeGeneration_ = 0;
};

}  // namespace qel
