/*
 * Reads a steady clock and waits on the signal wake-up descriptor, which is drained only when poll
 * reports it ready, not after a time-out.
 */
#include "toolkit/eventpump.h"

#include <chrono>

#include <poll.h>

#include "runtime/escapeframe.h"

namespace qel {

double EventPump::seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void EventPump::waitAndDispatch(int timeoutMs) {
    pollfd wake{escSignalWakeFd(), POLLIN, 0};
    if (poll(&wake, 1, timeoutMs) > 0) escDrainSignalWakeFd();
}

}  // namespace qel
