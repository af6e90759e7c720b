/*
 * Sets up a node with no inputs and one output, and infers a nil type for that output before the
 * base inference runs.
 */
#include "kinds/do.h"

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(Do, nullptr);

Object* Do::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    return this;
}

NPortDevice* Do::inferTypes() {
    if (OutputTerm* out = outputAt(1)) out->inferredType(InferredType::newNilNil());
    return NPortDevice::inferTypes();
}

}  // namespace qel
