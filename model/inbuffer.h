#pragma once

// The object inside a context that stands for one of the context's input pins: its
// output 1 carries inside the value that arrived at the pin. The pin's definition
// (name, type, shape, locks) is the context pin's: the buffer forwards every question
// about it, so the pin and the buffer never disagree.

#include "model/nportdev.h"

struct QDC;

namespace qel {

class InBuffer : public NPortDevice {
    QEL_CLASS(InBuffer, NPortDevice)
public:
    static constexpr std::uint32_t nodeKind = 0x700;

    Object* initialize() override;
    Object* free() override;
    InputTerm* contextInput() const { return contextInput_; }
    InBuffer* contextInput(InputTerm* pin);

    // The context pin's definition.
    using NPortDevice::name;
    const char* name() const override;
    NPortDevice* name(const char* text) override;
    const char* typeStr() const;
    bool isLocked() const override;
    bool constraintsLocked() const;
    bool nameLocked() const;
    bool isDataPin() const;
    bool isControlPin() const;
    bool isTriggerPin() const;
    bool isExceptionPin() const;
    std::int16_t pinType() const;
    std::int16_t requiredType() const;
    InBuffer* requireType(std::int16_t evaltype);
    std::int16_t requiredShape() const;
    InBuffer* requireShape(std::int16_t shape);

    // Values across the boundary.
    Container* signal() const;
    Container* rawSignal() const;
    InBuffer* rawSignal(Container* value);
    Container* outSignalIfValid() const;
    // The output owns the value.
    InBuffer* postSignal(Container* value);
    // The value stays the caller's.
    InBuffer* postSharedSignal(Container* value);
    InBuffer* unping();
    QDC* probeSignal() const;
    // The caller owns one reference of the answer.
    InferredType* inferredType() const;
    NPortDevice* inferTypes() override;

    // The engine writes its code: the transfer of the context input to a register.
    bool canGenOwnPCode() const override { return true; }
    std::int32_t qdcReg() const;

private:
    InputTerm* contextInput_ = nullptr;  // the context's, not owned
};

}  // namespace qel
