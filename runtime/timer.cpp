/*
 * Measures the time from start() to each reading, in microseconds. initialize() decides once which
 * clock serves the object, and start() and getElapsedUSeconds() both follow that choice, so a
 * reading needs both earlier calls.
 */
#include "runtime/timer.h"

#include <ctime>

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Timer, "{Ll}{Ll}CI",
                 QEL_METHOD("start", &Timer::start));

namespace {

std::int64_t monotonicCount() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds of the wall clock, wrapping like a 32-bit tick count.
std::uint32_t tickCount() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

}  // namespace

Object* Timer::initialize() {
    Object::initialize();
    timespec resolution;
    highResolution_ = clock_getres(CLOCK_MONOTONIC, &resolution) == 0;
    // Counts per second: monotonicCount() is in nanoseconds, so 2500000 counts * 1000000 /
    // 1000000000 gives 2500 microseconds.
    frequency_ = highResolution_ ? 1000000000 : 0;
    return this;
}

Timer* Timer::start() {
    if (highResolution_) {
        startCount_ = monotonicCount();
    } else {
        startTicks_ = tickCount();
    }
    return this;
}

double Timer::getElapsedUSeconds() const {
    // Unsigned subtraction survives a wrap of the tick count: from 4294967290 to 4 is 10 ticks, or
    // 10000 microseconds.
    if (!highResolution_) return static_cast<double>(static_cast<std::uint32_t>((tickCount() - startTicks_) * 1000u));
    // A 128-bit product: nanosecond counts times a million overflow 64 bits after hours.
    const __int128 elapsed = static_cast<__int128>(monotonicCount() - startCount_) * 1000000 / frequency_;
    return static_cast<double>(elapsed);
}

}  // namespace qel
