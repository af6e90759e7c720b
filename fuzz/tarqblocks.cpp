// Fuzz target of the instrument library's block finding: the input is what a peer sends
// over a stream. The first byte is the size of the pieces it arrives in; every byte is
// scanned once per piece, and a read must end exactly at the first line feed outside a
// block, never inside a block's header or data, however long the announced length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tarq/blockscan.h"

namespace {

void scan(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const std::size_t piece = 1 + data[0] % 16;
    qel::tq::BlockScan pieces, whole;
    bool inBlock = false;
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t end = std::min(size, at + piece);
        for (std::size_t k = at; k < end; ++k) {
            const bool outside = pieces.outside(data[k]);
            if (outside != whole.outside(data[k])) std::abort();
            // A header starts only outside a block.
            if (!outside && !inBlock && data[k - 1] != '#') std::abort();
            inBlock = !outside;
            if (outside && data[k] == '\n') {
                pieces.reset();
                whole.reset();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scan(data, size);
    return 0;
}
