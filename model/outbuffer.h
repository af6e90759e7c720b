#pragma once

// The object inside a context that stands for one of the context's output pins: the
// value delivered to its input 1 becomes the pin's value when the context's run ends.
// The pin's definition is the context pin's; the buffer forwards to it.

#include "model/nportdev.h"

namespace qel {

class OutBuffer : public NPortDevice {
    QEL_CLASS(OutBuffer, NPortDevice)
public:
    static constexpr std::uint32_t nodeKind = 0x800;

    Object* initialize() override;
    OutputTerm* contextOutput() const { return contextOutput_; }
    OutBuffer* contextOutput(OutputTerm* pin);
    InputTerm* inputTerminal() const { return inputTerminal_; }
    bool canWireSequenceOutToDataIn() const override { return true; }

    void execute() override { pinged_ = true; }
    bool wasPinged() const { return pinged_; }
    bool contextEntry() override;

private:
    bool pinged_ = false;
    OutputTerm* contextOutput_ = nullptr;  // the context's, not owned
    InputTerm* inputTerminal_ = nullptr;   // input 1, kept when made
};

}  // namespace qel
