#pragma once

// A byte stream to one instrument (a pseudo-terminal or a TCP connection): messages end
// with a line feed; the instrument's answers go back when they are ready, a byte at a
// time when it has a delay per byte, and a fault may close the stream halfway.

#include <poll.h>

#include <string>
#include <vector>

#include "tools/qelsim/eventloop.h"

namespace qel::qelsim {

class Instrument;
class Transcript;

class StreamLink {
public:
    // Owns fd. transport names it in the transcript.
    StreamLink(int fd, Instrument& instrument, Transcript& transcript, const char* transport);
    ~StreamLink();
    StreamLink(const StreamLink&) = delete;
    StreamLink& operator=(const StreamLink&) = delete;

    int fd() const { return fd_; }
    bool closed() const { return fd_ < 0; }
    void watch(std::vector<pollfd>& fds) const;
    void ready(const pollfd& fd);
    Clock::time_point due() const;
    void tick(Clock::time_point now);

private:
    void close();
    void takeMessages();
    void flush();

    int fd_;
    Instrument& instrument_;
    Transcript& transcript_;
    const char* transport_;
    std::string in_;
    std::string out_;    // taken from the instrument, not yet written
    std::string sent_;   // the answer so far, for the transcript
    Clock::time_point nextByte_{};
};

}  // namespace qel::qelsim
