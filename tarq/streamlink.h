#pragma once

// A link over a byte stream (a serial port or a TCP socket): reads end at the count or
// at the terminator outside binary blocks; what arrives beyond stays for the next read.
// Streams carry no END: a read's reason is the count, the terminator or both.

#include <cstdint>
#include <vector>

#include "tarq/blockscan.h"
#include "tarq/link.h"

namespace qel::tq {

class StreamLink : public Link {
public:
    // Takes the non-blocking descriptor fd.
    explicit StreamLink(int fd);
    ~StreamLink() override;
    StreamLink(const StreamLink&) = delete;
    StreamLink& operator=(const StreamLink&) = delete;

    int read(char* buffer, std::int32_t count, std::int32_t& reason, std::int32_t& actual) override;
    int write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) override;
    int clear() override;
    int flush(std::int32_t mask) override;
    int serialStatus(std::int32_t request, std::int32_t& value) override;

protected:
    int fd() const { return fd_; }
    // Forgets what was received and not read.
    void dropInput();

private:
    int fill();

    int fd_;
    bool socket_ = false;
    std::vector<char> input_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    BlockScan scan_;
};

}  // namespace qel::tq
