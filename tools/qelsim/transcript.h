#pragma once

// Every message that passes, with its flags and time, as the control socket lists it.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace qel::qelsim {

// A ring: past its limit in bytes the oldest lines go, so a long run (block answers
// escape to four bytes a byte) never grows without bound; a limit of 0 keeps nothing.
class Transcript {
public:
    static constexpr std::size_t defaultLimit = 16 * 1024 * 1024;
    explicit Transcript(std::size_t limit = defaultLimit) : start_(std::chrono::steady_clock::now()), limit_(limit) {}

    // transport: serial, tcp, vxi11 or gpib; instrument "-" for the bus; direction in, out
    // or cmd; flags comma-separated, "" for none.
    void add(std::string_view transport, std::string_view instrument, std::string_view direction,
             std::string_view flags, std::string_view bytes);
    // One line per entry: SECONDS TRANSPORT INSTRUMENT DIRECTION FLAGS "BYTES".
    std::string text() const;
    void clear() {
        lines_.clear();
        bytes_ = 0;
    }
    void setLimit(std::size_t bytes);

private:
    void trim();

    std::chrono::steady_clock::time_point start_;
    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::deque<std::string> lines_;
};

// C escapes: \n \r \t \" \\ and \xHH for the other bytes outside printable ASCII.
std::string escaped(std::string_view bytes);

}  // namespace qel::qelsim
