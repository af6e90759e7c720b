/*
 * Gives each slot at most one counted reference to a container, with state and pointer changed
 * together so that the reference is given back once.
 */
#include "engine/parmlist.h"

#include "runtime/qdc.h"

namespace qel {

ParmSlot& ParmSlot::operator=(ParmSlot&& other) noexcept {
    if (this != &other) {
        release();
        state_ = other.state_;
        qdc_ = other.qdc_;
        other.forget();
    }
    return *this;
}

void ParmSlot::release() {
    if (qdc_) qdcFree(qdc_);
    forget();
}

void ParmSlot::markNoValue() {
    release();
    state_ = State::NoValue;
}

void ParmSlot::share(QDC* qdc) {
    // Counted before the release, so sharing the container this slot already holds cannot free it
    // in between.
    if (qdc) ++qdc->refCount;
    release();
    if (!qdc) return;
    qdc_ = qdc;
    state_ = State::Held;
}

ParmList& ParmList::initializedForInput() {
    for (ParmSlot& slot : slots_) slot.release();
    return *this;
}

ParmList& ParmList::initializedForOutput() {
    for (ParmSlot& slot : slots_) slot.markNoValue();
    return *this;
}

}  // namespace qel
