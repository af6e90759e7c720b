#pragma once

// An I/O path over memory for tests of scanning and decoding: bytes in from a text, bytes
// out to a text. A chunk size below the input's length makes every device read short, so
// refills fall anywhere.

#include <string>

#include "textio/iopath.h"

namespace qel {

class MemoryPath : public IOPath {
    QEL_CLASS(MemoryPath, IOPath)
public:
    MemoryPath* input(std::string bytes, std::size_t chunk = 1 << 30) {
        input_ = std::move(bytes);
        at_ = 0;
        chunk_ = chunk;
        return this;
    }
    std::size_t unread() const { return input_.size() - at_; }
    // Everything sent, and one "|" after each send that ended a message.
    std::string sent;

    int getBytesIntoCount(void* destination, int count) override;
    int getBufferedText() override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;
    int getSizeHint() override { return 16; }
    // The interface status the path reports.
    int status = 0;
    int getStatus(int) override { return status; }

private:
    std::string input_;
    std::size_t at_ = 0;
    std::size_t chunk_ = 0;
};

}  // namespace qel
