#pragma once

// Time Stamp: outputs the current time as a Real, in seconds since the start of year 1
// (the scale of the date-time values). The time comes from the event loop's clock.

#include "model/nportdev.h"

namespace qel {

class Real;

class RTClock : public NPortDevice {
    QEL_CLASS(RTClock, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    // 308 without an output; the output holds the run's start time from here on.
    NPortDevice* preRun() override;
    void execute() override;
    NPortDevice* inferTypes() override;

    static double now();

private:
    Real* stampValue_ = nullptr;  // the output's
};

}  // namespace qel
