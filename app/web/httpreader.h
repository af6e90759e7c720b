#pragma once

// Reads one connection's request under one deadline for the whole of it, so that a slow
// client costs the one-at-a-time server a bounded time.

#include <cstddef>
#include <string>

namespace qel {

class HttpReader {
public:
    static constexpr std::size_t maxLine = 2047;

    HttpReader(int socket, double seconds);

    enum Result { line, tooLong, closed, timedOut };
    // A line without its carriage returns; one longer than maxLine is not read on.
    // A line that ended with the connection is still a line.
    Result readLine(std::string& out);
    // Up to n bytes of the body; fewer when the peer closes or the deadline passes.
    std::size_t read(char* into, std::size_t n);
    bool expired() const { return timedOut_; }

private:
    // More bytes into the buffer; false at the end or the deadline.
    bool fill();

    int socket_;
    double deadline_;
    char buffer_[4096];
    std::size_t pos_ = 0, end_ = 0;
    bool timedOut_ = false;
};

}  // namespace qel
