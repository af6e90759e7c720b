/*
 * Passes text put into a field on to its SymbolicExpr model, which parses it at once; a multi-line
 * field keeps its text until doFullAccept. Either way the model then reports Change::expression. A
 * field without a model first gets a new expression.
 */
#include "editor/symexprfield.h"

#include "expr/symbolicexpr.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"

namespace qel {

QEL_DEFINE_CLASS(SymExprField, nullptr);

namespace {

constexpr int invalidExpression = 601;

SymbolicExpr* expression(Container* c) { return dynamic_cast<SymbolicExpr*>(c); }

}  // namespace

Container* SymExprField::defaultModel() const { return SymbolicExpr::new_(); }

GenField* SymExprField::strAtPut(const char* t, int i) {
    if (editing_ && i == currentElement_) return GenField::strAtPut(t, i);
    if (!container()) privateModel(defaultModel());
    Container* model = container();
    escGuard(
        [&] {
            if (multiLine() || !expression(model)) {
                GenField::strAtPut(t, i);
            } else if (quiet_) {
                expression(model)->exprNoError(t);
            } else {
                const char* text = t ? t : "";
                expression(model)->scalarValue(&text);
            }
            model->changed(Change::expression);
        },
        [&](int code) {
            // An invalid expression skips the changed call above, so it is sent here before the
            // error goes on; other codes go on without it.
            if (code == invalidExpression) model->changed(Change::expression);
            propagateError();
        });
    return this;
}

void SymExprField::doFullAccept() {
    SymbolicExpr* model = expression(container());
    if (!model) return;
    model->parseFullLine();
    model->changed(Change::expression);
}

}  // namespace qel
