/*
 * Fills a waveform with uniform random samples, scaled by the amplitude. The settings are
 * components shared by the accessors, the property list and execute, which checks the amplitude
 * before it sizes the waveform and draws one random number per sample.
 */
#include "kinds/vnoisegen.h"

#include "runtime/classrecord.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {

QEL_DEFINE_CLASS(VNoiseGen, "@@@");

Object* VNoiseGen::initialize() {
    NPortDevice::initialize();
    maxNumInputs(3);
    maxNumOutputs(1);
    amplitude_ = components.addReal("Amplitude", 1.0);
    points_ = components.addLong("Num Points", 256);
    span_ = components.addReal("Time Span", 0.02);
    return this;
}

PropertyList* VNoiseGen::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<VNoiseGen>(list.get())
        .real<&VNoiseGen::amplitude, &VNoiseGen::amplitude>("amplitude", "Amplitude")
        .add<propInteger, &VNoiseGen::numPoints, &VNoiseGen::numPoints>("numPoints", "Num Points")
        .real<&VNoiseGen::interval, &VNoiseGen::interval>("interval", "Time Span");
    return list.release();
}

void VNoiseGen::amplitude(double* value) const { *value = amplitude_->realValue(); }

VNoiseGen* VNoiseGen::amplitude(const double* value) {
    amplitude_->realValue(*value);
    return this;
}

std::int32_t VNoiseGen::numPoints() const { return points_->longValue(); }

VNoiseGen* VNoiseGen::numPoints(std::int32_t n) {
    points_->longValue(n);
    return this;
}

void VNoiseGen::interval(double* value) const { *value = span_->realValue(); }

VNoiseGen* VNoiseGen::interval(const double* value) {
    span_->realValue(*value);
    return this;
}

NPortDevice* VNoiseGen::preRun() {
    NPortDevice::preRun();
    keepWaveform("noiseWf");
    return this;
}

void VNoiseGen::execute() {
    const double a = amplitude_->realValue();
    // Written as a negated test so that a NaN is refused too. Zero passes and gives a waveform of
    // zeros.
    if (!(a >= 0)) errorNumberWithStrWithStr(402, "Amplitude", ">= 0");
    Waveform* wave = waveform();
    const std::int32_t n = sizeTo(wave, points_);
    // Called for its check and its effect on the waveform; the returned span is not needed, as the
    // samples do not depend on time.
    spanTo(wave, span_);
    auto* x = static_cast<double*>(wave->writableBits());
    // Centers the random number on zero and doubles it: with an amplitude of 2, a draw of 0.25
    // gives -1 and one of 0.75 gives 1.
    for (std::int32_t i = 0; i < n; ++i) x[i] = ((numRandomUnit() - 0.5) * a) * 2.0;
}

}  // namespace qel
