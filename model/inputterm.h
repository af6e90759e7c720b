#pragma once

// One input pin: the output that feeds it, the value that arrived (as it arrived and
// as the owner reads it, converted to the required type), whether that value counts,
// the trigger mode, and the two optional behaviours of control inputs (the owner
// performs a selector) and buffered inputs (each value is copied into a component of
// the owner).

#include <cstdint>

#include "model/heldvalue.h"
#include "model/terminal.h"
#include "runtime/selector.h"

namespace qel {

class InferredType;

enum TriggerMode : std::int16_t { TRIGGER_SYNC = 1, TRIGGER_ASYNC = 2, TRIGGER_OPTIONAL = 3 };

class InputTerm : public Terminal {
    QEL_CLASS(InputTerm, Terminal)
public:
    Object* initialize() override;
    Object* free() override;

    bool isInputTerm() const override { return true; }
    const char* typeStr() const;
    InputTerm* required(bool flag);
    std::int16_t triggerMode() const { return mode_; }
    InputTerm* triggerMode(std::int16_t mode);

    // The selector the owner performs when a value reaches a control input (0: none).
    SelectorId message() const { return message_; }
    InputTerm* message(SelectorId sel);

    NPortDevice* sourceDevice() const { return source_; }
    std::int16_t sourcePin() const { return sourcePin_; }
    bool hasConnection() const { return source_ != nullptr; }
    bool isBound() const;

    // The value the owner reads, the value as it arrived.
    Container* signal() const { return signal_.get(); }
    bool signalOwned() const { return signal_.owned(); }
    Container* inSignalIfValid() const { return pinged_ ? signal_.get() : nullptr; }
    Container* rawSignal() const { return raw_; }
    // Holds a value that stays the caller's.
    InputTerm* signal(Container* value);
    InputTerm* rawSignal(Container* value);
    // The compiled engine's delivery: the pin owns the value from now on.
    InputTerm* newOwnedSignal(Container* value);
    // The interpretive delivery with the shape and type checks; true for a new value.
    bool verify(Container* value);
    // The delivery of the value this pin already holds as it came, unconverted and
    // unbuffered: verify would only mark it pinged.
    bool takesAgain(const Container* value) {
        if (!value || value != raw_ || signal_.get() != value || signal_.owned() || buffered_) return false;
        pinged_ = true;
        return true;
    }

    InputTerm* compAccessSelector(const char* selectorName);
    bool isBuffered() const { return buffered_; }
    InputTerm* isBuffered(bool flag);

    // The input side of a line; the owner tells the output (an input has one source).
    InputTerm* connectTo(NPortDevice* source, std::int16_t outputNumber);
    InputTerm* disconnect();
    // The source object now lives at another address (it changed kind).
    InputTerm* sourceMoved(const NPortDevice* from, NPortDevice* to);
    void changePinNumberForTo(NPortDevice* source, std::int16_t oldNumber, std::int16_t newNumber);
    void changePinNumberFromTo(std::int16_t oldNumber, std::int16_t newNumber) override;

    bool wasPinged() const { return pinged_; }
    InputTerm* invalidate() {
        pinged_ = false;
        return this;
    }
    InputTerm* revalidateInputForThreeOh();
    bool oldDataValid() const;
    bool isValid() const {
        switch (mode_) {
            case TRIGGER_SYNC:
                return source_ && (pinged_ || cyclic_);
            case TRIGGER_ASYNC:
                return source_ != nullptr;
            case TRIGGER_OPTIONAL:
                return !source_ || pinged_ || cyclic_;
            default:
                return false;
        }
    }
    // Forgets that a value came; a cyclic input also drops it (and answers nil).
    InputTerm* reset();

    InputTerm* initCycleCheck();
    bool cycleCheck() const { return cycleCheck_; }
    InputTerm* cycleCheck(bool flag);
    bool isCyclic() const { return cyclic_; }
    InputTerm* isCyclic(bool flag);
    bool inferPinged() const { return inferPinged_; }
    InputTerm* inferPinged(bool flag);
    // The type inferred for the source's output under this pin's constraints; the
    // caller owns one reference of the answer.
    InferredType* inferredType() const;

    void saveToLevel(Stream* writer, int level) override;
    using Terminal::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    Container* probedValue() override { return signal_.get(); }
    void adoptErrorValue(Container* value) override { signal_.own(value); }

private:
    // verify's work; a raise in no object's name is the host's.
    bool take(Container* value);
    // Raises in the owner's name, so that reports point at the object.
    const Object* reporter() const;
    void checkShape(Container* value);
    void convertToRequiredType(Container* value);
    void copyIntoComponent();

    Container* raw_ = nullptr;
    HeldValue signal_;
    NPortDevice* source_ = nullptr;
    std::int16_t sourcePin_ = 0;
    std::int16_t mode_ = TRIGGER_SYNC;
    bool pinged_ = false;
    bool cyclic_ = false;
    bool cycleCheck_ = false;
    bool buffered_ = false;
    bool inferPinged_ = false;
    SelectorId message_ = 0;
    SelectorId accessSelector_ = 0;
};

}  // namespace qel
