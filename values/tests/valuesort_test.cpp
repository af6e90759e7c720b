#include "values/valuesort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/sctext.h"

namespace qel {
namespace {

using ::testing::ElementsAre;

// Shapes of input that reach every split of the partition: random, runs of equal
// keys, already in order, reversed, all equal, organ pipe.
std::vector<std::int32_t> input(const std::string& shape, int n) {
    std::mt19937 random(static_cast<unsigned>(n) * 7919u + static_cast<unsigned>(shape.size()));
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (shape == "random") v[i] = static_cast<std::int32_t>(random() % 2000) - 1000;
        if (shape == "few") v[i] = static_cast<std::int32_t>(random() % 3);
        if (shape == "ascending") v[i] = i;
        if (shape == "descending") v[i] = n - i;
        if (shape == "equal") v[i] = 5;
        if (shape == "pipe") v[i] = std::min(i, n - i);
    }
    return v;
}

template <class Key>
void expectSorted(std::vector<Key> keys, void (*sort)(Key*, int, int), int flag, bool descending,
                  const std::string& what) {
    std::vector<Key> expected = keys;
    if (descending) {
        std::sort(expected.begin(), expected.end(), std::greater<Key>());
    } else {
        std::sort(expected.begin(), expected.end());
    }
    sort(keys.data(), static_cast<int>(keys.size()), flag);
    EXPECT_EQ(keys, expected) << what;
}

TEST(ValueSort, EveryMemberSortsEveryShapeBothWays) {
    const char* shapes[] = {"random", "few", "ascending", "descending", "equal", "pipe"};
    const int sizes[] = {0, 1, 2, 3, 15, 16, 17, 18, 33, 200, 5000};
    for (const char* shape : shapes) {
        for (int n : sizes) {
            for (bool down : {false, true}) {
                const std::string what = std::string(shape) + " n=" + std::to_string(n) + (down ? " down" : " up");
                const std::vector<std::int32_t> longs = input(shape, n);
                expectSorted(longs, sortLongs, down ? 1 : 0, down, what);
                expectSorted(std::vector<std::int16_t>(longs.begin(), longs.end()), sortShorts, down ? 7 : 0, down,
                             what);
                std::vector<double> reals;
                for (std::int32_t k : longs) reals.push_back(k * 0.25);
                expectSorted(reals, sortReals, down ? -1 : 0, down, what);
            }
        }
    }
}

TEST(ValueSort, NumericFlagCountsOnlyItsLow16Bits) {
    std::vector<std::int32_t> keys = {3, 1, 2};
    sortLongs(keys.data(), 3, 0x10000);
    EXPECT_THAT(keys, ElementsAre(1, 2, 3));
    sortLongs(keys.data(), 3, 0x10001);
    EXPECT_THAT(keys, ElementsAre(3, 2, 1));
}

TEST(ValueSort, ExtremeKeysOfEachWidth) {
    std::vector<std::int32_t> longs = {0, INT32_MAX, -1, INT32_MIN, 1};
    sortLongs(longs.data(), 5, 0);
    EXPECT_THAT(longs, ElementsAre(INT32_MIN, -1, 0, 1, INT32_MAX));
    std::vector<std::int16_t> shorts = {INT16_MIN, 0, INT16_MAX, -1};
    sortShorts(shorts.data(), 4, 1);
    EXPECT_THAT(shorts, ElementsAre(INT16_MAX, 0, -1, INT16_MIN));
}

// Pairs: every ordinal must still sit beside its own name after the sort.
struct Pairs {
    std::vector<std::int32_t> ordinals;
    std::vector<std::string> names;
    std::vector<char*> texts;

    explicit Pairs(const std::vector<std::int32_t>& keys) : ordinals(keys) {
        for (std::int32_t k : keys) names.push_back("n" + std::to_string(k));
        for (std::string& s : names) texts.push_back(s.data());
    }
    void expectMatched() const {
        for (std::size_t i = 0; i < ordinals.size(); ++i) {
            EXPECT_EQ(texts[i], "n" + std::to_string(ordinals[i])) << i;
        }
    }
};

TEST(ValueSort, OrdinalPairsCarryTheirNames) {
    for (int n : {2, 16, 17, 300}) {
        for (int flag : {0, 1, 0x100}) {
            Pairs pairs(input("few", n));
            sortOrdinalPairs(pairs.ordinals.data(), pairs.texts.data(), n, flag, -1);
            const bool down = (flag & 0xFF) != 0;
            EXPECT_TRUE(down ? std::is_sorted(pairs.ordinals.rbegin(), pairs.ordinals.rend())
                             : std::is_sorted(pairs.ordinals.begin(), pairs.ordinals.end()))
                << n << " " << flag;
            pairs.expectMatched();
        }
    }
}

TEST(ValueSort, TextPairsByTheGivenComparison) {
    std::vector<std::string> names = {"b", "C", "a", "B", "c", "A"};
    std::vector<char*> texts;
    for (std::string& s : names) texts.push_back(s.data());
    std::vector<std::int32_t> ordinals = {0, 1, 2, 3, 4, 5};

    sortTextPairs(texts.data(), ordinals.data(), 6, 0, sc_strcmp, -1);
    EXPECT_THAT(std::vector<std::string>(texts.begin(), texts.end()), ElementsAre("A", "B", "C", "a", "b", "c"));
    EXPECT_THAT(ordinals, ElementsAre(5, 3, 1, 2, 0, 4));

    sortTextPairs(texts.data(), ordinals.data(), 6, 1, sc_stricmp, -1);
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) EXPECT_GE(sc_stricmp(texts[i], texts[i + 1]), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], names[static_cast<std::size_t>(ordinals[i])]);
}

TEST(ValueSort, LongTextRangesPartition) {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) names.push_back(std::to_string((i * 37) % 100));
    std::vector<char*> texts;
    std::vector<std::int32_t> ordinals;
    for (std::size_t i = 0; i < names.size(); ++i) {
        texts.push_back(names[i].data());
        ordinals.push_back(static_cast<std::int32_t>(i));
    }
    sortTextPairs(texts.data(), ordinals.data(), 100, 0, sc_strcmp, -1);
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) EXPECT_LT(sc_strcmp(texts[i], texts[i + 1]), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], names[static_cast<std::size_t>(ordinals[i])]);
}

}  // namespace
}  // namespace qel
