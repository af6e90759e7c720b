/*
 * Holds what the back ends share: the read loop, the terminator and time-out settings, and default
 * answers for operations a back end lacks. read calls the back end's receive until a reason to
 * stop appears, passing the bytes through scan_, which tracks the data blocks in a message and
 * finds its end. Bytes beyond that end go to giveBack. State in scan_ outlives a single read, so a
 * message may be fetched in several pieces.
 */
#include "tarq/link.h"

#include <algorithm>

#include "tarq/tarq.h"
#include "tarq/waiting.h"

namespace qel::tq {

int Link::setTimeout(std::int32_t milliseconds) {
    if (milliseconds < 0) return TQ_EPARAM;
    timeout_ = milliseconds;
    return 0;
}

int Link::read(char* buffer, std::int32_t count, std::int32_t& reason, std::int32_t& actual) {
    reason = 0;
    actual = 0;
    if (count < 0) return TQ_EPARAM;
    if (count == 0) {
        reason = TQ_REASON_COUNT;
        return 0;
    }
    // One deadline covers all the receives below, so a slow trickle of bytes does not extend the
    // time-out.
    const Deadline deadline = Deadline::after(timeout());
    const bool toEnd = carriesEnd();
    for (;;) {
        std::int32_t want = count - actual;
        int term = term_;
        // Inside a block of known length a byte equal to the terminator is plain data, so matching
        // is off and the request stops at the block's end: with 100 bytes wanted and 20 left, 20
        // are asked for.
        if (const std::uint32_t left = scan_.dataLeft()) {
            want = static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(want), left));
            term = -1;
        } else if (scan_.indefinite()) {
            // No length is known here, so only the terminator is switched off and the full count
            // is asked for.
            term = -1;
        }
        std::int32_t got = 0;
        bool end = false;
        const int error = receive(buffer + actual, want, term, deadline, got, end);
        bool ended = false;
        const std::size_t taken = scan_.take(buffer + actual, static_cast<std::size_t>(got), term_, toEnd, ended);
        if (taken < static_cast<std::size_t>(got)) {
            giveBack(buffer + actual + taken, static_cast<std::size_t>(got) - taken);
            got = static_cast<std::int32_t>(taken);
        }
        // Added before the error is returned, so the caller also learns of bytes that came ahead
        // of a failure.
        actual += got;
        if (error) return error;
        if (ended) reason |= TQ_REASON_TERM;
        if (end) {
            reason |= TQ_REASON_END;
            scan_.reset();
        }
        if (ended || end) answered();
        // Reasons add up: a terminator in the last byte of the buffer reports both TERM and COUNT.
        if (actual == count) reason |= TQ_REASON_COUNT;
        if (reason) return 0;
        if (got == 0) {
            // A peer that answers nothing, for ever, must not keep the read going.
            if (timeout() == 0) return TQ_EIO;
            if (deadline.passed()) return TQ_ETIMEOUT;
        }
    }
}

int Link::setTerm(std::int32_t term) {
    // -1 means no terminator; other values must fit in one byte.
    if (term < -1 || term > 255) return TQ_EPARAM;
    term_ = term;
    return 0;
}

// A back end that ends its receives at the terminator has nothing to give back; bytes a
// device sent past it anyway belong to no message.
void Link::giveBack(const char*, std::size_t) {}

// Reports success because the default serviceRequest polls the line and needs nothing switched on.
int Link::enableServiceRequests(bool) { return 0; }

void Link::srqWaits(std::vector<int>&, std::int32_t& period) const {
    // With no descriptor to wait on, the watcher in handlers.cpp asks again every 5 ms.
    constexpr std::int32_t linePeriod = 5;
    period = linePeriod;
}

int Link::serviceRequest(bool& requested) {
    constexpr std::int32_t requestSrq = 2;
    std::int32_t value = 0;
    const int error = busStatus(requestSrq, value);
    // Only a rising line counts: readings 0, 1, 1, 0, 1 request service at the second and fifth. A
    // failed query clears srqLine_, so a line found set afterwards counts as new.
    requested = error == 0 && value != 0 && !srqLine_;
    srqLine_ = error == 0 && value != 0;
    return error;
}

// A back end overrides just the operations it can carry out; the rest report TQ_ENOTSUPPORTED to
// the caller.
int Link::clear() { return TQ_ENOTSUPPORTED; }
int Link::lock() { return TQ_ENOTSUPPORTED; }
int Link::unlock() { return TQ_ENOTSUPPORTED; }
int Link::flush(std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::trigger() { return TQ_ENOTSUPPORTED; }
int Link::remote() { return TQ_ENOTSUPPORTED; }
int Link::local() { return TQ_ENOTSUPPORTED; }
int Link::readStb(std::uint8_t&) { return TQ_ENOTSUPPORTED; }
int Link::sendCommand(const std::uint8_t*, std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::atn(bool) { return TQ_ENOTSUPPORTED; }
int Link::ren(bool) { return TQ_ENOTSUPPORTED; }
int Link::passControl(std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::busStatus(std::int32_t, std::int32_t&) { return TQ_ENOTSUPPORTED; }
int Link::serialControl(std::int32_t, std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::serialStatus(std::int32_t, std::int32_t&) { return TQ_ENOTSUPPORTED; }
int Link::lineControl(std::int32_t, bool) { return TQ_ENOTSUPPORTED; }
int Link::lineStatus(std::int32_t, std::int32_t&) { return TQ_ENOTSUPPORTED; }
int Link::sendBreak() { return TQ_ENOTSUPPORTED; }
int Link::gpioControl(std::int32_t, std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::gpioStatus(std::int32_t, std::int32_t&) { return TQ_ENOTSUPPORTED; }
int Link::gpioWidth(std::int32_t) { return TQ_ENOTSUPPORTED; }

int Link::rmInfo(std::int32_t, tq_rminfo&) { return TQ_ENOTSUPPORTED; }
int Link::busMove(bool, int, std::uint32_t, int, bool, std::uint32_t, std::uint32_t*) { return TQ_ENOTSUPPORTED; }
int Link::setInterrupt(std::int32_t, std::int32_t) { return TQ_ENOTSUPPORTED; }
// Leaves the list empty instead of failing, since the watcher calls this on sessions of every
// kind.
void Link::takeInterrupts(std::vector<std::pair<std::int32_t, std::int32_t>>&) {}
int Link::triggerLines(int, std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::command(std::int32_t, std::int32_t, std::int32_t) { return TQ_ENOTSUPPORTED; }

}  // namespace qel::tq
