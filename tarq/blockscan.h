#pragma once

// Where a message stands as its bytes arrive, so that a terminator byte inside a binary
// block does not end a read: in text, in a block's header, in a definite block's data
// ("#<n><n digits of length><data>", dataLeft() bytes still to come) or in an indefinite
// block ("#0"), which runs to END where the link carries END and is text where it does
// not. The announced length only counts down: nothing is sized by it.

#include <cstddef>
#include <cstdint>

namespace qel::tq {

class BlockScan {
public:
    // Takes the next bytes of a message and answers how many belong to it: up to and
    // including the first terminator term (-1: none) outside every block, which completes
    // the message (ended is then true and the scan starts again), else all of them.
    // toEnd: the link carries END, so "#0" starts an indefinite block.
    std::size_t take(const char* bytes, std::size_t size, int term, bool toEnd, bool& ended);
    // A new message begins.
    void reset() { state_ = State::text; }
    std::uint32_t dataLeft() const { return state_ == State::data ? dataLeft_ : 0; }
    bool indefinite() const { return state_ == State::indefinite; }

private:
    enum class State : std::uint8_t { text, hash, digits, data, indefinite };
    State state_ = State::text;
    int digitsLeft_ = 0;
    std::uint32_t dataLeft_ = 0;
};

}  // namespace qel::tq
