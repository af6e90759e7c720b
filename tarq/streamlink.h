#pragma once

// A link over a byte stream (a serial port or a TCP socket): bytes go straight from the
// descriptor into the caller's buffer; what arrived beyond a message's end is given back
// and stays for the next read. Streams carry no END. Once the peer is gone every
// later call answers TQ_ECONNLOST, even a write the system would still take.
// A stream has no channel for service requests: while an SRQ handler is installed the
// library asks the status byte ("*STB?") every few milliseconds, whenever no answer
// to a query of the caller's is outstanding, and a rising bit 6 is a request.

#include <cstdint>
#include <vector>

#include "tarq/link.h"

namespace qel::tq {

class StreamLink : public Link {
public:
    // Takes the non-blocking descriptor fd.
    explicit StreamLink(int fd);
    ~StreamLink() override;
    StreamLink(const StreamLink&) = delete;
    StreamLink& operator=(const StreamLink&) = delete;

    int receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                bool& end) override;
    bool carriesEnd() const override { return false; }
    void giveBack(const char* bytes, std::size_t size) override;
    int write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) override;
    int clear() override;
    int flush(std::int32_t mask) override;
    int serialStatus(std::int32_t request, std::int32_t& value) override;
    int enableServiceRequests(bool on) override;
    int serviceRequest(bool& requested) override;
    void srqWaits(std::vector<int>& descriptors, std::int32_t& period) const override;

protected:
    int fd() const { return fd_; }
    // Forgets what was received and not read.
    void dropInput();

private:
    // Reads what is there (nothing when nothing is) into bytes; 0 or the error.
    int take(char* bytes, std::size_t room, std::size_t& got);
    int lost(int error);

    int fd_;
    bool socket_ = false;
    bool lost_ = false;
    bool drained_ = true;
    bool srqEnabled_ = false;
    bool requestBit_ = false;
    std::vector<char> input_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace qel::tq
