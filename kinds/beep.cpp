/*
 * Sounds a tone for each run and spaces the tones by one end time that the Beep objects share.
 * execute first waits until that time has passed, then clamps the settings into lastSound_, asks
 * for the tone and moves the end time on. preRun sets the end time back to 0, so a run does not
 * begin by waiting for a beep of an earlier one.
 */
#include "kinds/beep.h"

#include <algorithm>
#include <cmath>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/eventservice.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/tonesounder.h"
#include "runtime/typedprops.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

namespace {

const char* const frequencyName = "Frequency (Hz)";
// Shared by every Beep object.
double beepBusyUntil = 0;

}  // namespace

QEL_DEFINE_CLASS(Beep, "@@@@");

Object* Beep::initialize() {
    NPortDevice::initialize();
    maxNumInputs(3);
    maxNumOutputs(0);
    frequency_ = components.addReal(frequencyName, 1000);
    duration_ = components.addReal("Duration (sec)", 0.1);
    volume_ = static_cast<LongInt*>(LongInt::new_())->longValue(80);
    volume_->name("Volume (0-100)");
    components.add(volume_);
    return this;
}

PropertyList* Beep::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Beep>(list.get())
        .real<&Beep::frequency, &Beep::frequency>("frequency", "Frequency")
        .real<&Beep::duration, &Beep::duration>("duration", "Duration")
        .add<propInteger, &Beep::volume, &Beep::volume>("volume", "Volume");
    return list.release();
}

Object* Beep::awake() {
    if (InputTerm* pin = inputNamed(frequencyName)) {
        // The constraints are unlocked for the change of type and locked again after it, before
        // the base class wakes up.
        pin->lockConstraints(false);
        pin->requireType(EVAL_REAL);
        pin->lockConstraints(true);
    }
    return NPortDevice::awake();
}

void Beep::frequency(double* hertz) const { *hertz = frequency_->realValue(); }

Beep* Beep::frequency(const double* hertz) {
    frequency_->realValue(*hertz);
    return this;
}

void Beep::duration(double* seconds) const { *seconds = duration_->realValue(); }

Beep* Beep::duration(const double* seconds) {
    duration_->realValue(*seconds);
    return this;
}

std::int32_t Beep::volume() const { return volume_->longValue(); }

Beep* Beep::volume(std::int32_t level) {
    volume_->longValue(level);
    return this;
}

double Beep::busyUntil() { return beepBusyUntil; }

NPortDevice* Beep::preRun() {
    NPortDevice::preRun();
    beepBusyUntil = 0;
    return this;
}

void Beep::execute() {
    // A busy wait on the clock timed objects wait on: nothing else runs meanwhile.
    while (eventClockSeconds() < beepBusyUntil) {
    }
    const double seconds = duration_->realValue();
    // Volume and frequency are cut off at the top only; zero and negative values pass through and
    // are caught by the test for sounded.
    lastSound_.volume = std::min(volume_->longValue(), 100);
    lastSound_.frequency = std::min(frequency_->longValue(), 20000);
    // Fractions of a millisecond are dropped: 0.0005 seconds becomes 0, so no tone is asked for.
    lastSound_.milliseconds = static_cast<int>(std::trunc(seconds * 1000));
    // The start is taken before the tone is requested, so time spent inside soundTone counts
    // towards the duration.
    const double start = eventClockSeconds();
    lastSound_.sounded = lastSound_.volume > 0 && lastSound_.frequency > 0 && lastSound_.milliseconds > 0 &&
                         soundTone(lastSound_.volume, lastSound_.frequency, lastSound_.milliseconds);
    // This uses the duration in seconds, not the truncated milliseconds, and runs whether or not a
    // tone sounded, so the spacing of beeps stays the same without a driver.
    beepBusyUntil = start + seconds;
}

}  // namespace qel
