#include "model/outputterm.h"

#include <cstring>

#include "model/inputterm.h"
#include "model/interpthread.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/raisesource.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(OutputTerm, "*CC@@@", QEL_METHOD("propagate", &OutputTerm::propagate),
                 QEL_METHOD("invalidate", &OutputTerm::invalidate),
                 QEL_METHOD("freeFreeList", &OutputTerm::freeFreeList));

Object* OutputTerm::initialize() {
    Terminal::initialize();
    lockConstraints(true);
    return this;
}

Object* OutputTerm::free() {
    signal_.clear();
    freeList_.clear();
    inferred_.reset();
    return Terminal::free();
}

const char* OutputTerm::name() const {
    if (hasName()) return Terminal::name();
    if (signal_.get()) return signal_.get()->name();
    return Terminal::name();
}

const char* OutputTerm::typeStr() const {
    return signal_.get() ? signal_.get()->typeStr() : Container::strForType(requiredType());
}

OutputTerm* OutputTerm::invalidate() {
    valid_ = false;
    return this;
}

OutputTerm* OutputTerm::revalidate() {
    valid_ = true;
    return this;
}

OutputTerm* OutputTerm::signal(Container* value) {
    signal_.own(value);
    return this;
}

void OutputTerm::keepForLater() {
    if (Owned<Container> old = signal_.takeOwned()) freeList_.push_back(std::move(old));
}

OutputTerm* OutputTerm::replaceSignal(Container* value) {
    if (value == signal_.get()) return this;
    keepForLater();
    signal_.own(value);
    return this;
}

OutputTerm* OutputTerm::sharedSignal(Container* value) {
    if (value != signal_.get()) keepForLater();
    signal_.borrow(value);
    return this;
}

OutputTerm* OutputTerm::freeFreeList() {
    freeList_.clear();
    return this;
}

OutputTerm* OutputTerm::connectTo(NPortDevice* device, std::int16_t input) {
    for (const Destination& d : destinations_)
        if (d.device == device && d.input == input) return this;
    if (destinations_.size() == destinations_.capacity()) destinations_.reserve(destinations_.empty() ? 4 : destinations_.size() * 2);
    destinations_.push_back({device, input});
    return this;
}

OutputTerm* OutputTerm::disconnectFrom(NPortDevice* device, std::int16_t input) {
    for (auto it = destinations_.begin(); it != destinations_.end(); ++it)
        if (it->device == device && it->input == input) {
            destinations_.erase(it);
            break;
        }
    return this;
}

OutputTerm* OutputTerm::destinationMoved(const NPortDevice* from, NPortDevice* to) {
    for (Destination& d : destinations_)
        if (d.device == from) d.device = to;
    return this;
}

void OutputTerm::changePinNumberForTo(NPortDevice* device, std::int16_t oldNumber, std::int16_t newNumber) {
    for (Destination& d : destinations_)
        if (d.device == device && d.input == oldNumber) {
            d.input = newNumber;
            return;
        }
}

void OutputTerm::changePinNumberFromTo(std::int16_t oldNumber, std::int16_t newNumber) {
    for (const Destination& d : destinations_) d.device->inputAt(d.input)->changePinNumberForTo(hostDevice(), oldNumber, newNumber);
}

void OutputTerm::addSuccessorsTo(Collection* list) const {
    for (const Destination& d : destinations_) {
        const InputTerm* in = d.device->inputAt(d.input);
        if (in->isDataPin() || in->isTriggerPin()) list->addIfAbsent(d.device);
    }
}

void OutputTerm::propagateTypesAndAddToList(Collection* list) const {
    for (const Destination& d : destinations_) {
        InputTerm* in = d.device->inputAt(d.input);
        in->inferPinged(true);
        if (in->isDataPin() || in->isTriggerPin()) list->addIfAbsent(d.device);
    }
}

namespace {

// Whether a line into this input can close a feedback loop still to be found.
bool closesFeedback(const InputTerm* in) { return !in->cycleCheck() && in->isDataPin() && !in->isCyclic(); }

}  // namespace

