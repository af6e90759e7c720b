/*
 * Shows a Formula's expression in one field that works on the expression object itself. install
 * binds the field, watchedPart hands the expression to the base, and refresh binds the field again
 * if the object has taken another expression.
 */
#include "editor/pformula.h"

#include "editor/symexprfield.h"
#include "expr/symbolicexpr.h"
#include "kinds/formula.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"

namespace qel {

QEL_DEFINE_CLASS(PFormula, nullptr);

namespace {

SymbolicExpr* expressionOf(NPortDevice* d) {
    auto* formula = dynamic_cast<Formula*>(d);
    return formula ? formula->expression() : nullptr;
}

}  // namespace

void PFormula::install() {
    edgeTopBottomLeftRight(2, 2, 2, 2);
    SymExprField* text = SymExprField::new_();
    if (SymbolicExpr* e = expressionOf(device())) text->model(e);
    attachField(text);
}

SymExprField* PFormula::field() const {
    // install attaches the field as the first subview; before that the result is nil.
    return subViews() && subViews()->size() > 0 ? dynamic_cast<SymExprField*>(subViews()->at(0)) : nullptr;
}

DepObject* PFormula::watchedPart() { return expressionOf(device()); }

// The object may hold a new expression (a text read from its Formula input).
void PFormula::refresh() {
    SymExprField* text = field();
    SymbolicExpr* e = expressionOf(device());
    if (!text || !e) return;
    if (text->model() != e) text->model(e);
    text->repaint();
}

}  // namespace qel
