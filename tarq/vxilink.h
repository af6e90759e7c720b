#pragma once

// An instrument in a VXI mainframe, or the mainframe's interface itself (logical address
// 0), reached over TCP in the line protocol of the simulator's mainframes
// (tools/qelsim/vximainframe.h): the resource manager's records, A16 and A24/A32 transfers,
// word-serial messages of message-based instruments, serial poll, clear, trigger,
// interrupts and service requests, trigger lines and the interface's commands. Locks are
// this link's own: the mainframe serves one process.

#include <cstdint>
#include <memory>
#include <string>

#include "tarq/linechannel.h"
#include "tarq/link.h"

namespace qel::tq {

class VxiLink : public Link {
public:
    // Asks the mainframe at fd (taken) for the instrument first: 3 when none is there, or
    // when a SCPI driver's link is asked for (scpiDriver) and the instrument has none.
    static int open(int fd, std::int32_t logicalAddress, bool scpiDriver, std::unique_ptr<Link>& link);

    std::int32_t logicalAddress() const { return la_; }
    // The instrument's memory space: 24, 32, or 0 when it has none.
    int memorySpace() const { return space_; }

    int receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                bool& end) override;
    void giveBack(const char* bytes, std::size_t size) override { pending_.insert(0, bytes, size); }
    int write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) override;
    int clear() override;
    int lock() override;
    int unlock() override;
    int trigger() override;
    int remote() override;
    int local() override;
    int readStb(std::uint8_t& status) override;

    int enableServiceRequests(bool on) override;
    int serviceRequest(bool& requested) override;
    void srqWaits(std::vector<int>& descriptors, std::int32_t& period) const override;

    int rmInfo(std::int32_t logicalAddress, tq_rminfo& info) override;
    int busMove(bool write, int space, std::uint32_t offset, int width, bool step, std::uint32_t count,
                std::uint32_t* values) override;
    int setInterrupt(std::int32_t kind, std::int32_t value) override;
    void takeInterrupts(std::vector<std::pair<std::int32_t, std::int32_t>>& interrupts) override;
    int triggerLines(int mode, std::int32_t mask) override;
    int command(std::int32_t command, std::int32_t first, std::int32_t second) override;

private:
    VxiLink(int fd, std::int32_t logicalAddress) : channel_(fd), la_(logicalAddress) {}
    // A request about this link's instrument; "OK" is 0, "E ..." its error.
    int done(const std::string& request);
    int ask(const std::string& request, std::string& answer);
    // Sorts the events that came into requests and interrupts.
    void sortEvents();

    LineChannel channel_;
    std::int32_t la_;
    int space_ = 0;
    bool locked_ = false;
    bool requested_ = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> interrupts_;
    std::string pending_;  // answer bytes past a read's end
};

}  // namespace qel::tq
