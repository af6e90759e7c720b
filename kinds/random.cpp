/*
 * Draws a number between two limits and, in a second object, seeds the sequence those draws come
 * from. preRun puts a Real on the output so that execute can write into it at each run instead of
 * making a new one. The limits are components created in initialize, which must run before they
 * are read.
 */
#include "kinds/random.h"

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(RandomValue, "@@");
QEL_DEFINE_CLASS(RandomSeed, nullptr);

Object* RandomValue::initialize() {
    NPortDevice::initialize();
    maxNumInputs(2);
    maxNumOutputs(1);
    low_ = components.addReal("Low", 0);
    high_ = components.addReal("High", 1);
    return this;
}

PropertyList* RandomValue::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<RandomValue>(list.get())
        .real<&RandomValue::lowerLimit, &RandomValue::lowerLimit>("lowerLimit", "Lower Limit")
        .real<&RandomValue::upperLimit, &RandomValue::upperLimit>("upperLimit", "Upper Limit");
    return list.release();
}

void RandomValue::lowerLimit(double* value) const { *value = low_->realValue(); }

RandomValue* RandomValue::lowerLimit(const double* value) {
    low_->realValue(*value);
    return this;
}

void RandomValue::upperLimit(double* value) const { *value = high_->realValue(); }

RandomValue* RandomValue::upperLimit(const double* value) {
    high_->realValue(*value);
    return this;
}

NPortDevice* RandomValue::preRun() {
    NPortDevice::preRun();
    // An output that already carries a value keeps it.
    if (OutputTerm* out = outputAt(1); out && !out->signal()) out->replaceSignal(Real::new_());
    return this;
}

void RandomValue::execute() {
    const double lo = low_->realValue(), hi = high_->realValue();
    // With limits 2 and 6, a unit draw of 0.25 gives 2 + 0.25 * 4 = 3. Equal limits give that
    // limit.
    const double value = lo + numRandomUnit() * (hi - lo);
    OutputTerm* out = outputAt(1);
    // The draw is already made, so the shared sequence moves on by one even without an output pin.
    if (!out) return;
    // Reused only while it is still a scalar Real; anything else on the pin is replaced.
    if (auto* kept = dynamic_cast<Real*>(out->signal()); kept && kept->isScalar())
        kept->realValue(value);
    else
        out->replaceSignal(static_cast<Real*>(Real::new_())->realValue(value));
}

NPortDevice* RandomValue::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newRealScalar());
    return NPortDevice::inferTypes();
}

Object* RandomSeed::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(0);
    return this;
}

void RandomSeed::execute() {
    Container* seed = numDataInputs() >= 1 ? inputSignalAt(1) : nullptr;
    // A missing pin and a pin without a value both end here.
    if (!seed) errorNumber(400);
    numSeedRandom(seed->longValue());
}

}  // namespace qel
