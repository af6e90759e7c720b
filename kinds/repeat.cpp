/*
 * Sets up a loop that takes no inputs and at most one output.
 */
#include "kinds/repeat.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Repeat, nullptr);

Object* Repeat::initialize() {
    LoopObject::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    return this;
}

}  // namespace qel
