/*
 * Starts a loop body at due times that lie whole periods apart, reckoned from the first pass. Two
 * ways of running share alarm_, the due time. executeWith posts the body, then sleeps with
 * waiting_ set until isReady sees the time reached. The compiled way clears alarm_ in
 * execIteratorInit, sets the due time in executeAsyncStart and waits for it in executeAsyncPoll.
 */
#include "kinds/oncycle.h"

#include <cmath>

#include "engine/qthread.h"
#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/eventservice.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(OnCycle, "dC");

namespace {

constexpr int oncycleAsyncDone = 2;
constexpr int oncycleAsyncNotYet = 5;

// The event loop's clock on the date-time scale, to the millisecond.
double now() { return std::round((eventClockSeconds() + clockEpochOffset) * 1000) / 1000; }

// The first of previous + period, previous + 2 * period, ... that is not earlier than
// `at`.
double nextDueTime(double previous, double period, double at) {
    const double next = previous + period;
    if (next >= at) return next;
    // With previous 10, period 2 and at 15 this gives 10 + ceil(2.5) * 2 = 16, so 12 and 14 are
    // dropped. The period must be above 0.
    return previous + std::ceil((at - previous) / period) * period;
}

}  // namespace

Object* OnCycle::initialize() {
    LoopObject::initialize();
    maxNumInputs(1);
    maxNumOutputs(1);
    cycle_ = components.addReal("Cycle", 0);
    return this;
}

PropertyList* OnCycle::createPropertyList() {
    Owned<PropertyList> list(LoopObject::createPropertyList());
    TypedProps<OnCycle>(list.get()).real<&OnCycle::cycleTime, &OnCycle::cycleTime>("cycle", "Cycle Time");
    return list.release();
}

void OnCycle::cycleTime(double* seconds) const { *seconds = cycle_->realValue(); }

OnCycle* OnCycle::cycleTime(const double* seconds) {
    cycle_->realValue(*seconds);
    return this;
}

double OnCycle::period() const { return cycle_->realValue(); }

ControlCode OnCycle::executeWith(InterpThread* thread) {
    if (!isActive()) {
        (void)QContext::executeWith(thread);
        alarm_ = now();
        putOnOutput(alarm_);
        waiting_ = true;
    }
    // Active and not waiting means that a pass has just ended. Its return code decides whether
    // another follows; codes not listed end the loop as Done.
    if (!waiting_) {
        switch (static_cast<ControlCode>(returnCode())) {
            case ControlCode::Done:
            case ControlCode::Continue:
            case ControlCode::Next:
                break;
            case ControlCode::Exit:
                return ControlCode::Exit;
            default:
                return ControlCode::Done;
        }
        // Back to back: the output keeps the first pass's time.
        if (period() <= 0) return postSubThread();
        alarm_ = nextDueTime(alarm_, period(), now());
        // The output already shows the coming pass's due time while the object sleeps.
        putOnOutput(alarm_);
        waiting_ = true;
        return ControlCode::Asleep;
    }
    waiting_ = false;
    return postSubThread();
}

bool OnCycle::isReady() {
    if (!isActive() || terminated() || subthread()->isActive() || !waiting_) return LoopObject::isReady();
    return now() >= alarm_;
}

NPortDevice* OnCycle::deactivate() {
    LoopObject::deactivate();
    waiting_ = false;
    return this;
}

// 0 stands for no pass yet; executeAsyncStart then takes the present time, which the first poll
// finds reached.
void OnCycle::execIteratorInit() { alarm_ = 0; }

int OnCycle::executeAsyncStart() {
    if (period() <= 0) {
        alarm_ = now();
        putOnOutput(alarm_);
        return oncycleAsyncDone;
    }
    alarm_ = alarm_ == 0 ? now() : nextDueTime(alarm_, period(), now());
    return oncycleAsyncNotYet;
}

int OnCycle::executeAsyncPoll() {
    if (now() < alarm_) return oncycleAsyncNotYet;
    putOnOutput(alarm_);
    return oncycleAsyncDone;
}

}  // namespace qel
