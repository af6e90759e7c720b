#pragma once

// A map unit: a GPIB made of other units. It decodes the GPIB command bytes sent to it
// (talk and listen addresses, unlisten, untalk, serial poll, device clear, trigger, go to
// local) and routes data to the addressed listeners and from the addressed talker, so
// that LAN instruments act as GPIB devices. A session on "map,<address>" is one device:
// it is addressed on every read and write.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tarq/link.h"

namespace qel::tq {

struct Unit;

class MapLink : public Link {
public:
    static int open(const Unit& unit, int primary, int secondary, std::unique_ptr<Link>& link);

    int setTimeout(std::int32_t milliseconds) override;
    int receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                bool& end) override;
    bool carriesEnd() const override;
    void giveBack(const char* bytes, std::size_t size) override;
    void answered() override;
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
    int busStatus(std::int32_t request, std::int32_t& value) override;
    // The mapped devices' own service requests stand for the bus's SRQ line.
    int enableServiceRequests(bool on) override;
    int serviceRequest(bool& requested) override;
    void srqWaits(std::vector<int>& descriptors, std::int32_t& period) const override;

private:
    static constexpr int addresses = 31;
    struct Endpoint {
        std::string unit;
        std::unique_ptr<Link> link;
    };

    MapLink() = default;
    // The address reads come from: the device of a device session, else the talker.
    int source() const { return device_ >= 0 ? device_ : talker_; }
    // The link of the device at address, opened on first use; null with error set.
    Link* endpoint(int address, int& error);
    // Runs operation on every addressed listener that is mapped.
    template <class Operation>
    int onListeners(Operation operation);
    // Runs operation on the device of a device session, or on every mapped device.
    template <class Operation>
    int onDevices(Operation operation);
    int command(std::uint8_t byte);

    std::array<Endpoint, addresses> endpoints_{};
    int device_ = -1;  // a device session's address
    int talker_ = -1;
    std::uint32_t listeners_ = 0;
    bool serialPoll_ = false;
    bool unitLocked_ = false;
};

}  // namespace qel::tq
