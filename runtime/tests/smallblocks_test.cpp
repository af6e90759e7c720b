#include "runtime/smallblocks.h"
#include "runtime/smallblockheaps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/errors.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

bool allZero(const void* block, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
        if (b[i] != 0) return false;
    return true;
}

// Every size class at its edges: a block is zeroed, aligned and wholly its own, and one
// given back returns, zeroed again, for a size of its class only.
TEST(SmallBlocks, EachClassGivesZeroedBlocksOfItsOwn) {
    SmallBlocks blocks;
    for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{200},
                             SmallBlocks::limit - 1, SmallBlocks::limit}) {
        void* a = blocks.allocate(size);
        void* b = blocks.allocate(size);
        ASSERT_TRUE(a && b) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % SmallBlocks::grain, 0u) << size;
        EXPECT_TRUE(allZero(a, size) && allZero(b, size)) << size;
        std::memset(a, 0xA5, size);
        std::memset(b, 0x5A, size);
        EXPECT_EQ(static_cast<unsigned char*>(a)[size - 1], 0xA5) << "b overlaps a at " << size;
        blocks.release(a, size);
        void* other = blocks.allocate(size + SmallBlocks::grain <= SmallBlocks::limit ? size + SmallBlocks::grain : 1);
        EXPECT_NE(other, a) << "another class took the block of " << size;
        void* again = blocks.allocate(size);
        EXPECT_EQ(again, a) << size;
        EXPECT_TRUE(allZero(again, size)) << size;
        EXPECT_EQ(static_cast<unsigned char*>(b)[0], 0x5A) << size;
    }
}

// Enough blocks to fill several chunks, ones faulted in by steps among them: none overlaps another
// and all are kept until given back.
TEST(SmallBlocks, ManyBlocksSpanChunksIntact) {
    SmallBlocks blocks;
    std::vector<std::pair<std::uint64_t*, std::size_t>> kept;
    for (std::uint64_t i = 0; blocks.mapped() < (24u << 20); ++i) {
        const std::size_t size = 8 * (1 + i % 12);
        auto* block = static_cast<std::uint64_t*>(blocks.allocate(size));
        ASSERT_NE(block, nullptr);
        for (std::size_t k = 0; k < size / 8; ++k) block[k] = i;
        kept.emplace_back(block, size);
    }
    for (std::uint64_t i = 0; i < kept.size(); ++i)
        for (std::size_t k = 0; k < kept[i].second / 8; ++k) ASSERT_EQ(kept[i].first[k], i);
    for (auto [block, size] : kept) blocks.release(block, size);
}

// The heap's own forms: up to the limit and past it, moved across it both ways.
TEST(SmallBlocks, ResizingKeepsContentsAcrossTheLimit) {
    const std::size_t limit = SmallBlocks::limit;
    auto* p = static_cast<unsigned char*>(sc_smallalloc(24));
    std::memset(p, 7, 24);
    for (auto [from, to] : {std::pair{std::size_t{24}, limit + 100}, std::pair{limit + 100, 4 * limit},
                            std::pair{4 * limit, limit + 8}, std::pair{limit + 8, std::size_t{40}},
                            std::pair{std::size_t{40}, std::size_t{16}}}) {
        p = static_cast<unsigned char*>(sc_smallrecalloc(p, from, to));
        const std::size_t kept = std::min<std::size_t>(24, to);
        EXPECT_EQ(std::vector<unsigned char>(p, p + kept), std::vector<unsigned char>(kept, 7)) << to;
        EXPECT_TRUE(allZero(p + kept, to - kept)) << to;
    }
    EXPECT_EQ(sc_smallrecalloc(p, 16, 0), nullptr);
    EXPECT_EQ(sc_smallalloc(0), nullptr);
    EXPECT_EQ(sc_smallfree(nullptr, 8), nullptr);
}

// Blocks of one thread: each stamped with its number, so that a block handed to two
// owners at once shows.
struct Stamped {
    std::vector<std::pair<std::uint64_t*, std::size_t>> blocks;
    void make(SmallBlockHeaps& heaps, std::uint64_t first, int count) {
        for (int i = 0; i < count; ++i) {
            const std::size_t size = 8 * (1 + i % 6);
            auto* block = static_cast<std::uint64_t*>(heaps.allocate(size));
            for (std::size_t k = 0; k < size / 8; ++k) block[k] = first + static_cast<std::uint64_t>(i);
            blocks.emplace_back(block, size);
        }
    }
    bool intact(std::uint64_t first) const {
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t k = 0; k < blocks[i].second / 8; ++k)
                if (blocks[i].first[k] != first + i) return false;
        return true;
    }
    void release(SmallBlockHeaps& heaps) {
        for (auto [block, size] : blocks) heaps.release(block, size);
        blocks.clear();
    }
};

// The owner takes from its heap while two helpers take from theirs; a helper frees the
// owner's blocks while the owner frees a helper's; all make theirs again: no block is
// ever handed out twice.
TEST(SmallBlockHeaps, TheOwnerAndHelperThreadsNeverShareABlock) {
    SmallBlockHeaps heaps;
    heaps.owner();
    constexpr int count = 50000;
    Stamped mine, first, second;
    auto makeAll = [&] {
        // All three start together, so that they take blocks at the same time.
        std::atomic<int> ready{0};
        auto make = [&](Stamped& stamped, std::uint64_t stamp) {
            ++ready;
            while (ready < 3) {
            }
            stamped.make(heaps, stamp, count);
        };
        std::thread a([&] { make(first, 1u << 20); });
        std::thread b([&] { make(second, 2u << 20); });
        make(mine, 0);
        a.join();
        b.join();
        EXPECT_TRUE(mine.intact(0));
        EXPECT_TRUE(first.intact(1u << 20));
        EXPECT_TRUE(second.intact(2u << 20));
    };
    makeAll();
    std::thread helperFreeing([&] { mine.release(heaps); });
    first.release(heaps);
    helperFreeing.join();
    second.release(heaps);
    makeAll();
    mine.release(heaps);
    first.release(heaps);
    second.release(heaps);
}

TEST(SmallBlocks, AChosenAllocationFailsWith910) {
    EXPECT_LT(sc_failallocationafter(0), 0);
    EXPECT_EQ(raisedCode([] { sc_smallalloc(32); }), 910);
    sc_reservememory();
    errClear();
}

#if defined(__SANITIZE_ADDRESS__)
// Outside the sanitizer builds a wrong size files the block under another class.
TEST(SmallBlocksDeathTest, FreeingWithAnotherSizeIsFatal) {
    EXPECT_DEATH(sc_smallfree(sc_smallalloc(32), 24), "a block of 32 bytes freed as 24 bytes");
}
#endif

}  // namespace
}  // namespace qel
