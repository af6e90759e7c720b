/*
 * Times the gap between two inputs: startTiming stores the clock's seconds, readTiming turns the
 * difference into whole microseconds, and showInterval writes it to one Real that output and
 * display share. The compiled engines call executeDataPins, then executeXeqPin; the 3.x engine
 * goes through pingWithMode, isReady and execute.
 */
#include "kinds/stopwatch.h"

#include <cmath>

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/eventservice.h"
#include "runtime/namederrors.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(StopWatch, "@ddCCC");

Object* StopWatch::initialize() {
    DispDevice::initialize();
    maxNumInputs(2);
    maxNumOutputs(1);
    return this;
}

Object* StopWatch::free() {
    // The output lets go of the shared Real before it is freed, or it would keep a dangling
    // pointer; another signal is left alone.
    if (OutputTerm* out = outputAt(1); out && out->signal() == timerComponent_) out->signal(nullptr);
    if (timerComponent_) timerComponent_ = static_cast<Real*>(timerComponent_->free());
    return DispDevice::free();
}

NPortDevice* StopWatch::inferTypes() {
    if (OutputTerm* out = outputAt(1); out && out->isDataPin()) out->inferredType(InferredType::newRealScalar());
    return DispDevice::inferTypes();
}

NPortDevice* StopWatch::preRun() {
    DispDevice::preRun();
    readyToFire_ = false;
    timerStarted_ = false;
    return this;
}

void StopWatch::clear() {
    // The Real keeps its value; the flag makes the next interval announce itself through the
    // device, not just through the Real.
    changedAt(Change::cleared, 1);
    isCleared_ = true;
}

void StopWatch::startTiming() { startSeconds_ = eventClockSeconds(); }

// Whole microseconds, as the stopwatch counts them.
void StopWatch::readTiming() { elapsedMicroseconds_ = std::round((eventClockSeconds() - startSeconds_) * 1e6); }

void StopWatch::showInterval(OutputTerm* out, const char* label) {
    if (!timerComponent_) {
        if (!out && label) raiseNamed(this, NamedError::requiredOutputIsMissing, label);
        if (!out) raiseNamed(this, NamedError::requiredOutputAbsent);
        timerComponent_ = static_cast<Real*>(Real::new_());
        out->sharedSignal(timerComponent_);
        changed(Change::value);
        isCleared_ = false;
    }
    // Back to seconds with microsecond steps: 1.2345678 s was rounded to 1234568 and is stored as
    // 1.234568.
    timerComponent_->realValue(elapsedMicroseconds_ * 1e-6);
    if (isCleared_)
        changed(Change::executedNewValue);
    else
        timerComponent_->changed(Change::value);
    isCleared_ = false;
}

void StopWatch::executeDataPins() {
    startTiming();
    timerStarted_ = true;
}

void StopWatch::executeXeqPin() {
    if (!timerStarted_) errorNumber(941);
    readTiming();
    showInterval(outputAt(1), nullptr);
}

bool StopWatch::pingWithMode(std::int16_t n, Container* value, int mode) {
    if (n == 1) {
        startTiming();
        readyToFire_ = false;
    } else if (n == 2) {
        // Refused before the clock is read, so the previous interval stays as it was.
        if (numInputs() < 1 || !inputAt(1)->isValid()) return false;
        readTiming();
        readyToFire_ = true;
    }
    return DispDevice::pingWithMode(n, value, mode);
}

bool StopWatch::isReady() { return readyToFire_; }

void StopWatch::execute() {
    // Dropped first, so the device is not left ready if showInterval raises for a missing output.
    readyToFire_ = false;
    showInterval(outputTagged("dTime"), "'dTime'");
}

}  // namespace qel
