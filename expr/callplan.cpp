/*
 * Recognises a formula that is one call on plain names and then answers it without walking its
 * tree. CallPlan::of checks the shape once and keeps pointers to the call and its name nodes, so
 * the tree must outlive the plan. Each run tests that the call still qualifies, places the names
 * again if the table or its layout differs from last time, gathers the values and only then calls
 * the function.
 */
#include "expr/callplan.h"

#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "runtime/classrecord.h"
#include "runtime/kindcast.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

// No more than the tree evaluator takes straight into a call's own area: more go the
// long way, to raise.
constexpr int mostLent = 32;

}  // namespace

std::unique_ptr<CallPlan> CallPlan::of(ExprNode* tree) {
    // A text of one statement is a list of one item.
    if (tree && (tree->op() == ExprOp::OP_SEQUENCE || tree->op() == ExprOp::STATEMENT_LIST)) {
        // With a second item, as in a; b, tree becomes nil and no plan is made.
        ExprNode* item = tree->childNode();
        tree = item && !item->sibling() ? item : nullptr;
    }
    // The node class whose evaluation lends plain names; the fast-path class computes its own way.
    const bool lends = tree && tree->op() == ExprOp::FUNCTION && tree->class_() == ExprNode::classRecord();
    const ExprNode* list = lends ? tree->childNode() : nullptr;
    if (!list || list->op() != ExprOp::OP_SEQUENCE) return nullptr;
    std::unique_ptr<CallPlan> plan(new CallPlan);
    for (const ExprNode* a = list->childNode(); a; a = a->sibling()) {
        // Tested before the push: 32 names pass and a 33rd ends the attempt.
        if (a->op() != ExprOp::NAMECONST || !a->opStr() || plan->names_.size() >= mostLent) return nullptr;
        plan->names_.push_back(a);
    }
    if (plan->names_.empty()) return nullptr;
    plan->call_ = tree;
    plan->offsets_.assign(plan->names_.size(), -1);
    plan->tableClass_ = TermSymTab::classRecord();
    plan->realClass_ = Real::classRecord();
    return plan;
}

void CallPlan::placeNames(TermSymTab* table) {
    TermSymTab* found = nullptr;
    namesOutside_ = false;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        offsets_[i] = names_[i]->offsetInTable(table, names_[i]->opStr(), &found);
        // One negative offset rules out the whole layout, so later runs on it decline without
        // searching again.
        namesOutside_ = namesOutside_ || offsets_[i] < 0;
    }
    table_ = table;
    layout_ = table->layout();
}

Container* CallPlan::run(Object* symTab, Container* spare) {
    Object* function = call_->symFunc();
    // The class must match exactly, which makes the cast below valid; a table of a derived class
    // declines.
    if (!spare || !function || call_->funcRow() || !symTab || symTab->class_() != tableClass_ || !is3xCompatMode())
        return nullptr;
    auto* table = static_cast<TermSymTab*>(symTab);
    if (table != table_ || table->layout() != layout_) placeNames(table);
    if (namesOutside_) return nullptr;
    Container* area[mostLent];
    const int n = static_cast<int>(offsets_.size());
    for (int i = 0; i < n; ++i) {
        Object* value = table->valueAtKnownOffset(offsets_[static_cast<std::size_t>(i)]);
        area[i] = value && value->class_() == realClass_ ? static_cast<Container*>(value) : kindCast<Container>(value);
        if (!area[i]) return nullptr;
    }
    if (function != function_ || FormulaCallee::generation() != calleeGeneration_) {
        // A function that is no FormulaCallee is remembered as nil too, so the cast is not
        // repeated for it.
        callee_ = dynamic_cast<FormulaCallee*>(function);
        function_ = function;
        calleeGeneration_ = FormulaCallee::generation();
    }
    return callee_ ? callee_->callFromFormulaLent(area, n, spare) : nullptr;
}

}  // namespace qel
