/*
 * Puts a copy of a constant's initial value into an entry field and later writes the edited value
 * back.
 */
#include "editor/initialvaluerow.h"

#include "editor/dialogparts.h"
#include "editor/genfield.h"
#include "editor/propgroups.h"
#include "kinds/constant.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {

void addInitialValueRow(InitVG* init, GenField* field, const Constant* m) {
    Container* initial = m->initialValue() ? m->initialValue() : m->dataContainer();
    // A constant with neither an initial value nor a data container starts the field on a new
    // Real.
    field->privateModel(initial ? initial->copy() : Real::new_());
    field->setDefaultExtent();
    init->addVGToTop(addLabelledRow("Initial Value: ", field, nullptr));
}

void takeInitialValue(Constant* m, GenField* field) {
    auto* typed = dynamic_cast<Container*>(field->model());
    // A field model that is no Container leaves the constant unchanged.
    if (!typed) return;
    if (m->initialValue())
        m->initialValue()->copyFrom(typed);
    else
        m->initialValue(static_cast<Container*>(typed->copy()));
}

}  // namespace qel
