#pragma once

// The handlers sessions install. They run on the library's own thread, which asks the
// sessions that have an SRQ handler for new service requests (Link::serviceRequest) and
// calls the handler once per request, then waits on what the sessions name (their
// interrupt channels, a period for those that must ask) and on its own wake-up, which
// a new handler, a closed session or a release sets. While the handlers are held
// (tq_introff) requests wait and are delivered on the last release, which returns once
// they are (a second at most). Interrupts a session's link reports (a VXI mainframe's) go
// to its interrupt handler the same way.

#include <cstdint>

#include "tarq/tarq.h"

namespace qel::tq {

void holdHandlers();
void releaseHandlers();
void setSrqHandler(std::int32_t id, tq_srq_handler handler);
void setInterruptHandler(std::int32_t id, tq_intr_handler handler);
void forgetHandlers(std::int32_t id);

}  // namespace qel::tq
