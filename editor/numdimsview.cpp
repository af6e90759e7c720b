/*
 * Shows and sets the number of dimensions of a ToArray or FromFunc device through a list of
 * choices. A choice travels from the field through numDimsChosen to the device, and refresh
 * carries the device's value back to the field.
 */
#include "editor/numdimsview.h"

#include <string>

#include "editor/enumfield.h"
#include "kinds/mappings.h"
#include "kinds/toarray.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/stringview.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PToArray, nullptr, QEL_METHOD("numDimsChosen", &PToArray::numDimsChosen));

namespace {

constexpr std::int32_t mostDims = 10;

}  // namespace

void PToArray::install() {
    makeVertical();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    StringView* label = StringView::new_();
    label->str("NumDims");
    // The label goes in first because numDimsField expects the field as sub-view 1.
    label->attachTo(this);
    auto* field = static_cast<EnumField*>(EnumField::new_());
    for (std::int32_t n = 1; n <= mostDims; ++n) field->addEnumStrValue(std::to_string(n).c_str(), n);
    field->name("NumDims");
    field->dependentMessage(this, Selector("numDimsChosen"));
    attachField(field);
}

EnumField* PToArray::numDimsField() const {
    return subViews() && subViews()->size() > 1 ? dynamic_cast<EnumField*>(subViews()->at(1)) : nullptr;
}

// Falls back to 1 when the device is of neither type.
std::int32_t PToArray::modelNumDims() const {
    if (auto* values = dynamic_cast<ToArray*>(device())) return values->numDims();
    if (auto* mappings = dynamic_cast<FromFunc*>(device())) return mappings->numDims();
    return 1;
}

void PToArray::numDimsChosen() {
    EnumField* field = numDimsField();
    const std::int32_t n = field->enumValue();
    // Picking the value already in force leaves the device alone and does not mark it modified.
    if (n == modelNumDims()) return;
    if (auto* values = dynamic_cast<ToArray*>(device())) values->numDims(n);
    if (auto* mappings = dynamic_cast<FromFunc*>(device())) mappings->numDims(n);
    setModified();
}

void PToArray::refresh() {
    EnumField* field = numDimsField();
    if (!field || !device()) return;
    const std::int32_t n = modelNumDims();
    // Written only when it differs from the device's value.
    if (field->enumValue() != n) field->enumModel()->enumValue(n);
    // While a run holds the device the choice is locked; a later refresh unlocks it.
    if (heldByRun())
        field->disableEditing();
    else
        field->enableEditing();
    field->repaint();
}

}  // namespace qel
