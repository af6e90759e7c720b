// Fuzz target of the instrument library's block finding: the input is what a peer sends.
// The first byte gives the size of the pieces it arrives in and whether the link carries
// END; a message must end at the same byte however it is cut, never before a definite
// block's data is all there, and a scan never takes more bytes than it is given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tarq/blockscan.h"

namespace {

// Where the messages of bytes end, in pieces of piece bytes: a bit per byte in ends.
void ends(const char* bytes, std::size_t size, std::size_t piece, bool toEnd, std::uint8_t* marks) {
    qel::tq::BlockScan scan;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t n = std::min(piece, size - at);
        const std::uint32_t left = scan.dataLeft();
        bool ended = false;
        const std::size_t taken = scan.take(bytes + at, n, '\n', toEnd, ended);
        if (taken > n || taken == 0 || (ended && bytes[at + taken - 1] != '\n')) std::abort();
        if (ended && left >= taken) std::abort();  // ended inside a block's data
        if (ended) marks[at + taken - 1] = 1;
        if (!ended && taken != n) std::abort();
        at += taken;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const bool toEnd = data[0] & 0x80;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    std::vector<std::uint8_t> pieces(n), whole(n);
    ends(bytes, n, piece, toEnd, pieces.data());
    ends(bytes, n, n, toEnd, whole.data());
    if (pieces != whole) std::abort();
    return 0;
}
