/*
 * Keeps a single field on the value that a subclass names in valueFieldComponent. install makes
 * the field, change notices set or drop cleared_, and refresh brings the field's model and its
 * editing state in line with both.
 */
#include "editor/valueview.h"

#include <cstring>

#include "editor/cxfield.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(ValueView, nullptr, QEL_METHOD("setModified", &ValueView::setModified));

void ValueView::install() {
    edgeTopBottomLeftRight(2, 2, 2, 2);
    CXField* field = CXField::new_();
    field->centerJustify();
    field->disableEditing();
    field->dependentMessage(this, Selector("setModified"));
    attachField(field);
}

// Null until install has attached the field; refresh does nothing then.
CXField* ValueView::valueField() const {
    return subViews() && subViews()->size() > 0 ? dynamic_cast<CXField*>(subViews()->at(0)) : nullptr;
}

DepObject* ValueView::watchedPart() { return valueFieldComponent(); }

bool ValueView::editAllowed() {
    NPortDevice* m = device();
    Container* shown = valueFieldComponent();
    if (!m || !shown) return false;
    // A value without a name cannot match the tag of an input pin, so it stays editable.
    const char* name = shown->name();
    return !name || !m->inputTagged(name);
}

void ValueView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // A cleared object shows nothing until it holds a value again.
    if (sender && sender == model()) {
        if (change == Change::cleared) cleared_ = true;
        if (change == Change::executedNewValue || change == Change::value || change == Change::newModel) cleared_ = false;
    }
    // Comes after cleared_ is settled, so that a refresh set off by the base class sees the new
    // state.
    super::updateBecauseChangedAt(sender, change, index);
}

void ValueView::refresh() {
    CXField* field = valueField();
    if (!field) return;
    Container* shown = cleared_ ? nullptr : valueFieldComponent();
    // The model is set only when it differs; a cleared object gives the field a null model, which
    // also turns editing off below.
    if (field->model() != shown) field->model(shown);
    if (shown && editAllowed())
        field->enableEditing();
    else
        field->disableEditing();
    field->repaint();
}

}  // namespace qel
