/*
 * Gives an output a copy of a value, refilling its present container only when that is a different
 * object of the same class.
 */
#include "kinds/outputcopy.h"

#include "model/outputterm.h"
#include "values/container.h"

namespace qel {

void putCopyOnOutput(OutputTerm* out, Container* value) {
    Container* current = out->signal();
    if (current && value && current->class_() == value->class_() && current != value)
        current->copyFrom(value);
    else
        out->replaceSignal(value ? static_cast<Container*>(value->copy()) : nullptr);
}

}  // namespace qel
