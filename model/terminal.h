#pragma once

// A pin of an object: what input and output pins share. Its name and tag, its kind,
// the type and shape that values on it must have, whether it may stay unconnected,
// the locks on its definition, its host and the register the compiler gives it; and
// these settings as keys of the pin block of a program file.

#include <cstdint>
#include <string>

#include "runtime/depobject.h"

struct QDC;

namespace qel {

class Container;
class NPortDevice;

enum PinType : std::int16_t { PIN_DATA = 0, PIN_CONTROL = 1, PIN_TRIGGER = 2, PIN_EXCEPTION = 3 };

class Terminal : public DepObject {
    QEL_CLASS(Terminal, DepObject)
public:
    const char* tag() const { return hasTag_ ? tag_.c_str() : nullptr; }
    Terminal* tag(const char* text);
    // The name set, else the name any object has.
    const char* name() const override;
    // Refused (999) while the name is locked.
    Terminal* name(const char* text);

    virtual bool isInputTerm() const;
    bool isOptional() const { return optional_; }
    Terminal* optional(bool flag);
    bool isLocked() const { return constraintsLocked_; }
    bool nameLocked() const { return nameLocked_; }
    bool constraintsLocked() const { return constraintsLocked_; }
    Terminal* lockName(bool flag);
    Terminal* lockConstraints(bool flag);
    Terminal* lock();
    Terminal* unlock();

    std::int16_t pinType() const { return pinType_; }
    // These three are refused (999) while the constraints are locked.
    Terminal* pinType(std::int16_t type);
    bool isDataPin() const { return pinType_ == PIN_DATA; }
    bool isControlPin() const { return pinType_ == PIN_CONTROL; }
    bool isTriggerPin() const { return pinType_ == PIN_TRIGGER; }
    bool isExceptionPin() const { return pinType_ == PIN_EXCEPTION; }

    std::int16_t requiredType() const { return requiredType_; }
    std::int16_t requiredShape() const { return requiredShape_; }
    // A pin never requires Enum: it takes text.
    Terminal* requireType(std::int16_t evaltype);
    Terminal* requireShape(std::int16_t shape);

    NPortDevice* hostDevice() const { return host_; }
    Terminal* hostDevice(NPortDevice* host);
    std::int32_t qdcReg() const { return qdcReg_; }
    Terminal* qdcReg(std::int32_t reg);

    // The container a line probe shows: the compiled program's register in the
    // compiled modes, else the pin's value.
    QDC* probeSignal();

    // The pin was renumbered by its host from old to new.
    virtual void changePinNumberFromTo(std::int16_t oldNumber, std::int16_t newNumber);

    void saveToLevel(Stream* writer, int level) override;
    using DepObject::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    bool hasName() const { return hasName_; }
    // The value that the interpretive probe shows.
    virtual Container* probedValue();
    // The error number's value that an exception pin read from a file is given.
    virtual void adoptErrorValue(Container* value);

private:
    Terminal* checkConstraintsUnlocked();
    void readRequires(Stream* reader);
    void readLock(Stream* reader);
    void readOptional(Stream* reader);

    // What the compiler reads of every pin (its kind, register and name) comes first, so
    // a pin of a large program is mostly one cache line.
    bool hasTag_ = false;
    bool hasName_ = false;
    std::int16_t pinType_ = PIN_DATA;
    std::int16_t requiredType_ = 0;
    std::int16_t requiredShape_ = 5;
    bool optional_ = false;
    bool nameLocked_ = false;
    bool constraintsLocked_ = false;
    std::int32_t qdcReg_ = 0;
    NPortDevice* host_ = nullptr;
    std::string name_;
    std::string tag_;
};

}  // namespace qel
