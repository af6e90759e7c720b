/*
 * Queues the objects of a loop body and remembers the input pins pinged on the way, so that the
 * next turn can invalidate them. activate does this and starts afresh; rearm is a shorter way for
 * a body where one object alone ran.
 */
#include "engine/qthread.h"

#include "engine/task.h"
#include "model/inputterm.h"
#include "model/interpsession.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(QThread, nullptr);

Object* QThread::copy() const {
    auto* other = static_cast<QThread*>(Thread::copy());
    other->pingedInputs_.clear();
    return other;
}

void QThread::takePinged(NPortDevice* device, std::int16_t input) {
    interpSession().noteWorkGiven();
    Queue::add(device);
    InputTerm* pin = device->inputAt(input);
    // A body pings few inputs: a plain search.
    for (const InputTerm* known : pingedInputs_)
        if (known == pin) return;
    pingedInputs_.push_back(pin);
}

Thread* QThread::clearWorkInProgress() {
    pingedInputs_.clear();
    return Thread::clearWorkInProgress();
}

Thread* QThread::activate(Task* task) {
    interpSession().noteWorkGiven();
    for (InputTerm* pin : pingedInputs_) pin->invalidate();
    pingedInputs_.clear();
    return startAfresh(task);
}

// All tests come before the first change, so after false the turn can still be started in full.
bool QThread::rearm(Task* task, std::int32_t priority, OutputTerm* feed, int mode) {
    NPortDevice* device = feed->numConnections() == 1 ? feed->destDeviceAt(0) : nullptr;
    if (!device || pingedInputs_.size() != 1 || !ranOnly(device)) return false;
    InputTerm* pin = pingedInputs_.front();
    if (pin != device->inputAt(feed->destPinAt(0))) return false;
    this->priority(priority);
    pin->invalidate();
    pingedInputs_.clear();
    restartAfterOnly(device, task);
    task->pushSubThread(this);
    // Without a successful ping the list stays empty, and the next rearm is refused because it
    // needs exactly one pin.
    if (feed->pingSoleDestination(mode)) {
        Queue::add(device);
        pingedInputs_.push_back(pin);
    }
    return true;
}

}  // namespace qel
