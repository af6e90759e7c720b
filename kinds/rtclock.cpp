/*
 * Puts the current time on one output as a Real. The object remembers the Real it placed there at
 * pre-run and rewrites it in place on each execution, so a new one is made only when the output no
 * longer holds it.
 */
#include "kinds/rtclock.h"

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/eventservice.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(RTClock, "@");

Object* RTClock::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    return this;
}

double RTClock::now() { return eventClockSeconds() + clockEpochOffset; }

NPortDevice* RTClock::preRun() {
    NPortDevice::preRun();
    OutputTerm* out = numDataOutputs() >= 1 ? outputAt(1) : nullptr;
    if (!out) errorNumberWithStr(308, "1");
    stampValue_ = out->signal() && out->signal()->isReal() ? static_cast<Real*>(out->signal()) : nullptr;
    if (!stampValue_) {
        stampValue_ = static_cast<Real*>(Real::new_());
        out->replaceSignal(stampValue_);
    }
    stampValue_->realValue(now());
    return this;
}

void RTClock::execute() {
    OutputTerm* out = outputAt(1);
    // The remembered pointer is compared before it is written through, because the output may have
    // been given another signal since preRun.
    if (!stampValue_ || out->signal() != stampValue_) {
        stampValue_ = static_cast<Real*>(Real::new_());
        out->replaceSignal(stampValue_);
    }
    stampValue_->realValue(now());
}

NPortDevice* RTClock::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newRealScalar());
    return NPortDevice::inferTypes();
}

}  // namespace qel
