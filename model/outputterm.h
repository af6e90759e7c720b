#pragma once

// One output pin: the inputs it feeds, in the order they were connected, the value the
// object last produced on it with its valid flag, the values it replaced that inputs
// downstream may still be reading (kept until the next propagation), and the type that
// inference found for it.

#include <cstdint>
#include <vector>

#include "model/heldvalue.h"
#include "model/inferredtype.h"
#include "model/terminal.h"

namespace qel {

class Collection;
class InterpThread;

class OutputTerm : public Terminal {
    QEL_CLASS(OutputTerm, Terminal)
public:
    Object* initialize() override;
    Object* free() override;

    bool isInputTerm() const override { return false; }
    using Terminal::name;
    // The pin's own name, else its value's.
    const char* name() const override;
    const char* typeStr() const;

    bool isValid() const { return valid_; }
    OutputTerm* invalidate();
    OutputTerm* revalidate();
    Container* outSignalIfValid() const { return valid_ ? signal_.get() : nullptr; }
    Container* signal() const { return signal_.get(); }
    // True while the value belongs to someone else.
    bool isShared() const { return !signal_.owned(); }

    // A value nobody downstream holds yet: an owned old one is freed.
    OutputTerm* signal(Container* value);
    // An owned old value is kept until the next propagation; the pin owns the new one.
    OutputTerm* replaceSignal(Container* value);
    // The new value stays someone else's; an owned old one is kept as above.
    OutputTerm* sharedSignal(Container* value);
    OutputTerm* freeFreeList();
    int freeListSize() const { return static_cast<int>(freeList_.size()); }

    OutputTerm* connectTo(NPortDevice* device, std::int16_t input);
    OutputTerm* disconnectFrom(NPortDevice* device, std::int16_t input);
    // A destination object now lives at another address; the order of lines is kept.
    OutputTerm* destinationMoved(const NPortDevice* from, NPortDevice* to);
    void changePinNumberForTo(NPortDevice* device, std::int16_t oldNumber, std::int16_t newNumber);
    void changePinNumberFromTo(std::int16_t oldNumber, std::int16_t newNumber) override;
    int numConnections() const { return static_cast<int>(destinations_.size()); }
    int destinationCapacity() const { return static_cast<int>(destinations_.capacity()); }
    bool hasSuccessors() const { return !destinations_.empty(); }
    NPortDevice* destDeviceAt(int index) const { return destinations_[index].device; }
    std::int16_t destPinAt(int index) const { return destinations_[index].input; }

    void addSuccessorsTo(Collection* list) const;
    void propagateTypesAndAddToList(Collection* list) const;
    bool chaseFeedback(NPortDevice* target) const;
    // Adds (duplicates kept) each object a feedback chase would go on to.
    void addFeedbackSuccessorsTo(Collection* list) const;
    bool chaseFeedbackPin(NPortDevice* target, std::int16_t input) const;
    bool isConnectedToVia(NPortDevice* target, NPortDevice* const* list, int count) const;

    OutputTerm* zeroSignal();
    OutputTerm* unping();
    OutputTerm* clearAlternates();

    // Interpretive propagation: pings every destination in connection order and hands
    // those that became ready to the thread. A pin feeding nothing with nothing kept (a
    // loop body's sequence output, every turn) only becomes valid, inline.
    OutputTerm* propagateMode(InterpThread* thread, int mode) {
        if (destinations_.empty() && freeList_.empty()) {
            valid_ = true;
            return this;
        }
        return pingDestinations(thread, mode);
    }
    // The ping of an output with one destination, which the caller queues when ready.
    bool pingSoleDestination(int mode);
    OutputTerm* propagate();
    OutputTerm* propagateIfDataPin();
    OutputTerm* propagateIfErrorPin();

    OutputTerm* clearInferredType();
    // Takes over the reference given, joining it with a type already held.
    OutputTerm* inferredType(InferredType* type);
    InferredType* inferredType() const { return inferred_.get(); }

    using Terminal::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    Container* probedValue() override { return outSignalIfValid(); }
    void adoptErrorValue(Container* value) override { signal(value); }

private:
    struct Destination {
        NPortDevice* device;
        std::int16_t input;
    };

    void keepForLater();
    OutputTerm* pingDestinations(InterpThread* thread, int mode);
    template <class Ping>
    void pingEach(Ping ping);

    std::vector<Destination> destinations_;
    HeldValue signal_;
    bool valid_ = false;
    std::vector<Owned<Container>> freeList_;
    InferredTypeRef inferred_;
};

}  // namespace qel
