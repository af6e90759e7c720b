/*
 * Inputs recorded as objects are queued stay listed until activate invalidates them for the next
 * turn, or until clearWorkInProgress merely forgets them.
 */
#include "model/qthread.h"

#include "model/inputterm.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(QThread, nullptr);

Object* QThread::copy() const {
    auto* other = static_cast<QThread*>(Thread::copy());
    // The copy starts with no record, so its first activate leaves the original's inputs alone.
    other->pingedInputs_.clear();
    return other;
}

void QThread::takePinged(NPortDevice* device, std::int16_t input) {
    // Queued on each call, even when the input is already recorded.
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
    for (InputTerm* pin : pingedInputs_) pin->invalidate();
    pingedInputs_.clear();
    return startAfresh(task);
}

}  // namespace qel
