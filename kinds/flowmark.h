#pragma once

// Base of the flow-control kinds that carry no data (Start, Next, Break): no data
// pins and no implementation block in program files.

#include "model/nportdev.h"

namespace qel {

class FlowMark : public NPortDevice {
    QEL_CLASS(FlowMark, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
};

}  // namespace qel
