/*
 * Checks the runtime's allocation functions and the byte and stream helpers beside them. Zero
 * sizes answer null, resizing keeps contents, and failure takes one of two paths: the raw
 * functions return null, the others raise error 910. Failures are provoked either by a countdown
 * that makes a chosen allocation fail or by impossibly large requests. The exported and internal
 * functions work on one heap, so blocks pass freely between them.
 */
#include "runtime/scmemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// An allocator that answers null for an impossible request; under AddressSanitizer
// that needs allocator_may_return_null=1.
bool hugeRequestsFail() {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer stops the program on an oversized request unless told otherwise, so the
    // options are searched for the setting that permits a null answer.
    const char* options = std::getenv("ASAN_OPTIONS");
    return options && std::string(options).find("allocator_may_return_null=1") != std::string::npos;
#else
    return true;
#endif
}

// Half the address range is more than an allocator can supply, yet the value itself does not
// overflow.
constexpr std::size_t huge = SIZE_MAX / 2;

std::vector<unsigned char> bytesOf(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    return {b, b + n};
}

TEST(ScMemory, ZeroSizesAnswerNil) {
    EXPECT_EQ(sc_malloc(0), nullptr);
    EXPECT_EQ(sc_calloc(0, 8), nullptr);
    EXPECT_EQ(sc_calloc(8, 0), nullptr);
    EXPECT_EQ(sc_realloc(nullptr, 0), nullptr);
    EXPECT_EQ(sc_rawmalloc(0), nullptr);
    EXPECT_EQ(sc_rawcalloc(0, 1), nullptr);
    EXPECT_EQ(sc_recalloc(nullptr, 0, 0), nullptr);
    EXPECT_EQ(sc_free(nullptr), nullptr);
}

TEST(ScMemory, ReallocKeepsContentsAndFreesAtZero) {
    auto* p = static_cast<char*>(sc_malloc(4));
    std::memcpy(p, "abc", 4);
    // Growing from 4 to 4096 bytes makes a move likely, so the contents have to be carried along.
    p = static_cast<char*>(sc_realloc(p, 4096));
    EXPECT_STREQ(p, "abc");
    p = static_cast<char*>(sc_realloc(p, 2));
    EXPECT_EQ(std::string(p, 2), "ab");
    EXPECT_EQ(sc_realloc(p, 0), nullptr);  // freed: LeakSanitizer would report it otherwise

    auto* q = static_cast<char*>(sc_rawrealloc(nullptr, 3));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(sc_rawrealloc(q, 0), nullptr);
}

TEST(ScMemory, CallocAndRecallocZeroFill) {
    // The block is filled with 0xAA after the zero check, so bytes cleared later can be told from
    // bytes kept.
    auto* p = static_cast<unsigned char*>(sc_calloc(4, 4));
    EXPECT_EQ(bytesOf(p, 16), std::vector<unsigned char>(16, 0));
    std::memset(p, 0xAA, 16);

    // Shrinking keeps the block and clears the bytes given up.
    EXPECT_EQ(sc_recalloc(p, 16, 8), p);
    EXPECT_EQ(bytesOf(p + 8, 8), std::vector<unsigned char>(8, 0));
    EXPECT_EQ(bytesOf(p, 8), std::vector<unsigned char>(8, 0xAA));

    // Growing clears the bytes gained and keeps the rest.
    p = static_cast<unsigned char*>(sc_recalloc(p, 8, 16));
    EXPECT_EQ(bytesOf(p, 8), std::vector<unsigned char>(8, 0xAA));
    EXPECT_EQ(bytesOf(p + 8, 8), std::vector<unsigned char>(8, 0));
    EXPECT_EQ(sc_recalloc(p, 16, 0), nullptr);

    auto* fresh = static_cast<unsigned char*>(sc_recalloc(nullptr, 0, 5));
    EXPECT_EQ(bytesOf(fresh, 5), std::vector<unsigned char>(5, 0));
    sc_free(fresh);
}

TEST(ScMemory, AChosenAllocationFailsOnce) {
    // The argument is how many allocations succeed before one fails: with 2, the malloc and calloc
    // pass and the realloc fails. The call answers the countdown it replaces, negative when none
    // was pending.
    EXPECT_LT(sc_failallocationafter(2), 0);
    char* first = static_cast<char*>(sc_malloc(8));
    std::memcpy(first, "abcdefg", 8);
    void* second = sc_calloc(2, 4);
    EXPECT_EQ(raisedCode([&] { sc_realloc(first, 64); }), 910);
    EXPECT_STREQ(first, "abcdefg");  // the failed resize kept the block
    EXPECT_LT(sc_failallocationafter(-1), 0) << "the failure has happened";
    void* third = sc_malloc(8);  // once only
    EXPECT_NE(third, nullptr);

    EXPECT_LT(sc_failallocationafter(0), 0);
    // A count of 0 fails the very next request, and the raw function answers null without raising.
    EXPECT_EQ(sc_rawmalloc(8), nullptr);
    EXPECT_LT(sc_failallocationafter(5), 0);
    // Passing -1 cancels the pending countdown, so that it cannot hit an allocation in a later
    // test.
    EXPECT_EQ(sc_failallocationafter(-1), 5) << "not reached: it stays pending until replaced";
    for (void* p : {static_cast<void*>(first), second, third}) sc_free(p);
    errClear();
}

