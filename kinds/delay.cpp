/*
 * Waits in one of two ways that share one deadline, the event clock's time plus the value of the
 * "Delay" component. The interpreter path sleeps in executeWith and goes on once isReady sees the
 * deadline reached; the polled path sets the deadline in executeAsyncStart and compares it in
 * executeAsyncPoll. The waiting flag belongs to the interpreter path and is cleared when the
 * device fires or is deactivated.
 */
#include "kinds/delay.h"

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/eventservice.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

namespace {

constexpr int asyncDone = 2;
constexpr int asyncNotYet = 5;

}  // namespace

QEL_DEFINE_CLASS(Delay, "@dC");

Object* Delay::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(1);
    delay_ = components.addReal("Delay", 0);
    return this;
}

PropertyList* Delay::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Delay>(list.get()).real<&Delay::delayTime, &Delay::delayTime>("delay", "Delay");
    return list.release();
}

NPortDevice* Delay::inferTypes() {
    if (OutputTerm* out = outputAt(1); out && out->isDataPin()) out->inferredType(InferredType::newNilNil());
    return NPortDevice::inferTypes();
}

void Delay::delayTime(double* seconds) const { *seconds = delay_->realValue(); }

Delay* Delay::delayTime(const double* seconds) {
    delay_->realValue(*seconds);
    return this;
}

// A wait takes two calls: the first finds the device inactive, sets the deadline and sleeps; the
// second finds it active, skips that block and fires. With a delay of 0 the clock is no longer
// below the deadline, so the first call falls through and fires at once.
ControlCode Delay::executeWith(InterpThread* t) {
    if (!isActive()) {
        thread(t);
        activate();
        deadline_ = eventClockSeconds() + delay_->realValue();
        if (eventClockSeconds() < deadline_) {
            waiting_ = true;
            return ControlCode::Asleep;
        }
    }
    waiting_ = false;
    propagate(t);
    return ControlCode::Done;
}

bool Delay::isReady() {
    if (!isActive()) return NPortDevice::isReady();
    return waiting_ && eventClockSeconds() >= deadline_;
}

NPortDevice* Delay::deactivate() {
    NPortDevice::deactivate();
    waiting_ = false;
    return this;
}

int Delay::executeAsyncStart() {
    deadline_ = eventClockSeconds() + delay_->realValue();
    return asyncNotYet;
}

int Delay::executeAsyncPoll() { return eventClockSeconds() >= deadline_ ? asyncDone : asyncNotYet; }

}  // namespace qel
