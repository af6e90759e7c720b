#pragma once

// What the event loop needs of the window system: dispatching the messages that wait,
// through which the window procedure queues input events, and blocking until one
// arrives. This base has no window system: it dispatches nothing and only waits, for
// the signal wake-up or a time-out. A display driver installs its own pump with
// DispDriver::eventPump.

namespace qel {

class EventPump {
public:
    EventPump() = default;
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;
    virtual ~EventPump() = default;

    // Seconds on a steady clock; timers and the pacing of serviceUser read it.
    virtual double seconds();
    // Dispatches every message that waits, without blocking.
    virtual void dispatchWaiting() {}
    // Whether a message waits, without dispatching it; true when unsure.
    virtual bool messageWaiting() { return false; }
    // Blocks until a message has arrived and been dispatched, the signal wake-up
    // descriptor (escSignalWakeFd) has turned readable, or timeoutMs has passed
    // (negative: no limit). Drains the wake-up descriptor when it woke for it.
    virtual void waitAndDispatch(int timeoutMs);
};

}  // namespace qel
