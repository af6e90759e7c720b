#pragma once

// An I/O path over memory for tests of the path operations: bytes in from a text, bytes
// out to a text, with the device settings a test wants to try.

#include <string>

#include "textio/iopath.h"

namespace qel {

class MemoryIOPath : public IOPath {
    QEL_CLASS(MemoryIOPath, IOPath)
public:
    MemoryIOPath* input(std::string bytes) {
        input_ = std::move(bytes);
        at_ = 0;
        return this;
    }
    // Everything sent, and one "|" after each send that ended a message.
    std::string sent;
    // What waits in the buffer to be sent.
    std::string pending() const { return isReadMode() ? "" : std::string(bufferData(), bufferData() + position()); }
    // Sent and pending.
    std::string written() const { return sent + pending(); }

    int bus = 0;
    const char* type = nullptr;
    int selectCode = -1;
    int sessionsClosed = 0;

    int getBytesIntoCount(void* destination, int count) override;
    int getBufferedText() override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;
    int getSizeHint() override { return 16; }
    int busType() const override { return bus; }
    const char* typeStr() const override { return type; }
    IOPath* closeSession() override {
        ++sessionsClosed;
        return this;
    }
    IOPath* channel(int code) override {
        selectCode = code;
        return this;
    }

private:
    std::string input_;
    std::size_t at_ = 0;
};

}  // namespace qel
