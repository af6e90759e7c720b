#pragma once

// The object inside a context that stands for one of the context's output pins: the
// value delivered to its input 1 becomes the pin's value when the context's run ends.
// The pin's definition is the context pin's; the buffer forwards to it. The buffer also
// writes and reads the keys of the context's output block.

#include "model/nportdev.h"

struct QDC;

namespace qel {

class OutBuffer : public NPortDevice {
    QEL_CLASS(OutBuffer, NPortDevice)
public:
    static constexpr std::uint32_t nodeKind = 0x800;

    Object* initialize() override;
    OutputTerm* contextOutput() const { return contextOutput_; }
    OutBuffer* contextOutput(OutputTerm* pin);
    InputTerm* inputTerminal() const { return inputTerminal_; }

    // The context pin's definition.
    using NPortDevice::name;
    const char* name() const override;
    NPortDevice* name(const char* text) override;
    const char* typeStr() const;
    bool constraintsLocked() const;
    bool nameLocked() const;
    bool isDataPin() const;
    bool isControlPin() const;
    bool isTriggerPin() const;
    bool isExceptionPin() const;
    std::int16_t pinType() const;
    InferredType* inferredType() const;
    Container* signal() const;
    bool isValid() const;

    // The value inside when one came, else the pin's.
    Container* outSignalIfValid() const;
    QDC* probeSignal() const;
    bool canWireSequenceOutToDataIn() const override { return true; }
    NPortDevice* disconnectInput(std::int16_t n) override;
    NPortDevice* inferTypes() override;
    // 300 names the context output, not the buffer's input.
    NPortDevice* verifyInputConnections() override;

    void execute() override { pinged_ = true; }
    bool wasPinged() const { return pinged_; }
    bool contextEntry() override;

    // The keys of the context's "output" block for the pin (its number on the context
    // is written by the context).
    void saveToLevelOutput(Stream* writer, int level, OutputTerm* pin) const;
    using NPortDevice::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    // The engine writes its code: the transfer of a register to the context output.
    bool canGenOwnPCode() const override { return true; }
    std::int32_t qdcReg() const;

private:
    bool pinged_ = false;
    OutputTerm* contextOutput_ = nullptr;  // the context's, not owned
    InputTerm* inputTerminal_ = nullptr;   // input 1, kept when made
};

}  // namespace qel
