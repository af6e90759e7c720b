/*
 * Keeps a function that finds the event service, not the service itself, so each query asks afresh
 * and gets nil, or the wall clock, while there is none.
 */
#include "runtime/eventservice.h"

namespace qel {

namespace {
EventServiceSource eventServiceSource_ = nullptr;
}

EventService* currentEventService() { return eventServiceSource_ ? eventServiceSource_() : nullptr; }

void eventServiceSource(EventServiceSource source) { eventServiceSource_ = source; }
EventServiceSource eventServiceSource() { return eventServiceSource_; }

double eventClockSeconds() {
    EventService* events = currentEventService();
    return events ? events->clockSeconds() : clockUnixSeconds();
}

}  // namespace qel
