// The part an object plays in type inference, and the hooks through which a kind takes
// part in compiling.

#include "model/inferredtype.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"

namespace qel {

NPortDevice* NPortDevice::initInference() {
    typeInferred_ = false;
    for (std::int16_t i = 0; i < inputCount_; ++i) inputs_[i]->inferPinged(false);
    for (std::int16_t i = 0; i < outputCount_; ++i) outputs_[i]->clearInferredType();
    return this;
}

NPortDevice* NPortDevice::inferTypes() {
    // There must be at least one output slot, as the last is read without a test. The exception
    // pin is typed first so that the loop below leaves it alone: with slots 0 to 2 and an
    // exception pin at 2, slot 0 gets newNilNil, 1 gets newAnyAny and 2 an integer scalar. Types
    // already set on the other slots are kept.
    OutputTerm* last = outputs_[outputCount_ - 1];
    if (last->isExceptionPin()) last->inferredType(InferredType::newIntScalar());
    if (!outputs_[0]->inferredType()) outputs_[0]->inferredType(InferredType::newNilNil());
    for (std::int16_t i = 1; i < outputCount_; ++i)
        if (!outputs_[i]->inferredType()) outputs_[i]->inferredType(InferredType::newAnyAny());
    typeInferred_ = true;
    return this;
}

NPortDevice* NPortDevice::isTypeInferred(bool flag) {
    typeInferred_ = flag;
    return this;
}

InferredType* NPortDevice::inputInferredTypeAt(std::int16_t n) const { return inputAt(n)->inferredType(); }

InferredType* NPortDevice::outputInferredTypeAt(std::int16_t n) const {
    checkOutput(n);
    return outputs_[n]->inferredType();
}

NPortDevice* NPortDevice::setOutputInferredTypeAtTo(std::int16_t n, InferredType* type) {
    // given holds the type in case checkOutput raises; release then passes it to the pin.
    InferredTypeRef given(type);
    checkOutput(n);
    outputs_[n]->inferredType(given.release());
    return this;
}

NPortDevice* NPortDevice::propagateTypesAndAddToList(Collection* list) {
    for (std::int16_t i = 0; i < outputCount_; ++i) outputs_[i]->propagateTypesAndAddToList(list);
    return this;
}

NPortDevice* NPortDevice::propagateTypesOnPinAndAddToList(std::int16_t n, Collection* list) {
    if (OutputTerm* pin = outputAt(n)) pin->propagateTypesAndAddToList(list);
    return this;
}

NPortDevice* NPortDevice::switchExecuteEngine() { return initInference(); }

void NPortDevice::queryOutputPinsState(std::uint8_t* fired) const {
    // fired has no place for slot 0, so pin 1 goes to fired[0]. The entry of an exception pin is
    // left as it was, so the caller has to set the array beforehand.
    for (std::int16_t i = 1; i < outputCount_; ++i)
        if (!outputs_[i]->isExceptionPin()) fired[i - 1] = 1;
}

}  // namespace qel
