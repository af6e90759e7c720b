#pragma once

// Do: carries no data; its output fires when it runs, so that what hangs off it runs
// after it.

#include "model/nportdev.h"

namespace qel {

class Do : public NPortDevice {
    QEL_CLASS(Do, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    NPortDevice* inferTypes() override;
};

}  // namespace qel
