#include "runtime/eventservice.h"

namespace qel {

namespace {
EventService* (*eventServiceSource_)() = nullptr;
}

EventService* currentEventService() { return eventServiceSource_ ? eventServiceSource_() : nullptr; }

void eventServiceSource(EventService* (*source)()) { eventServiceSource_ = source; }

double eventClockSeconds() {
    EventService* events = currentEventService();
    return events ? events->clockSeconds() : clockUnixSeconds();
}

}  // namespace qel
