/*
 * Turns a single look at an event into a wait, and holds helpers for titles, time-outs and
 * interrupts. In the 3.x mode executeWith activates the object and looks; if nothing is seen it
 * sleeps, and isReady repeats the look. Once the event is seen, postSubThread starts what output 1
 * feeds, and a further executeWith collects the subthread's return code. The waiting_ flag tells
 * these stages apart.
 */
#include "kinds/eventwait.h"

#include "engine/qthread.h"
#include "instio/sysconfig.h"
#include "model/inputterm.h"
#include "model/interpsession.h"
#include "model/interpthread.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/change.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/longint.h"

namespace qel {

namespace {

constexpr int eventwaitAsyncDone = 2;
constexpr int eventwaitAsyncNotYet = 5;
constexpr const char* timeoutLabel = "Timeout";

}  // namespace

void EventWait::prepareOutput(NPortDevice* object, const char* outputName) {
    OutputTerm* out = object->outputAt(1);
    if (!out) raiseNamed(object, NamedError::requiredOutputNamedMissing, outputName);
    // A value already on the pin is kept; only an empty pin gets a new integer.
    if (!out->signal()) out->signal(LongInt::new_());
}

// One subthread is owned for the whole life of the wait and reused between runs, which is why
// copying is forbidden.
EventWait::EventWait() : subThread_(QThread::new_()) {}

EventWait::~EventWait() { subThread_->free(); }

ControlCode EventWait::executeWith(NPortDevice* object, InterpThread* thread, const Look& look, bool waits) {
    if (!object->isActive()) {
        object->thread(thread);
        object->activate();
        if (!look()) {
            waiting_ = true;
            return ControlCode::Asleep;
        }
        return postSubThread(object, waits);
    }
    // Still waiting here means isReady saw the event, so the subthread has yet to be started.
    if (waiting_) return postSubThread(object, waits);
    // The subthread has run: its EXIT, BREAK or NEXT belongs to the thread that waited.
    const int code = subThread_->returnCode();
    for (ControlCode passed : {ControlCode::Exit, ControlCode::Break, ControlCode::Next})
        if (code == static_cast<int>(passed)) return passed;
    return ControlCode::Done;
}

ControlCode EventWait::postSubThread(NPortDevice* object, bool waits) {
    waiting_ = false;
    OutputTerm* out = object->outputAt(1);
    // With nothing connected there is nothing to run, so the object finishes without blocking.
    if (!out || !out->hasSuccessors()) return ControlCode::Done;
    object->thread()->addSubThread(subThread_);
    InterpSession& session = interpSession();
    // A waiting object raises the session level before the subthread takes it: from level 3, the
    // subthread gets 4, while a non-waiting object's gets 3.
    if (waits) ++session.priorityLevel;
    subThread_->priority(session.priorityLevel);
    out->propagateMode(subThread_, object->propMode());
    return ControlCode::Blocked;
}

bool EventWait::isReady(NPortDevice* object, const Look& look) {
    // The qualified call avoids recursion, because an object's own isReady override leads back
    // here.
    if (!object->isActive()) return object->NPortDevice::isReady();
    if (!waiting_) return !subThread_->isActive();
    // The flag stays set when the look succeeds, so that the next executeWith knows to start the
    // subthread.
    if (look()) return true;
    escPollSignals();
    return false;
}

void EventWait::unblock(NPortDevice* object) {
    if (object->thread()) object->thread()->reactivate(object);
}

void EventWait::abort() {
    if (subThread_->isActive()) subThread_->abort(static_cast<int>(ControlCode::Exit));
}

void EventWait::preRun(NPortDevice* object) {
    waiting_ = false;
    subThread_->clearWorkInProgress();
    subThread_->host(object);
}

int EventWait::poll(const Look& look) {
    if (look()) return eventwaitAsyncDone;
    escPollSignals();
    return eventwaitAsyncNotYet;
}

void EventWait::retitle(NPortDevice* object, std::string& lastGiven, const std::string& title) {
    const char* now = object->name();
    const bool automatic =
        sc_strieq(now, object->defaultName()) || (!lastGiven.empty() && sc_strieq(now, lastGiven.c_str()));
    // The new title is remembered even when the user's own title stays, so later comparisons use
    // the latest one.
    lastGiven = title;
    if (!automatic) return;
    object->name(title.c_str());
    object->changed(Change::title);
}

void EventWait::addTimeoutName(StrArray* names) { names->addStr(timeoutLabel); }

bool EventWait::configTimeoutInput(NPortDevice* object, const char* name, std::int16_t n) {
    // False lets the caller hand the name on to its base class.
    if (!name || !sc_strieq(name, timeoutLabel)) return false;
    InputTerm* pin = object->inputAt(n);
    pin->message(msgInternSelector("timeoutPinPing")->id);
    pin->unlock();
    pin->requireType(EVAL_REAL);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
    return true;
}

double EventWait::timeoutValue(NPortDevice* object) {
    InputTerm* pin = object->controlInputNamed(timeoutLabel);
    if (!pin) raiseNamed(object, NamedError::timeoutInputMissing);
    return pin->signal()->realValue();
}

void EventWait::holdInterrupts(NPortDevice* object, const std::function<void()>& turnOn) {
    SysConfig::interruptsOff();
    // If turning on fails, the handlers are given back before the error is passed on.
    escGuard(turnOn, [&](int code) {
        SysConfig::interruptsOn();
        escSetCode(code);
        object->propagateError();
    });
}

void EventWait::releaseInterrupts(NPortDevice* object, const std::function<void()>& turnOff,
                                  const std::function<void()>& endRun) {
    int failed = 0;
    // The failure is only noted at first, so that the handlers are given back and endRun still
    // runs; the code is then restored and reported.
    escGuard(turnOff, [&](int code) { failed = code; });
    SysConfig::interruptsOn();
    endRun();
    if (failed) {
        escSetCode(failed);
        object->propagateError();
    }
}

}  // namespace qel
