#pragma once

// Sample & Hold: keeps a copy of the latest value on its "InData" input and hands it to
// its output when its XEQ input fires. What it holds is dropped each time its context
// is entered.

#include "model/nportdev.h"

namespace qel {

class Container;

class SampleHold : public NPortDevice {
    QEL_CLASS(SampleHold, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    bool hasImplementation() const override { return false; }
    bool wantContextEntryMessage() const override { return true; }
    bool contextEntry() override;

    // 999 without the input tagged "InData" or without the output.
    NPortDevice* preRun() override;
    // The compiled engines: a value arrived, the XEQ input fired (937 with nothing held).
    void executeDataPins() override;
    void executeXeqPin() override;
    // The 3.x mode samples as values arrive: a value on "InData", or the sequence input
    // firing, takes a copy; with its sequence input joined only values that come after
    // it fired are taken.
    bool pingWithMode(std::int16_t n, Container* value, int mode) override;
    bool isReady() override;
    // 937 with nothing held, as in the compiled engines.
    void execute() override;
    NPortDevice* inferTypes() override;

    Container* heldValue() const { return held_; }

private:
    void sample();
    void dropHeld();

    InputTerm* seqPin_ = nullptr;   // not owned
    InputTerm* dataPin_ = nullptr;  // not owned
    OutputTerm* outPin_ = nullptr;  // not owned
    Container* held_ = nullptr;
};

}  // namespace qel
