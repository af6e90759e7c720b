/*
 * Keeps an instrument's errors, events and flags and derives the status byte from them. Changes to
 * what feeds the summary go through update, which compares the enabled summary with its last
 * state; a rise latches a request and calls onServiceRequest.
 */
#include "tools/qelsim/status.h"

namespace qel::qelsim {
namespace {

constexpr std::size_t queueLength = 16;

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText errorTexts[] = {
#define X(name, code, text) {code, text},
#include "tools/qelsim/errorcodes.def"
#undef X
};

}  // namespace

void Status::push(InstrumentError error) {
    const int code = errorTexts[static_cast<int>(error)].code;
    // Codes fall into classes by range: -410 is a query error, -222 an execution error, -113 a
    // command error. The event is set before the length check, so a lost error still shows there.
    event(code <= -400 ? queryError : code <= -200 ? executionError : commandError);
    if (errors_.size() >= queueLength) {
        overflowed_ = true;
        return;
    }
    errors_.push_back(error);
    update();
}

std::string Status::popError() {
    if (errors_.empty() && !overflowed_) return "0,\"No error\"";
    // The overflow stands last, in place of the errors that were lost.
    const InstrumentError error = errors_.empty() ? InstrumentError::QueueOverflow : errors_.front();
    // With 16 errors queued and two lost, 16 calls give the errors, the next the overflow, once,
    // and then "No error".
    if (errors_.empty())
        overflowed_ = false;
    else
        errors_.pop_front();
    update();
    const ErrorText& entry = errorTexts[static_cast<int>(error)];
    return std::to_string(entry.code) + ",\"" + entry.text + "\"";
}

void Status::event(std::uint8_t bits) {
    events_ |= bits;
    update();
}

std::uint8_t Status::takeEvents() {
    const std::uint8_t events = events_;
    events_ = 0;
    update();
    return events;
}

void Status::messageAvailable(bool on) {
    message_ = on;
    update();
}

void Status::setEventEnable(std::uint8_t mask) {
    eventEnable_ = mask;
    update();
}

void Status::setServiceEnable(std::uint8_t mask) {
    // Bit 6 is the result of the summary, so it can't enable itself.
    serviceEnable_ = mask & ~serviceBit;
    update();
}

void Status::requestService() {
    user_ = true;
    // Unless the enable mask made the summary rise just now, the request is the user's own.
    if (!update()) raise();
}

void Status::clear() {
    errors_.clear();
    overflowed_ = false;
    events_ = 0;
    user_ = false;
    requested_ = false;
    // The enable masks survive. A message bit that is still enabled keeps the summary up, so no
    // new request rises.
    update();
}

std::uint8_t Status::summary() const {
    std::uint8_t bits = message_ ? messageBit : 0;
    if (user_) bits |= userBit;
    if (!errors_.empty() || overflowed_) bits |= errorQueueBit;
    if (events_ & eventEnable_) bits |= eventBit;
    return bits;
}

std::uint8_t Status::byte() const {
    const std::uint8_t bits = summary();
    return bits | ((bits & serviceEnable_) || user_ ? serviceBit : 0);
}

std::uint8_t Status::poll() {
    const std::uint8_t bits = summary() | (requested_ ? serviceBit : 0);
    // Only the latch goes; the causes stay, so the summary must fall and rise again, or
    // requestService be called, for another request.
    requested_ = false;
    return bits;
}

bool Status::update() {
    const bool summary = (this->summary() & serviceEnable_) != 0;
    const bool rising = summary && !summaryWas_;
    // Stored before raise, so a handler that leads back here doesn't see the same rise twice.
    summaryWas_ = summary;
    if (rising) raise();
    return rising;
}

void Status::raise() {
    requested_ = true;
    if (onServiceRequest) onServiceRequest();
}

}  // namespace qel::qelsim
