/*
 * Spins until the steady clock has passed the deadline, so no wait ends early; the longer wait is
 * ten short ones.
 */
#include "probe/waiting.h"

#include <chrono>

namespace qel::probe {

namespace {

void busyWait(std::chrono::microseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() <= until) {
    }
}

}  // namespace

void waitSettle() { busyWait(std::chrono::microseconds(10000)); }

void waitRemote() {
    for (int k = 0; k < 10; ++k) waitSettle();
}

}  // namespace qel::probe
