#include "kinds/junction.h"

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(Junction, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@i@@@i");

Object* Junction::initialize() {
    NPortDevice::initialize();
    maxNumOutputs(1);
    return this;
}

void Junction::settleInputs(bool unlock) {
    const bool optional = numDataInputs() > 2;
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        InputTerm* pin = inputAt(i);
        if (!pin->isDataPin()) continue;
        if (unlock) pin->unlock();
        pin->optional(optional);
    }
}

Object* Junction::awake() {
    NPortDevice::awake();
    settleInputs(true);
    return this;
}

InputTerm* Junction::addInputAt(std::int16_t n) {
    InputTerm* pin = NPortDevice::addInputAt(n);
    if (numDataInputs() > 2) settleInputs(false);
    return pin;
}

NPortDevice* Junction::deleteInput(std::int16_t n) {
    NPortDevice::deleteInput(n);
    if (numDataInputs() <= 2) settleInputs(false);
    return this;
}

NPortDevice* Junction::preRun() {
    arrivals_ = 0;
    return NPortDevice::preRun();
}

NPortDevice* Junction::inferTypes() {
    InferredTypeRef combined;
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        InferredTypeRef arriving(inputInferredTypeAt(i));
        if (!arriving) continue;
        if (!combined)
            combined = std::move(arriving);
        else
            combined.reset(combined.release()->combineWith(arriving.get()));
    }
    if (OutputTerm* out = outputAt(1); out && combined) {
        setOutputInferredTypeAtTo(1, combined.release());
        out->qdcReg(0);
    }
    return NPortDevice::inferTypes();
}

bool Junction::isTypeNotInferredAndIsJunction() const {
    if (isTypeInferred()) return false;
    for (std::int16_t i = 1; i <= numInputs(); ++i)
        if (InferredTypeRef(inputInferredTypeAt(i))) return true;
    return false;
}

int Junction::executeAsyncStart() { return ++arrivals_ == 1 ? 2 : 3; }

void Junction::executeAsyncStop() {
    if (arrivals_ < 1) return;
    if (arrivals_-- >= 2) unblockAsync();
}

}  // namespace qel
