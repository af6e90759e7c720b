#pragma once

// Counter: outputs how many times it has run since it was last cleared, as a Real.

#include "kinds/clearable.h"

namespace qel {

class Real;

class Counter : public Clearable {
    QEL_CLASS(Counter, Clearable)
public:
    Object* initialize() override;
    Object* free() override;
    // A sequence output may feed its data input: it then counts activations.
    bool canWireSequenceOutToDataIn() const override { return true; }

    Real* countComponent() const { return count_; }
    void clear() override;
    // 999 without an output.
    NPortDevice* preRun() override;
    void execute() override;
    NPortDevice* inferTypes() override;

protected:
    bool clearNameIgnoresCase() const override { return false; }

private:
    Real* count_ = nullptr;
};

}  // namespace qel
