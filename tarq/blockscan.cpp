#include "tarq/blockscan.h"

namespace qel::tq {

bool BlockScan::outside(unsigned char c) {
    switch (state_) {
    case State::hash:
        if (c >= '1' && c <= '9') {
            digitsLeft_ = c - '0';
            dataLeft_ = 0;
            state_ = State::digits;
            return false;
        }
        state_ = State::text;
        return outside(c);
    case State::digits:
        if (c < '0' || c > '9') {
            state_ = State::text;
            return outside(c);
        }
        dataLeft_ = dataLeft_ * 10 + (c - '0');  // nine digits at most: below 10^9
        if (--digitsLeft_ == 0) state_ = dataLeft_ > 0 ? State::data : State::text;
        return false;
    case State::data:
        if (--dataLeft_ == 0) state_ = State::text;
        return false;
    case State::text: break;
    }
    if (c == '#') state_ = State::hash;
    return true;
}

}  // namespace qel::tq
