#pragma once

// A VXI-11 link: one TCP connection to the device's core channel. A link to a gateway's
// interface (gpib0) also carries the GPIB calls, one device_docmd each. A call the
// wake-up descriptor ends is aborted on the device's abort channel.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarq/link.h"
#include "tarq/rpcchannel.h"

namespace qel::tq {

class Vxi11Link : public Link {
public:
    static int open(const std::string& host, std::uint16_t port, const std::string& device, std::unique_ptr<Link>& link);
    ~Vxi11Link() override;

    int receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                bool& end) override;
    int write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) override;
    int clear() override;
    int lock() override;
    int unlock() override;
    int trigger() override;
    int remote() override;
    int local() override;
    int readStb(std::uint8_t& status) override;
    int sendCommand(const std::uint8_t* bytes, std::int32_t count) override;
    int atn(bool on) override;
    int ren(bool on) override;
    int passControl(std::int32_t address) override;
    int busStatus(std::int32_t request, std::int32_t& value) override;
    // A device (not a gateway's interface) calls back on an interrupt channel of ours.
    int enableServiceRequests(bool on) override;
    int serviceRequest(bool& requested) override;
    void srqWaits(std::vector<int>& descriptors, std::int32_t& period) const override;
    bool srqNeedsCallLock() const override { return interface_; }

private:
    Vxi11Link(std::string host);
    // A call on the core channel that answers the device's error code.
    int call(std::uint32_t procedure, ArgsEncoder encode, const void* arguments, const char* payload,
             std::uint32_t payloadSize);
    // The same within the device's time-out deadline (the reply may come replyGrace later).
    int call(std::uint32_t procedure, ArgsEncoder encode, const void* arguments, const char* payload,
             std::uint32_t payloadSize, const Deadline& deadline);
    int generic(std::uint32_t procedure);
    int docmd(std::int32_t command, const std::uint8_t* data, std::int32_t size, std::int32_t width,
              std::uint8_t* answer, std::uint32_t answerSize);
    int flagValue(std::int32_t command, std::int32_t value);
    int deviceError(long error) const;
    // Ends the device's call in progress after the wake-up descriptor fired.
    void abortCall();
    std::uint32_t ioTimeout() const;
    int openInterruptChannel();
    void dropInterruptConnection();

    std::string host_;
    RpcChannel core_;
    long lid_ = 0;
    bool linked_ = false;
    std::uint16_t abortPort_ = 0;
    std::uint32_t maxWrite_ = 0;
    bool interface_ = false;  // a gateway's bus interface
    // The interrupt channel: where the device connects, the connection, what came on it;
    // the library's thread reads it under its own lock, beside calls on the core channel.
    mutable std::mutex srqLock_;
    int srqListener_ = -1;
    int srqConnection_ = -1;
    std::vector<char> srqInput_;
    std::size_t srqFill_ = 0;
};

}  // namespace qel::tq
