#pragma once

// Concatenator: joins the values on all its data inputs, in input order, into one
// one-dimensional array of the highest type among them.

#include "model/nportdev.h"

namespace qel {

class VecConcat : public NPortDevice {
    QEL_CLASS(VecConcat, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    StrArray* dataInputNames() const override;
    // 999 without an output; inputs without a value are left out, and with none at all
    // the output has no value.
    void execute() override;
};

}  // namespace qel
