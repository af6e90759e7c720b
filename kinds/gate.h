#pragma once

// Gate: holds the value on its data input until its sequence input fires, then hands
// it to its output.

#include "model/nportdev.h"

namespace qel {

class Container;

class Gate : public NPortDevice {
    QEL_CLASS(Gate, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    // 999 without a data input.
    NPortDevice* preRun() override;
    void execute() override;
    NPortDevice* inferTypes() override;
    // The output shares the input's value: the engines' rule that an object waits for
    // its sequence input does the holding.
    bool canGenOwnPCode() const override { return true; }
    void genPCodeInto(PCode& code) override;

private:
    Container* held_ = nullptr;  // the output's value, not owned
};

}  // namespace qel
