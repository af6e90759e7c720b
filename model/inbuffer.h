#pragma once

// The object inside a context that stands for one of the context's input pins: its
// output 1 carries inside the value that arrived at the pin. The pin's definition
// (name, type, shape, locks) is the context pin's; the buffer forwards to it.

#include "model/nportdev.h"

namespace qel {

class InBuffer : public NPortDevice {
    QEL_CLASS(InBuffer, NPortDevice)
public:
    static constexpr std::uint32_t nodeKind = 0x700;

    Object* initialize() override;
    InputTerm* contextInput() const { return contextInput_; }
    InBuffer* contextInput(InputTerm* pin);

private:
    InputTerm* contextInput_ = nullptr;  // the context's, not owned
};

}  // namespace qel
