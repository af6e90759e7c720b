#pragma once

// Beep: sounds a tone of its frequency, duration and volume each time it runs, through
// the display driver (the tone sounder the toolkit installs). Beeps never overlap: each waits until the previous one, of any
// Beep object, has had its duration. With no driver to sound it the object still waits
// and keeps time, and the run goes on.

#include <cstdint>

#include "kinds/componentset.h"

namespace qel {

class LongInt;

class Beep : public WithComponents<NPortDevice> {
    QEL_CLASS(Beep, NPortDevice)
public:
    // What the last run asked of the driver, after clamping.
    struct Sound {
        int volume = 0;
        int frequency = 0;
        int milliseconds = 0;
        // False when one of the three was not positive, or no driver was there.
        bool sounded = false;
    };

    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }
    Object* awake() override;

    void frequency(double* hertz) const;
    Beep* frequency(const double* hertz);
    void duration(double* seconds) const;
    Beep* duration(const double* seconds);
    std::int32_t volume() const;
    Beep* volume(std::int32_t level);
    const Sound& lastSound() const { return lastSound_; }
    // The clock time until which the last beep lasts; every pre-run sets it back to 0.
    static double busyUntil();

    NPortDevice* preRun() override;
    void execute() override;

private:
    Real* frequency_ = nullptr;
    Real* duration_ = nullptr;
    LongInt* volume_ = nullptr;
    Sound lastSound_;
};

}  // namespace qel
