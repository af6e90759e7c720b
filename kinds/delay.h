#pragma once

// Delay: holds the flow for its "Delay" seconds, then fires its output. It waits on
// the event loop's clock without holding the engine: the compiled engines poll it.

#include "kinds/componentset.h"

namespace qel {

class Delay : public WithComponents<NPortDevice> {
    QEL_CLASS(Delay, NPortDevice)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }
    bool isAsync() const override { return true; }
    // The output fires without a value.
    NPortDevice* inferTypes() override;

    void delayTime(double* seconds) const;
    Delay* delayTime(const double* seconds);

    // The 3.x mode: sleeps until the deadline, unless it has passed already, then fires.
    ControlCode executeWith(InterpThread* thread) override;
    bool isReady() override;
    NPortDevice* deactivate() override;

    // Sets the deadline: 5, poll again (a delay of 0 still lets other threads run).
    int executeAsyncStart() override;
    // 2 once the deadline has come, else 5.
    int executeAsyncPoll() override;

private:
    Real* delay_ = nullptr;
    double deadline_ = 0;
    bool waiting_ = false;
};

}  // namespace qel
