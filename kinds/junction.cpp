/*
 * Passes each arriving value to one output and holds further arrivals back until the objects after
 * it have finished. In the queued mode pingWithMode stores a copy, executeWith sends one value out
 * on the subthread and blocks, and unblock makes the Junction ready again for the next. The
 * compiled engines use executeAsyncStart and executeAsyncStop instead, which only count arrivals.
 * preRun resets the state of both.
 */
#include "kinds/junction.h"

#include <utility>

#include "engine/qthread.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "values/container.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(Junction, "i@@@i");

Object* Junction::initialize() {
    NPortDevice::initialize();
    maxNumOutputs(1);
    subthread_ = QThread::new_();
    subthread_->host(this);
    return this;
}

Object* Junction::free() {
    dropQueue();
    if (subthread_) subthread_->free();
    subthread_ = nullptr;
    return NPortDevice::free();
}

void Junction::dropQueue() {
    // Entries can be nil, since an arrival without a value is queued too.
    for (Container* value : queue_)
        if (value) value->free();
    queue_.clear();
}

void Junction::settleInputs(bool unlock) {
    const bool optional = numDataInputs() > 2;
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        InputTerm* pin = inputAt(i);
        if (!pin->isDataPin()) continue;
        if (unlock) pin->unlock();
        pin->optional(optional);
    }
}

Object* Junction::awake() {
    NPortDevice::awake();
    settleInputs(true);
    return this;
}

InputTerm* Junction::addInputAt(std::int16_t n) {
    InputTerm* pin = NPortDevice::addInputAt(n);
    // Only the step past two changes the rule: adding a third data input turns all of them
    // optional, the earlier two included.
    if (numDataInputs() > 2) settleInputs(false);
    return pin;
}

NPortDevice* Junction::deleteInput(std::int16_t n) {
    NPortDevice::deleteInput(n);
    // The reverse step: going from three data inputs to two makes both required again.
    if (numDataInputs() <= 2) settleInputs(false);
    return this;
}

NPortDevice* Junction::preRun() {
    arrivals_ = 0;
    pending_ = 0;
    NPortDevice::preRun();
    subthread_->clearWorkInProgress();
    subthread_->host(this);
    return this;
}

NPortDevice* Junction::inferTypes() {
    InferredTypeRef combined;
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        InferredTypeRef arriving(inputInferredTypeAt(i));
        if (!arriving) continue;
        // Inputs whose type is still unknown are skipped, so the result combines just the known
        // ones. The old type is released before reset takes the new one, so reset cannot free an
        // object that combineWith hands back.
        if (!combined)
            combined = std::move(arriving);
        else
            combined.reset(combined.release()->combineWith(arriving.get()));
    }
    if (OutputTerm* out = outputAt(1); out && combined) {
        setOutputInferredTypeAtTo(1, combined.release());
        out->qdcReg(0);
    }
    return NPortDevice::inferTypes();
}

bool Junction::isTypeNotInferredAndIsJunction() const {
    if (isTypeInferred()) return false;
    for (std::int16_t i = 1; i <= numInputs(); ++i)
        if (InferredTypeRef(inputInferredTypeAt(i))) return true;
    return false;
}

int Junction::executeAsyncStart() { return ++arrivals_ == 1 ? 2 : 3; }

void Junction::executeAsyncStop() {
    if (arrivals_ < 1) return;
    // Compares the count before the decrement: stopping at 2 leaves 1 and wakes a waiting arrival,
    // stopping at 1 leaves 0 and wakes nothing.
    if (arrivals_-- >= 2) unblockAsync();
}

bool Junction::pingWithMode(std::int16_t n, Container* value, int mode) {
    const bool ready = NPortDevice::pingWithMode(n, value, mode);
    if (n < 1 || !inputAt(n)->isDataPin()) return ready;
    // An arrival while the objects after it still run (one of them feeding back into
    // it among them) waits its turn, as in the compiled engines.
    queue_.push_back(value ? static_cast<Container*>(value->copy()) : nullptr);
    // The queue has its own copy by now, so the pin need not hold the value until its turn.
    inputAt(n)->invalidate();
    return ready;
}

bool Junction::isReady() {
    // A pending code must get through even with an empty queue, because executeWith is what
    // answers it.
    if (pending_ != 0 || !isActive()) return true;
    if (subthread_->isActive()) return false;
    return !queue_.empty();
}

ControlCode Junction::executeWith(InterpThread* t) {
    // Cleared as it is answered, so a Break, Next or Exit is reported once.
    if (pending_ != 0) return static_cast<ControlCode>(std::exchange(pending_, 0));
    if (queue_.empty()) return ControlCode::Done;
    setHasExecutedFlag(true);
    thread(t);
    activate();
    Container* value = queue_.front();
    // From here the value belongs to this method, which frees it when there is no output to take
    // it.
    queue_.pop_front();
    OutputTerm* out = outputAt(1);
    if (!out) {
        if (value) value->free();
        return ControlCode::Done;
    }
    out->replaceSignal(value);
    if (!out->hasSuccessors()) return ControlCode::Done;
    t->addSubThread(subthread_);
    propagateOutputThread(out, subthread_);
    // Keeps the Junction's own thread waiting until unblock.
    return ControlCode::Blocked;
}

void Junction::unblock() {
    auto* waiting = dynamic_cast<Thread*>(thread());
    if (!waiting) return;
    waiting->unblockAndTerminate(this);
    pending_ = subthread_->returnCode();
    // These codes stay in pending_ and the Junction is made ready, so that executeWith returns
    // them in its own thread before any further queued value. Any other code is dropped and the
    // next value, if there is one, gets its turn.
    switch (static_cast<ControlCode>(pending_)) {
        case ControlCode::Exit:
        case ControlCode::Break:
        case ControlCode::Next:
            waiting->makeReady(this);
            return;
        default:
            pending_ = 0;
            if (!queue_.empty()) waiting->makeReady(this);
    }
}

NPortDevice* Junction::activate() {
    NPortDevice::activate();
    pending_ = 0;
    return this;
}

NPortDevice* Junction::deactivate() {
    NPortDevice::deactivate();
    // Values still waiting are discarded, not run.
    dropQueue();
    return this;
}

NPortDevice* Junction::abort() {
    if (subthread_->isActive()) subthread_->abort(static_cast<int>(ControlCode::Exit));
    return NPortDevice::abort();
}

}  // namespace qel
