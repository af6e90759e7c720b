#pragma once

// Waiting without holding the processor: poll on a descriptor and on the runtime's
// wake-up descriptor, so an interrupt (Stop) ends the wait at once with its error.

namespace qel {

// What a wait the system refuses raises: the environment's links report it as a
// configuration error (801), the client library as an internal one (999); both say
// "Select failed". Only a time-out answers false, so a broken wait is never taken for one.
enum class WaitFailure : unsigned char { configurationError, internalError };

// Waits until fd is ready for `events` (POLLIN or POLLOUT) or the clock
// (clockUnixSeconds) reaches deadline; fd -1 waits for the deadline only. A signal
// noted meanwhile raises its error (913 for an interrupt). True when fd is ready.
bool pollWait(int fd, short events, double deadline, WaitFailure failure = WaitFailure::configurationError);

// The same without giving up the processor: fd is tested without waiting, again and
// again, until it is ready or the deadline has passed.
bool spinWait(int fd, short events, double deadline, WaitFailure failure = WaitFailure::configurationError);

}  // namespace qel
