#pragma once

// An instrument's status: the error queue, the standard event register and its enable
// mask, the service request enable mask and the status byte they sum up into. A rising
// service request is latched for the next serial poll and announced.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace qel::qelsim {

enum class InstrumentError {
#define X(name, code, text) name,
#include "tools/qelsim/errorcodes.def"
#undef X
};

class Status {
public:
    // Status byte bits.
    static constexpr std::uint8_t userBit = 0x01, errorQueueBit = 0x04, messageBit = 0x10, eventBit = 0x20,
                                  serviceBit = 0x40;
    // Standard event bits.
    static constexpr std::uint8_t operationComplete = 0x01, queryError = 0x04, executionError = 0x10,
                                  commandError = 0x20;

    void push(InstrumentError error);
    // "code,\"text\"" of the oldest error, or 0,"No error".
    std::string popError();
    void event(std::uint8_t bits);
    // Reads and clears the event register.
    std::uint8_t takeEvents();
    void messageAvailable(bool on);
    void setEventEnable(std::uint8_t mask);
    std::uint8_t eventEnable() const { return eventEnable_; }
    void setServiceEnable(std::uint8_t mask);
    std::uint8_t serviceEnable() const { return serviceEnable_; }
    // A request of the instrument's own: bit 0, and service whatever the masks say.
    void requestService();
    // Errors, events and the latched request go; the message bit stays.
    void clear();

    // The status byte with bit 6 the summary (as *STB? answers).
    std::uint8_t byte() const;
    // The status byte with bit 6 the latched request, which it clears (a serial poll).
    std::uint8_t poll();
    bool requesting() const { return requested_; }

    std::function<void()> onServiceRequest;

private:
    std::uint8_t summary() const;
    // Answers whether the summary rose, which requests service.
    bool update();
    void raise();

    std::deque<InstrumentError> errors_;
    bool overflowed_ = false;
    std::uint8_t events_ = 0, eventEnable_ = 0, serviceEnable_ = 0;
    bool message_ = false, user_ = false, requested_ = false, summaryWas_ = false;
};

}  // namespace qel::qelsim
