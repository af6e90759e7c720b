#pragma once

// Empties the processor's caches of whatever a benchmark touched last: one byte a line
// written over a buffer larger than the last cache, so that neither the caches nor the
// address translations still hold the measured program's memory.

#include <cstddef>
#include <vector>

namespace qel {

inline void writeOverCaches() {
    static std::vector<char> flush(std::size_t{128} << 20);
    for (std::size_t i = 0; i < flush.size(); i += 64) flush[i] = static_cast<char>(flush[i] + 1);
}

}  // namespace qel
