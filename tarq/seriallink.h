#pragma once

// A serial port or pseudo-terminal in raw mode. Locks are advisory locks on the port,
// so sessions of other processes (and other sessions of this one) respect them.

#include <memory>
#include <string>

#include "tarq/streamlink.h"

namespace qel::tq {

class SerialLink : public StreamLink {
public:
    // Opens path in raw mode, 9600 baud, 8 bits, no parity, one stop bit; answers 0 or an
    // error number.
    static int open(const std::string& path, std::unique_ptr<Link>& link);

    int lock() override;
    int unlock() override;
    int flush(std::int32_t mask) override;
    int serialControl(std::int32_t request, std::int32_t value) override;
    int serialStatus(std::int32_t request, std::int32_t& value) override;
    int lineControl(std::int32_t line, bool on) override;
    int lineStatus(std::int32_t line, std::int32_t& value) override;
    int sendBreak() override;

private:
    using StreamLink::StreamLink;
    int setAttributes(std::int32_t request, std::int32_t value);
    int rawMode();

    bool locked_ = false;
};

}  // namespace qel::tq
