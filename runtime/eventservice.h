#pragma once

// What long computations below the toolkit (the engines) need of the event loop: the
// heartbeat they poll and the calls that let events through. The drawing driver
// implements it; the toolkit's start-up says where the driver drawing now is.

#include <atomic>
#include <cstdint>

#include "runtime/clock.h"

namespace qel {

class EventService {
public:
    // A counter the driver's timer advances every 100 ms; read, never waited on.
    virtual const std::atomic<std::uint32_t>* getHeartBeatCount() = 0;
    virtual void serviceUserNoTimeCheck() = 0;
    // Sleeps in the event loop until an event is handled.
    virtual void serviceUserWait() = 0;
    // Sleeps in the event loop until an event is handled or the seconds have passed: an
    // engine whose threads only wait for time or hardware sleeps here between looks. A
    // loop that cannot sleep only services.
    virtual void serviceUserWaitFor(double /*seconds*/) { serviceUserNoTimeCheck(); }
    // The wall clock that timed objects wait on, in seconds since 1970; a test's loop
    // answers a clock of its own, so that nothing sleeps.
    virtual double clockSeconds() { return clockUnixSeconds(); }

protected:
    ~EventService() = default;
};

// Nil until the toolkit is installed, and while no driver is there.
EventService* currentEventService();
using EventServiceSource = EventService* (*)();
void eventServiceSource(EventServiceSource source);
EventServiceSource eventServiceSource();
// The event loop's clock, the wall clock while there is none.
double eventClockSeconds();

}  // namespace qel
