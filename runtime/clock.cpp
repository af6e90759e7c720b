/*
 * Reads the real-time clock, cutting nanoseconds to whole milliseconds before converting to
 * seconds; the shifted time scale and the wait loop build on that reading.
 */
#include "runtime/clock.h"

#include <ctime>

namespace qel {

double clockUnixSeconds() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec / 1000000) / 1000.0;
}

double clockEpochSeconds() { return clockUnixSeconds() + clockEpochOffset; }

void clockBusyWait(double seconds) {
    const double start = clockUnixSeconds();
    while (clockUnixSeconds() - start < seconds) {
    }
}

}  // namespace qel
