#pragma once

// A request line answered by one line, over a connected socket: the simulator's GPIO
// ports and VXI mainframes speak so. Lines a peer sends unasked (starting with '!') are
// kept apart as events, whether they come before an answer or between calls.

#include <cstdint>
#include <string>
#include <vector>

namespace qel::tq {

class Deadline;

class LineChannel {
public:
    // Takes the connected descriptor.
    explicit LineChannel(int fd) : fd_(fd) {}
    ~LineChannel();
    LineChannel(const LineChannel&) = delete;
    LineChannel& operator=(const LineChannel&) = delete;

    int fd() const { return fd_; }
    // The peer closed its end or the connection failed: the descriptor stays readable.
    bool lost() const { return lost_; }
    // Sends one request line and reads its answer line (without the line feed).
    int ask(const std::string& request, const Deadline& deadline, std::string& answer);
    // Reads what has come without waiting; 0 or TQ_ECONNLOST.
    int drain();
    // The events that came, oldest first; taking them empties the list.
    std::vector<std::string> takeEvents();

private:
    // Moves whole event lines out of the input.
    void sortEvents();
    int readSome();

    int fd_;
    std::string in_;
    bool lost_ = false;
    std::vector<std::string> events_;
};

}  // namespace qel::tq
