#pragma once

// Timer: measures the time from the activation of its input "Time1" to that of "Time2"
// and puts the difference in seconds, a Real, on its output; the display shows the same
// value object. It measures on the clock timed objects wait on (the event loop's), so a
// Delay between the two inputs shows as its interval.

#include <cstdint>

#include "kinds/dispdevice.h"

namespace qel {

class Real;

class StopWatch : public DispDevice {
    QEL_CLASS(StopWatch, DispDevice)
public:
    Object* initialize() override;
    Object* free() override;
    bool hasImplementation() const override { return false; }
    bool canWireSequenceOutToDataIn() const override { return true; }

    // The last difference (nil before the first); shared with the output.
    Real* timerComponent() const { return timerComponent_; }
    double elapsedMicroseconds() const { return elapsedMicroseconds_; }
    bool isCleared() const { return isCleared_; }

    NPortDevice* inferTypes() override;
    NPortDevice* preRun() override;
    void clear() override;

    // The compiled engines: Time1 starts the stopwatch, Time2 reads it (941 before Time1).
    void executeDataPins() override;
    void executeXeqPin() override;
    // The 3.x engine: Time2 is refused while Time1 holds no value.
    bool pingWithMode(std::int16_t n, Container* value, int mode) override;
    bool isReady() override;
    void execute() override;

private:
    void startTiming();
    void readTiming();
    // Gives the output the result object the first time, then stores the interval in it;
    // label names the output a missing one is reported by, nil for the first output.
    void showInterval(OutputTerm* out, const char* label);

    Real* timerComponent_ = nullptr;
    double startSeconds_ = 0;
    double elapsedMicroseconds_ = 0;
    bool isCleared_ = false;
    bool readyToFire_ = false;
    bool timerStarted_ = false;
};

}  // namespace qel
