/*
 * Joins the input values into one flat array. execute collects the values present, picks a common
 * type from the highest type group, converts the first value to it and appends the others in input
 * order.
 */
#include "kinds/vecconcat.h"

#include <vector>

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(VecConcat, nullptr);

Object* VecConcat::initialize() {
    NPortDevice::initialize();
    maxNumOutputs(1);
    return this;
}

StrArray* VecConcat::dataInputNames() const {
    Owned<StrArray> names(StrArray::new_());
    names->addStr(nextInputName());
    return names.release();
}

void VecConcat::execute() {
    OutputTerm* out = numDataOutputs() >= 1 ? outputAt(1) : nullptr;
    if (!out) raiseNamed(this, NamedError::requiredOutputNamedMissing, "Array");
    std::vector<Container*> values;
    for (std::int16_t n = 1; n <= numInputs(); ++n)
        if (InputTerm* pin = inputAt(n); pin->isDataPin() && pin->signal()) values.push_back(pin->signal());
    if (values.empty()) {
        out->replaceSignal(nullptr);
        return;
    }
    // The value of the highest type group decides the type; Enum joins as Text.
    Container* leader = values[0];
    // The strict comparison keeps the earliest value among those of equal group, so input order
    // settles ties.
    for (Container* v : values)
        if (v->evaltypeGroup() > leader->evaltypeGroup()) leader = v;
    std::int16_t target = leader->evaltype();
    if (target == EVAL_ENUM) target = EVAL_TEXT;
    // A null result means the first value has no form in the target type, which raises 464 with
    // both type names.
    Container* first = values[0]->asType(target);
    if (!first) errorNumberWithStrWithStrWithStr(464, values[0]->typeStr(), Container::strForType(target), "");
    Owned<Container> joined(static_cast<Container*>(first->copy()));
    // The element count is read before the reshaping and set again after it, so a 2 by 3 array
    // becomes 6 elements in one dimension.
    const std::int32_t count = joined->curNumElements();
    joined->numDims(1);
    joined->curNumElements(count);
    for (std::size_t k = 1; k < values.size(); ++k) joined->concatResult(values[k], joined.get());
    out->replaceSignal(joined.release());
}

}  // namespace qel
