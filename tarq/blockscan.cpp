/*
 * Finds where a message ends when its bytes arrive in pieces of any size. take() runs a small
 * state machine whose state outlives the call, so a block header or its data may be split between
 * two calls.
 */
#include "tarq/blockscan.h"

#include <algorithm>

namespace qel::tq {

std::size_t BlockScan::take(const char* bytes, std::size_t size, int term, bool toEnd, bool& ended) {
    ended = false;
    std::size_t at = 0;
    while (at < size) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        switch (state_) {
        case State::text:
            ++at;
            // A term of -1 never matches, since c lies between 0 and 255.
            if (c == term) {
                ended = true;
                return at;
            }
            if (c == '#') state_ = State::hash;
            break;
        case State::hash:
            if (c >= '1' && c <= '9') {
                digitsLeft_ = c - '0';
                dataLeft_ = 0;
                state_ = State::digits;
                ++at;
            } else if (c == '0' && toEnd) {
                state_ = State::indefinite;
                ++at;
            } else {
                // at stays put, so the byte is looked at again as text: in "#\n" the newline still
                // ends the message.
                state_ = State::text;  // not a header: the byte is text
            }
            break;
        case State::digits:
            if (c < '0' || c > '9') {
                state_ = State::text;
                break;
            }
            dataLeft_ = dataLeft_ * 10 + (c - '0');  // nine digits at most: below 10^9
            ++at;
            // In "#15hello" the 1 announces one digit and the 5 five data bytes; "#10" has no data
            // and returns to text at once.
            if (--digitsLeft_ == 0) state_ = dataLeft_ > 0 ? State::data : State::text;
            break;
        case State::data: {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(dataLeft_, size - at));
            at += n;
            dataLeft_ -= n;
            if (dataLeft_ == 0) state_ = State::text;
            break;
        }
        case State::indefinite: return size;  // only END ends it
        }
    }
    return size;
}

}  // namespace qel::tq
