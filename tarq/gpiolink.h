#pragma once

// A GPIO card reached over TCP in the line protocol of the simulator's GPIO ports
// (tools/qelsim/gpioport.h): data out and in, the control lines, PCTL, the status lines,
// the data width, interface clear and the lock, each one request line answered by one.
// GPIO carries no END: a read ends at the count or the terminator.

#include <cstdint>
#include <string>

#include "tarq/linechannel.h"
#include "tarq/link.h"

namespace qel::tq {

class GpioLink : public Link {
public:
    // Takes the connected descriptor.
    explicit GpioLink(int fd) : channel_(fd) {}
    GpioLink(const GpioLink&) = delete;
    GpioLink& operator=(const GpioLink&) = delete;

    int receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                bool& end) override;
    void giveBack(const char* bytes, std::size_t size) override { pending_.insert(0, bytes, size); }
    bool carriesEnd() const override { return false; }
    int write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) override;
    int clear() override;
    int lock() override;
    int unlock() override;
    int gpioControl(std::int32_t request, std::int32_t value) override;
    int gpioStatus(std::int32_t request, std::int32_t& value) override;
    int gpioWidth(std::int32_t width) override;

private:
    // An answer of "OK", or the error it stands for.
    int done(const std::string& request);

    LineChannel channel_;
    std::string pending_;  // data read past a read's end, first for the next read
};

}  // namespace qel::tq
