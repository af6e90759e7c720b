#pragma once

// A microsecond stopwatch over the monotonic high-resolution clock.

#include <cstdint>

#include "runtime/object.h"

namespace qel {

class Timer : public Object {
    QEL_CLASS(Timer, Object)
public:
    Object* initialize() override;
    Timer* start();
    // Microseconds since start; reads the clock without allocating.
    double getElapsedUSeconds() const;

private:
    std::int64_t frequency_ = 0;
    std::int64_t startCount_ = 0;
    bool highResolution_ = false;
    std::uint32_t startTicks_ = 0;
};

}  // namespace qel
