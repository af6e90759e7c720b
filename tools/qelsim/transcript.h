#pragma once

// Every message that passes, with its flags and time, as the control socket lists it.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace qel::qelsim {

class Transcript {
public:
    Transcript() : start_(std::chrono::steady_clock::now()) {}

    // transport: serial, tcp, vxi11 or gpib; instrument "-" for the bus; direction in, out
    // or cmd; flags comma-separated, "" for none.
    void add(std::string_view transport, std::string_view instrument, std::string_view direction,
             std::string_view flags, std::string_view bytes);
    // One line per entry: SECONDS TRANSPORT INSTRUMENT DIRECTION FLAGS "BYTES".
    std::string text() const;
    void clear() { lines_.clear(); }

private:
    std::chrono::steady_clock::time_point start_;
    std::vector<std::string> lines_;
};

// C escapes: \n \r \t \" \\ and \xHH for the other bytes outside printable ASCII.
std::string escaped(std::string_view bytes);

}  // namespace qel::qelsim
