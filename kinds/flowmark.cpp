/*
 * Sets both data pin limits to zero, so the flow-control kinds get none.
 */
#include "kinds/flowmark.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(FlowMark, nullptr);

Object* FlowMark::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    return this;
}

}  // namespace qel