TEST(ScMemory, OutOfMemoryReleasesReserveAndRaises910) {
    if (!hugeRequestsFail()) GTEST_SKIP() << "needs ASAN_OPTIONS=allocator_may_return_null=1";
    auto* block = static_cast<char*>(sc_malloc(8));
    std::memcpy(block, "abcdefg", 8);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"malloc", [] { sc_malloc(huge); }},
        {"calloc", [] { sc_calloc(huge, 1); }},
        {"calloc product", [] { sc_calloc(SIZE_MAX / 4, 8); }},
        {"realloc", [&] { sc_realloc(block, huge); }},
        {"recalloc", [&] { sc_recalloc(block, 8, huge); }},
        {"qelMalloc", [] { qelMalloc(huge); }},
    };
    for (const auto& [name, action] : cases) {
        // A failure gives the reserve back, so it has to be taken anew for every case.
        sc_reservememory();
        ASSERT_TRUE(sc_reserveheld());
        EXPECT_EQ(raisedCode(action), 910) << name;
        EXPECT_FALSE(sc_reserveheld()) << name;
    }
    sc_reservememory();
    EXPECT_STREQ(block, "abcdefg");  // a failed resize leaves the block as it was
    sc_free(block);

    EXPECT_EQ(sc_rawmalloc(huge), nullptr);
    EXPECT_EQ(sc_rawcalloc(huge, 4), nullptr);
    void* kept = sc_rawmalloc(8);
    EXPECT_EQ(sc_rawrealloc(kept, huge), nullptr);
    sc_free(kept);
}

TEST(ScMemory, ExportedFunctionsShareTheHeap) {
    void* p = qelMalloc(16);
    p = sc_realloc(p, 32);
    p = qelRealloc(p, 64);
    qelFree(p);
    EXPECT_EQ(qelMalloc(0), nullptr);
    qelFree(nullptr);
}

TEST(ScMemory, MemmoveHandlesOverlapBothWays) {
    const std::string original = "0123456789";
    struct Case {
        int dst, src, n;
    };
    // Copying 6 bytes from 0 to 2 must give "0101234589", and the reverse case needs the opposite
    // copying direction. A count of zero or less changes nothing but still answers the
    // destination.
    const Case cases[] = {{2, 0, 6}, {0, 2, 6}, {3, 3, 5}, {1, 0, 0}, {1, 0, -4}, {0, 5, 5}};
    for (const auto& c : cases) {
        std::string expected = original;
        if (c.n > 0) {
            // The expected text goes through a separate copy, so overlap cannot affect it.
            const std::string temp = original.substr(static_cast<std::size_t>(c.src), static_cast<std::size_t>(c.n));
            expected.replace(static_cast<std::size_t>(c.dst), temp.size(), temp);
        }
        std::string buffer = original;
        EXPECT_EQ(sc_memmove(buffer.data() + c.dst, buffer.data() + c.src, c.n), buffer.data() + c.dst);
        EXPECT_EQ(buffer, expected) << c.dst << " " << c.src << " " << c.n;
    }
}

TEST(ScMemory, SwapsReverseBytesInPlace) {
    unsigned char b2[] = {0x01, 0x02};
    unsigned char b4[] = {0x01, 0x02, 0x03, 0x04};
    unsigned char b8[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The bytes are reversed in place and the result is read as a native integer. On a
    // little-endian machine 01 02 becomes 02 01, which reads as 0x0102.
    EXPECT_EQ(sc_swap16(b2), 0x0102);
    EXPECT_EQ(sc_swap32(b4), 0x01020304u);
    EXPECT_EQ(bytesOf(b4, 4), (std::vector<unsigned char>{4, 3, 2, 1}));
    EXPECT_EQ(sc_swap64(b8), 0x0102030405060708ull);
    EXPECT_EQ(bytesOf(b8, 8), (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));
    // Swapping a second time restores the original order.
    sc_swap4(b4);
    EXPECT_EQ(bytesOf(b4, 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    // Unaligned values work too.
    unsigned char odd[5] = {0, 0xAA, 0xBB, 0xCC, 0xDD};
    // Starting one byte into the array gives an address unsuitable for a direct 32-bit access; the
    // byte before it must stay unchanged.
    sc_swap32(odd + 1);
    EXPECT_EQ(bytesOf(odd, 5), (std::vector<unsigned char>{0, 0xDD, 0xCC, 0xBB, 0xAA}));
}

TEST(ScMemory, StreamReadsAndLines) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sc_fwrite("first line\nsecond\n", 1, 18, f), 18u);
    std::rewind(f);
    char line[8];
    // Of the 8 bytes one is for the null, so 7 characters are read and the next call continues in
    // the same line. It stops after the newline with 4 more.
    EXPECT_EQ(sc_fgetslen(line, sizeof line, f), 7);  // as much as fits
    EXPECT_STREQ(line, "first l");
    EXPECT_EQ(sc_fgetslen(line, sizeof line, f), 4);
    EXPECT_STREQ(line, "ine\n");
    char rest[7];
    // The 7 bytes of "second" and its newline use up the file, so the next line read answers 0 and
    // empties the buffer.
    EXPECT_EQ(sc_fread(rest, 1, sizeof rest, f), 7u);
    EXPECT_EQ(sc_fgetslen(line, sizeof line, f), 0);
    EXPECT_STREQ(line, "");
    std::fclose(f);
    EXPECT_EQ(sc_heapsize(), 0);
    EXPECT_EQ(sc_heapsizeexact(), 0);
}

}  // namespace
}  // namespace qel
