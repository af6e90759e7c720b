#pragma once

// The pins an object offers: what a kind overrides to make, remove and name its
// numbered inputs and outputs. The base (NPortDevice) keeps the pins themselves.

#include <cstdint>

namespace qel {

class Container;
class InputTerm;
class NPortDevice;
class OutputTerm;
class StrArray;

class DevicePins {
public:
    // Pin creation and removal.
    virtual NPortDevice* addSequencePins() = 0;
    virtual InputTerm* addInputAt(std::int16_t n) = 0;
    virtual OutputTerm* addOutputAt(std::int16_t n) = 0;
    virtual OutputTerm* addExceptionHandler() = 0;
    virtual NPortDevice* deleteInput(std::int16_t n) = 0;
    virtual NPortDevice* deleteOutput(std::int16_t n) = 0;
    virtual NPortDevice* disconnectInput(std::int16_t n) = 0;
    virtual bool exceptionHandlerAllowed() const = 0;
    virtual void updateInputTerminal(InputTerm*) {}
    virtual void verifyInputTerminal(InputTerm*) {}

    // Pins offered to the editor.
    virtual StrArray* dataInputNames() const = 0;
    virtual StrArray* controlInputNames() const = 0;
    virtual StrArray* dataOutputNames() const = 0;
    virtual StrArray* outputsToAddForName(const char* text) const = 0;
    virtual bool allowsInputPinInsertion() const { return true; }
    virtual bool allowsOutputPinInsertion() const { return true; }
    virtual bool isValidName(const char*) const { return true; }
    virtual void configControlInputNamedAt(const char* name, std::int16_t n) = 0;
    virtual Container* componentNamed(const char* name) = 0;
    virtual const char* accessSelectorFor(const char* name) const = 0;

protected:
    ~DevicePins() = default;
};

}  // namespace qel
