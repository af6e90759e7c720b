/*
 * Builds the formula fields of two open views and brings them in line with their device on each
 * refresh. Every field reports to its view through setModified, the selector registered for both
 * classes. One view has a fixed layout and finds its fields by position; the other rebuilds its
 * fields to match the number of conditions and finds them by type. In both, refresh gives a field
 * its formula and decides whether it may be edited.
 */
#include "editor/formulaviews.h"

#include <vector>

#include "editor/symexprfield.h"
#include "expr/symbolicexpr.h"
#include "kinds/ifelse.h"
#include "kinds/setvalue.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/stringview.h"

namespace qel {

QEL_DEFINE_CLASS(PSetVal, nullptr, QEL_METHOD("setModified", &PSetVal::setModified));
QEL_DEFINE_CLASS(PIfElse, nullptr, QEL_METHOD("setModified", &PIfElse::setModified));

namespace {

SymExprField* formulaField(PTabVG* owner) {
    SymExprField* field = SymExprField::new_();
    field->dependentMessage(owner, Selector("setModified"));
    return field;
}

// Answers null past the end or without a subview list, which is what ends the loops that walk the
// subviews below.
View* subViewAt(const View* v, int i) {
    return v->subViews() && i >= 0 && i < v->subViews()->size() ? static_cast<View*>(v->subViews()->at(i)) : nullptr;
}

}  // namespace

// ---- Set Field

void PSetVal::install() {
    makeHorizontal();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    // The order of attaching matters: the fields must be subviews 0 and 2, with the label at 1,
    // because leftField and rightField look there.
    SymExprField* left = formulaField(this);
    StringView* equals = StringView::new_();
    equals->str(" = ");
    equals->centerJustify();
    SymExprField* right = formulaField(this);
    attachField(left);
    equals->attachTo(this);
    attachField(right);
}

SymExprField* PSetVal::leftField() const { return dynamic_cast<SymExprField*>(subViewAt(this, 0)); }
SymExprField* PSetVal::rightField() const { return dynamic_cast<SymExprField*>(subViewAt(this, 2)); }

void PSetVal::refresh() {
    auto* m = dynamic_cast<SetValue*>(device());
    if (!m || !leftField() || !rightField()) return;
    const std::pair<SymExprField*, SymbolicExpr*> pairs[] = {{leftField(), m->expr1()}, {rightField(), m->expr2()}};
    for (auto [field, formula] : pairs) {
        // The model is set again when the formula object itself is another one, not on every
        // refresh.
        if (field->model() != formula) field->model(formula);
        if (m->inputFor(formula))
            field->disableEditing();
        else
            field->enableEditing();
        field->repaint();
    }
}

// ---- If/Then/Else

void PIfElse::install() {
    makeVertical();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    StringView* elseLabel = StringView::new_();
    elseLabel->str("Else");
    elseLabel->centerJustify();
    elseLabel->attachTo(this);
}

int PIfElse::numFields() const {
    int n = 0;
    for (int i = 0; subViewAt(this, i); ++i) n += dynamic_cast<SymExprField*>(subViewAt(this, i)) != nullptr;
    return n;
}

SymExprField* PIfElse::fieldAt(int k) const {
    // The wanted number counts down on fields alone, since the label fails the test before k is
    // touched. For k = 1 the first field leaves 0 and the second is answered.
    for (int i = 0; View* v = subViewAt(this, i); ++i)
        if (auto* field = dynamic_cast<SymExprField*>(v); field && k-- == 0) return field;
    return nullptr;
}

// One field per condition, the Else label last; fields are rebuilt when the number of
// conditions changed.
void PIfElse::refresh() {
    auto* m = dynamic_cast<IfElse*>(device());
    if (!m || !subViews()) return;
    if (numFields() != m->numConditions()) {
        View* elseLabel = nullptr;
        // The old fields are collected first, because removing views while walking the subviews
        // would shift the positions.
        std::vector<SymExprField*> old;
        for (int i = 0; View* v = subViewAt(this, i); ++i) {
            if (auto* field = dynamic_cast<SymExprField*>(v))
                old.push_back(field);
            else
                elseLabel = v;
        }
        // Leaving the field list may detach a field: each is freed wherever it is.
        if (fields()) removeAllFields();
        createFieldList();
        for (SymExprField* field : old) {
            if (field->superView()) field->removeFromSuperView();
            field->free();
        }
        // The label is taken off and attached again after the new fields, which keeps it below
        // them.
        if (elseLabel) elseLabel->removeFromSuperView();
        for (int i = 0; i < m->numConditions(); ++i) {
            attachField(formulaField(this));
        }
        if (elseLabel) elseLabel->attachTo(this);
        reLayout();
    }
    const bool locked = heldByRun();
    for (int i = 0; i < m->numConditions(); ++i) {
        SymExprField* field = fieldAt(i);
        // After the rebuild there is one field per condition, and fieldAt(i) is used unchecked on
        // that ground.
        if (field->model() != m->conditionAt(i)) field->model(m->conditionAt(i));
        if (locked)
            field->disableEditing();
        else
            field->enableEditing();
        field->repaint();
    }
}

}  // namespace qel