void OutputTerm::addFeedbackSuccessorsTo(Collection* list) const {
    for (const Destination& d : destinations_)
        if (closesFeedback(d.device->inputAt(d.input))) list->add(d.device);
}

bool OutputTerm::chaseFeedback(NPortDevice* target) const {
    for (const Destination& d : destinations_) {
        const InputTerm* in = d.device->inputAt(d.input);
        if (!closesFeedback(in)) continue;
        if (d.device == target) {
            target->atInputIsCyclic(d.input, true);
            return true;
        }
        if (d.device->chaseFeedback(target)) return true;
    }
    return false;
}

bool OutputTerm::chaseFeedbackPin(NPortDevice* target, std::int16_t input) const {
    for (const Destination& d : destinations_) {
        const InputTerm* in = d.device->inputAt(d.input);
        if (!closesFeedback(in)) continue;
        if (d.device == target) {
            target->atInputIsCyclic(d.input, true);
            return d.input == input;
        }
        if (d.device->chaseFeedbackPin(target, input)) return true;
    }
    return false;
}

bool OutputTerm::isConnectedToVia(NPortDevice* target, NPortDevice* const* list, int count) const {
    for (const Destination& d : destinations_) {
        if (d.device == target) {
            const InputTerm* in = d.device->inputAt(d.input);
            if ((in->isDataPin() || in->isTriggerPin()) && !in->isCyclic()) return true;
            continue;
        }
        for (int j = 0; j < count; ++j)
            if (list[j] == d.device) {
                if (d.device->isConnectedToVia(target, list + j, count - j)) return true;
                break;
            }
    }
    return false;
}

OutputTerm* OutputTerm::zeroSignal() {
    if (signal_.get()) signal_.get()->zeroDataBlock();
    return this;
}

OutputTerm* OutputTerm::unping() {
    for (const Destination& d : destinations_) d.device->unping(d.input);
    return this;
}

OutputTerm* OutputTerm::clearAlternates() {
    unping();
    if (signal_.get()) signal_.get()->freeAlternates();
    return this;
}

// A destination that raises stops the walk: a raise in no object's name is then the
// destination's, and the replaced values stay alive for the inputs that already took them.
template <class Ping>
void OutputTerm::pingEach(Ping ping) {
    valid_ = true;
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        const Destination d = destinations_[i];
        raisesNamed(d.device, [&] { ping(d); });
    }
    freeList_.clear();
}

OutputTerm* OutputTerm::pingDestinations(InterpThread* thread, int mode) {
    if (destinations_.empty()) {
        valid_ = true;
        freeList_.clear();
        return this;
    }
    pingEach([&](const Destination& d) {
        if (d.device->pingWithMode(d.input, signal_.get(), mode) && thread) thread->addPingedInput(d.device, d.input);
    });
    return this;
}

bool OutputTerm::pingSoleDestination(int mode) {
    // pingEach over the one destination, without the walk: the loop's every turn.
    valid_ = true;
    bool ready = false;
    const Destination d = destinations_.front();
    raisesNamed(d.device, [&] { ready = d.device->pingWithMode(d.input, signal_.get(), mode); });
    freeList_.clear();
    return ready;
}

OutputTerm* OutputTerm::propagate() {
    pingEach([&](const Destination& d) { d.device->pingWith(d.input, signal_.get()); });
    return this;
}

OutputTerm* OutputTerm::propagateIfDataPin() { return isDataPin() ? propagate() : this; }
OutputTerm* OutputTerm::propagateIfErrorPin() { return isExceptionPin() ? propagate() : this; }

OutputTerm* OutputTerm::clearInferredType() {
    inferred_.reset();
    return this;
}

OutputTerm* OutputTerm::inferredType(InferredType* type) {
    if (!inferred_) {
        inferred_.reset(type);
        return this;
    }
    InferredTypeRef given(type);
    inferred_ = InferredTypeRef(inferred_.release()->combineWith(type));
    return this;
}

void OutputTerm::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "signal") == 0) return;
    Terminal::getFrom(keyword, reader);
}

}  // namespace qel
