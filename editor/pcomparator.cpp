/*
 * Shows a comparison as three subviews in a row: a label, a relation field and another label.
 * `install()` creates them, the accessors find them again by position, and `refresh()` fills them
 * from the model's two inputs and its relation.
 */
#include "editor/pcomparator.h"

#include "editor/enumfield.h"
#include "kinds/comparator.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/namederrors.h"
#include "toolkit/stringview.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PComparator, nullptr);

namespace {

// These positions have to match the order in which `install()` attaches the views. After a
// mismatch the accessors' casts give null or the wrong label.
constexpr int testAt = 0;
constexpr int relationAt = 1;
constexpr int refAt = 2;

StringView* centredLabel() {
    StringView* label = StringView::new_();
    label->centerJustify();
    return label;
}

void requireInputTagged(const PTabVG* view, const NPortDevice* m, const char* tag) {
    if (!m->inputTagged(tag)) raiseNamed(view, NamedError::requiredInputPinNotFound, tag);
}

}  // namespace

void PComparator::install() {
    makeHorizontal()->centerJustify();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    centredLabel()->attachTo(this);
    EnumField* relation = EnumField::new_();
    relation->setDefaultExtent();
    attachField(relation);
    centredLabel()->attachTo(this);
}

StringView* PComparator::testLabel() const {
    return subViews() ? dynamic_cast<StringView*>(subViews()->at(testAt)) : nullptr;
}

EnumField* PComparator::relationField() const {
    return subViews() ? dynamic_cast<EnumField*>(subViews()->at(relationAt)) : nullptr;
}

StringView* PComparator::refLabel() const {
    return subViews() ? dynamic_cast<StringView*>(subViews()->at(refAt)) : nullptr;
}

View* PComparator::model(Object* m) {
    if (auto* comparator = dynamic_cast<Comparator*>(m)) {
        // Both inputs are checked before the base takes the model. A model that is not a
        // Comparator passes unchecked.
        requireInputTagged(this, comparator, "TestValue");
        requireInputTagged(this, comparator, "RefValue");
    }
    return super::model(m);
}

void PComparator::refresh() {
    auto* m = dynamic_cast<Comparator*>(device());
    if (!m || !relationField()) return;
    // The field edits the model's own relation object, and is given it again only when that object
    // is a different one.
    if (relationField()->model() != m->relOp()) relationField()->model(m->relOp());
    InputTerm* test = m->inputTagged("TestValue");
    InputTerm* ref = m->inputTagged("RefValue");
    testLabel()->str(test ? test->name() : "");
    refLabel()->str(ref ? ref->name() : "");
    repaint();
}

}  // namespace qel
