#include "kinds/eventwait.h"

#include "instio/sysconfig.h"
#include "model/inputterm.h"
#include "runtime/change.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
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
    if (!out->signal()) out->signal(LongInt::new_());
}

ControlCode EventWait::executeWith(NPortDevice* object, InterpThread* thread, const Look& look) {
    if (!object->isActive()) {
        object->thread(thread);
        object->activate();
        if (!look()) {
            waiting_ = true;
            return ControlCode::Asleep;
        }
    }
    waiting_ = false;
    object->propagate(thread);
    return ControlCode::Done;
}

bool EventWait::isReady(NPortDevice* object, const Look& look) {
    if (!object->isActive()) return object->NPortDevice::isReady();
    if (!waiting_) return false;
    if (look()) return true;
    escPollSignals();
    return false;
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
    lastGiven = title;
    if (!automatic) return;
    object->name(title.c_str());
    object->changed(Change::title);
}

void EventWait::addTimeoutName(StrArray* names) { names->addStr(timeoutLabel); }

bool EventWait::configTimeoutInput(NPortDevice* object, const char* name, std::int16_t n) {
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
    escGuard(turnOn, [&](int code) {
        SysConfig::interruptsOn();
        escSetCode(code);
        object->propagateError();
    });
}

void EventWait::releaseInterrupts(NPortDevice* object, const std::function<void()>& turnOff,
                                  const std::function<void()>& endRun) {
    int failed = 0;
    escGuard(turnOff, [&](int code) { failed = code; });
    SysConfig::interruptsOn();
    endRun();
    if (failed) {
        escSetCode(failed);
        object->propagateError();
    }
}

}  // namespace qel
