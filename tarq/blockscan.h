#pragma once

// Finds the binary blocks of a message as it arrives byte by byte, so that a terminator
// byte inside a block's data does not end a read: "#<n><n digits of length><data>"
// (definite). "#0" (indefinite) runs to the terminator, as does anything after '#' that
// is not a header. The announced length only counts down: nothing is sized by it.

#include <cstdint>

namespace qel::tq {

class BlockScan {
public:
    // True when the byte lies outside every block header and block's data.
    bool outside(unsigned char c);
    // A new message begins.
    void reset() { state_ = State::text; }

private:
    enum class State : std::uint8_t { text, hash, digits, data };
    State state_ = State::text;
    int digitsLeft_ = 0;
    std::uint32_t dataLeft_ = 0;
};

}  // namespace qel::tq
