#pragma once

// Base of the loop kinds, which run the objects hanging off their output 1 as a body,
// pass after pass; the compiled engines read their range once, when the loop starts.
// Their settings are named components, which a data input of the same name feeds
// before the object runs; the settings are saved as properties, so the kinds write no
// implementation block.

#include "kinds/componentset.h"

namespace qel {

class LoopObject : public WithComponents<NPortDevice> {
    QEL_CLASS(LoopObject, NPortDevice)
public:
    bool hostsSubthread() const override { return true; }
    bool hasImplementation() const override { return false; }
    // An error pin on a loop cannot compile (347).
    bool exceptionHandlerAllowed() const override { return false; }
    // Output 1 carries the pass's index as a Real, or nothing for a kind that only
    // starts its body.
    NPortDevice* inferTypes() override;
    virtual bool carriesIndex() const { return true; }
};

}  // namespace qel
