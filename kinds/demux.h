#pragma once

// DeMultiplexer: hands its "Data" input to the one output "Addr k" that the number on
// its "Addr" input chooses; only that output fires. The outputs are named "Addr 0",
// "Addr 1", ... in order and stay so when one is added or deleted.

#include "model/nportdev.h"

namespace qel {

class DeMux : public NPortDevice {
    QEL_CLASS(DeMux, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    // Only the last output is optional.
    Object* awake() override;

    StrArray* dataOutputNames() const override;
    bool allowsOutputPinInsertion() const override { return false; }
    OutputTerm* addOutputAt(std::int16_t n) override;
    // The outputs after n move down one name and keep their lines.
    NPortDevice* deleteOutput(std::int16_t n) override;

    // 999 without a data output.
    NPortDevice* preRun() override;
    // 310 for an address with no output; the previous choice's value is dropped first.
    void execute() override;
    bool hasConditionalOutputs() const override { return numOutputs() > 1; }
    void queryOutputPinsState(std::uint8_t* fired) const override;
    NPortDevice* propagate(InterpThread* thread) override;
    NPortDevice* inferTypes() override;

    std::int16_t address() const { return address_; }

private:
    void markOptionalLast();

    std::int16_t address_ = -1;
    std::int16_t numAddrOutputs_ = 0;
    InputTerm* dataPin_ = nullptr;  // not owned
    InputTerm* addrPin_ = nullptr;  // not owned
};

}  // namespace qel
