#pragma once

// Copies of a few bytes without a call: block text is read and written a word at a time,
// and most words are shorter than the call to memcpy.

#include <cstdint>
#include <cstring>

namespace qel {

// Copies n bytes, at least one word's, by the word at each end: the two may overlap.
template <class Word>
[[gnu::always_inline]] inline void copyByEnds(char* to, const char* from, std::size_t n) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Copies n bytes between blocks that do not overlap.
[[gnu::always_inline]] inline void copyShort(char* to, const char* from, std::size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        copyByEnds<std::uint64_t>(to, from, n);
    } else if (n >= 4) {
        copyByEnds<std::uint32_t>(to, from, n);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace qel
