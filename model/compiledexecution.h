#pragma once

// What the compiled engine asks of an object: running it from p-code (at once or
// started, polled and stopped), the iterator's values, handing values to the pins, and
// the code an object that writes its own code emits.

#include <cstdint>
#include <vector>

namespace qel {

class NPortDevice;
class PCode;

class CompiledExecution {
public:
    virtual NPortDevice* executeFromPCode() = 0;
    virtual void xferSymbolsToOutputTerm() {}
    virtual int executeAsyncStartRegisters(void* registers) = 0;
    virtual int executeAsyncStart() { return 2; }
    virtual int executeAsyncPoll() { return 2; }
    virtual void executeAsyncStop() {}
    // The object holds a function that other objects call too while it works: the code
    // starts it (taking its turn), polls it (its work) and stops it (letting go).
    virtual bool waitsItsTurn() const { return false; }
    // For an object that runs blocks of its own code: 0 when done, else the offset of the
    // next block from the asking instruction; registers is the running frame's array.
    virtual std::int32_t executeAsyncPcode(void* /*registers*/) { return 0; }
    virtual double startValue() = 0;
    virtual double stepValue() = 0;
    virtual double thruValue() = 0;
    virtual void execIteratorInit() = 0;
    virtual void executeXeqPin() = 0;
    virtual void executeDataPins() = 0;
    virtual void outputValue(std::int16_t n) = 0;
    virtual void xferValueAt(std::int16_t n) = 0;
    // Marks the byte of every output from 1 up that fires after execute.
    virtual void queryOutputPinsState(std::uint8_t* fired) const = 0;
    // The user function the code enters for this object as it enters a user object
    // (a frame of the running thread); nil when the object runs its work itself.
    virtual NPortDevice* calledFunction() const { return nullptr; }
    // Checks the call and readies that function: the function the engine enters.
    virtual NPortDevice* executeCallStart(void* registers) { return nullptr; }
    // The code buffer is the engine's: the model only hands it on.
    virtual void genPCodeInto(PCode&) {}
    // One byte register per data output, 0 where the output has no guard.
    virtual void genPCodeIntoWithGuards(PCode&, const std::vector<std::int32_t>&) {}

protected:
    ~CompiledExecution() = default;
};

}  // namespace qel
