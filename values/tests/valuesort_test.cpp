/*
 * Checks the sorts for integers, doubles, pairs of doubles, and keys with a companion array that
 * must move in step. Two judges are used. std::sort settles the order of the keys, which is enough
 * where equal keys cannot be told apart. earlierSort, a quicksort kept here, settles the exact
 * place of keys that compare equal but differ, such as zeros of both signs. Inputs come from input
 * and shapedKeys, both with fixed seeds, so a failure can be repeated.
 */
#include "values/valuesort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
    // The seed depends only on the count and the length of the shape's name, so each combination
    // gives the same keys on every run.
    std::mt19937 random(static_cast<unsigned>(n) * 7919u + static_cast<unsigned>(shape.size()));
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (shape == "random") v[i] = static_cast<std::int32_t>(random() % 2000) - 1000;
        if (shape == "few") v[i] = static_cast<std::int32_t>(random() % 3);
        if (shape == "ascending") v[i] = i;
        if (shape == "descending") v[i] = n - i;
        if (shape == "equal") v[i] = 5;
        // Rises to the middle and falls again: for n = 5 the keys are 0, 1, 2, 2, 1.
        if (shape == "pipe") v[i] = std::min(i, n - i);
    }
    return v;
}

// Takes the keys by value, so the caller can reuse its own array. The flag is passed apart from
// the direction because several flag values mean descending.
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
    // The sizes around 16 sit on both sides of the limit at which earlierSort below stops
    // partitioning; 0 and 1 must pass through unchanged.
    const int sizes[] = {0, 1, 2, 3, 15, 16, 17, 18, 33, 200, 5000};
    for (const char* shape : shapes) {
        for (int n : sizes) {
            for (bool down : {false, true}) {
                const std::string what = std::string(shape) + " n=" + std::to_string(n) + (down ? " down" : " up");
                const std::vector<std::int32_t> longs = input(shape, n);
                expectSorted(longs, sortLongs, down ? 1 : 0, down, what);
                // The directions are asked for with 1, 7 and -1 across the three sorts, since any
                // of these must mean descending. Keys stay within 5000 in size, so narrowing to 16
                // bits loses nothing.
                expectSorted(std::vector<std::int16_t>(longs.begin(), longs.end()), sortShorts, down ? 7 : 0, down,
                             what);
                std::vector<double> reals;
                // Quarters are exact in binary, so the doubles keep the order and the ties of the
                // integers.
                for (std::int32_t k : longs) reals.push_back(k * 0.25);
                expectSorted(reals, sortReals, down ? -1 : 0, down, what);
            }
        }
    }
}

TEST(ValueSort, NumericFlagCountsOnlyItsLow16Bits) {
    std::vector<std::int32_t> keys = {3, 1, 2};
    // 0x10000 has its low 16 bits clear and sorts upward; 0x10001 leaves 1 there and sorts
    // downward.
    sortLongs(keys.data(), 3, 0x10000);
    EXPECT_THAT(keys, ElementsAre(1, 2, 3));
    sortLongs(keys.data(), 3, 0x10001);
    EXPECT_THAT(keys, ElementsAre(3, 2, 1));
}

TEST(ValueSort, ExtremeKeysOfEachWidth) {
    // A comparison made by subtracting keys would overflow on these, as would a descending order
    // made by negating INT32_MIN.
    std::vector<std::int32_t> longs = {0, INT32_MAX, -1, INT32_MIN, 1};
    sortLongs(longs.data(), 5, 0);
    EXPECT_THAT(longs, ElementsAre(INT32_MIN, -1, 0, 1, INT32_MAX));
    std::vector<std::int16_t> shorts = {INT16_MIN, 0, INT16_MAX, -1};
    sortShorts(shorts.data(), 4, 1);
    EXPECT_THAT(shorts, ElementsAre(INT16_MAX, 0, -1, INT16_MIN));
}

// Long arrays whose keys differ in every byte, the extremes among them.
TEST(ValueSort, LongArraysOverTheWholeRange) {
    std::mt19937 random(5);
    for (int n : {600, 3000}) {
        std::vector<std::int32_t> longs;
        for (int i = 0; i < n; ++i) longs.push_back(static_cast<std::int32_t>(random()));
        longs[7] = INT32_MIN;
        longs[9] = INT32_MAX;
        for (bool down : {false, true}) {
            const std::string what = "n=" + std::to_string(n) + (down ? " down" : " up");
            expectSorted(longs, sortLongs, down ? 1 : 0, down, what);
            // Narrowing keeps the low 16 bits, so INT32_MAX becomes -1 and INT32_MIN becomes 0.
            expectSorted(std::vector<std::int16_t>(longs.begin(), longs.end()), sortShorts, down ? 1 : 0, down, what);
        }
    }
}

// Pairs: every ordinal must still sit beside its own name after the sort.
struct Pairs {
    std::vector<std::int32_t> ordinals;
    std::vector<std::string> names;
    // These point into the strings of names, which must stay alive and unchanged in number; a sort
    // moves the pointers, never the strings.
    std::vector<char*> texts;

    explicit Pairs(const std::vector<std::int32_t>& keys) : ordinals(keys) {
        for (std::int32_t k : keys) names.push_back("n" + std::to_string(k));
        // Pointers are taken only once all names are stored, because growth of the vector moves
        // the strings and would leave earlier pointers dangling.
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
        // Here only the low 8 bits of the flag count, so 0x100 means ascending, although the
        // numeric sorts look at 16 bits.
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
    // Each ordinal is the text's index in names: "A" was at 5, "B" at 3, "C" at 1.
    EXPECT_THAT(ordinals, ElementsAre(5, 3, 1, 2, 0, 4));

    sortTextPairs(texts.data(), ordinals.data(), 6, 1, sc_stricmp, -1);
    // Without regard to case "A" and "a" tie, so only the falling order and the pairing are
    // checked, not which of the two comes first.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) EXPECT_GE(sc_stricmp(texts[i], texts[i + 1]), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], names[static_cast<std::size_t>(ordinals[i])]);
}

TEST(ValueSort, LongTextRangesPartition) {
    std::vector<std::string> names;
    // 37 shares no factor with 100, so each number from 0 to 99 appears exactly once and the
    // strict comparison below can hold.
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

// The quicksort as it was before deep ranges were picked by a tree: plain, quadratic at
// worst, and the judge of where equal keys that differ must end.
template <class Key, class Companion, class Before, class Same>
void earlierSort(Key* keys, Companion* companions, int n, int depth, Before before, Same same) {
    auto exchange = [&](int i, int j) {
        std::swap(keys[i], keys[j]);
        if (companions) std::swap(companions[i], companions[j]);
    };
    // Keeps an absent companion array null in the recursive calls instead of adding an offset to a
    // null pointer.
    auto from = [&](int k) { return companions ? companions + k : companions; };
    // The depth starts at -1 and is raised only for ranges over 16 keys, so 51 nested levels may
    // partition before a deeper range falls back to selection, however long it is.
    if (n <= 16 || ++depth > 50) {
        for (int i = 0; i < n - 1; ++i) {
            // The first of several equal keys is picked, but the swap can still reorder ties: 2a,
            // 2b, 1 becomes 1, 2b, 2a.
            int best = i;
            for (int j = i + 1; j < n; ++j)
                if (before(keys[j], keys[best])) best = j;
            exchange(i, best);
        }
        return;
    }
    const int m = n / 2;
    // The pivot is copied because the exchanges below may move the key at m.
    const Key p = keys[m];
    // A NaN is neither before nor the same as anything, so it never belongs left. Both tests are
    // needed: "not after the pivot" would let it through.
    auto belongsLeft = [&](const Key& k) { return before(k, p) || same(k, p); };
    int left = -1;
    int right = n;
    for (;;) {
        // The left scan stops at a key that does not belong left, the right scan at one that comes
        // before the pivot. Both pass over keys equal to the pivot, so these stay on the side
        // where they lie.
        ++left;
        while (left < right && belongsLeft(keys[left])) ++left;
        --right;
        while (right > left && !before(keys[right], p)) --right;
        if (left >= right) break;
        exchange(left, right);
    }
    if (left == 0) {
        // No key comes before the pivot, as also happens when the pivot is a NaN. Putting it in
        // front and sorting the rest shortens the range by one, where sorting the same range again
        // would never end.
        exchange(0, m);
        earlierSort(keys + 1, from(1), n - 1, depth, before, same);
    } else if (left == n) {
        // All keys belong left, so the pivot is the last in order. Walk back over the keys equal
        // to it at the end; after the swap, everything from k on equals the pivot and only the
        // keys before k remain to be sorted.
        int k = n - 1;
        while (k > m && !before(keys[k], p)) --k;
        if (k > m) exchange(m, k);
        earlierSort(keys, companions, k > m ? k : m, depth, before, same);
    } else {
        // On entry left is between 1 and n - 1: the keys below it belong left, and none from it on
        // comes before the pivot.
        if (belongsLeft(keys[left])) ++left;
        earlierSort(keys, companions, left, depth, before, same);
        earlierSort(keys + left, from(left), n - left, depth, before, same);
    }
}

// Descending order comes from turning the comparison round, not from reversing an ascending
// result, which would place the ties differently.
template <class Key>
std::vector<Key> earlierOrder(std::vector<Key> keys, bool down) {
    earlierSort(
        keys.data(), static_cast<int*>(nullptr), static_cast<int>(keys.size()), -1,
        [down](Key a, Key b) { return down ? a > b : a < b; }, [](Key a, Key b) { return a == b; });
    return keys;
}

// For n = 100, "sunk" climbs from -45 to 5 and falls back to -44, meeting zero at positions 45 and
// 55.
std::vector<double> shapedKeys(const std::string& shape, int n) {
    std::mt19937 random(static_cast<unsigned>(n) + 11u);
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        if (shape == "sorted") v.push_back(i);
        if (shape == "reversed") v.push_back(n - i);
        if (shape == "few") v.push_back(i % 4);
        if (shape == "pipe") v.push_back(std::min(i, n - i));
        if (shape == "sawtooth") v.push_back(i % 50);
        if (shape == "random") v.push_back(static_cast<double>(random() % 1000) - 500);
        // Few keys on both sides of zero, and all zero: with zeros of both signs they run
        // the partition into its deepest ranges.
        if (shape == "signed") v.push_back(i % 7 - 3);
        if (shape == "zero") v.push_back(0);
        // An organ pipe sunk mostly below zero: the deepest ranges hold many keys before the
        // zeros, whose picks move the zeros about.
        if (shape == "sunk") v.push_back(std::min(i, n - i) - n * 9 / 20);
    }
    return v;
}

// Compares bytes because == would take -0.0 for 0.0 and find a NaN unequal to itself.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Every shape, plain and with keys that are equal yet differ (zeros of both signs, NaNs,
// pairs and names sharing a key), ends exactly where the earlier quicksort put it.
TEST(ValueSort, EveryShapeEndsWhereTheEarlierSortPutIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const char* shape : {"sorted", "reversed", "few", "pipe", "sawtooth", "random", "signed", "zero", "sunk"}) {
        for (int n : {2, 17, 100, 2500}) {
            const std::vector<double> keys = shapedKeys(shape, n);
            for (bool down : {false, true}) {
                const std::string what = std::string(shape) + " n=" + std::to_string(n) + (down ? " down" : " up");
                for (const std::string twist : {"plain", "zeros", "infinities", "nan"}) {
                    const bool zeros = twist == "zeros" || twist == "infinities";
                    std::vector<double> reals = keys;
                    for (std::size_t i = 0; i < reals.size(); ++i) {
                        if (zeros && reals[i] == 0 && i % 2) reals[i] = -0.0;
                        // Plants zeros in shapes that have none: 0.0 at position 4, -0.0 at 13,
                        // 0.0 at 22.
                        if (zeros && i % 9 == 4) reals[i] = i % 2 ? -0.0 : 0.0;
                        if (twist == "infinities" && i % 23 == 7) reals[i] = i % 2 ? -inf : inf;
                        // With NaNs among the keys there is no sorted order to test for, so only
                        // agreement with earlierSort can be checked.
                        if (twist == "nan" && i % 13 == 5) reals[i] = nan;
                    }
                    std::vector<double> got = reals;
                    sortReals(got.data(), n, down ? 1 : 0);
                    EXPECT_TRUE(sameBits(got, earlierOrder(reals, down))) << what << " " << twist;
                }
                std::vector<std::int32_t> longs(keys.begin(), keys.end());
                std::vector<std::int32_t> sorted = longs;
                sortLongs(sorted.data(), n, down ? 1 : 0);
                EXPECT_EQ(sorted, earlierOrder(longs, down)) << what;

                // Complex elements keyed by their real part; the imaginary parts tell ties apart.
                struct Pair {
                    // Two adjacent doubles, so a vector of these can be handed to the sort as one
                    // run of 2n doubles and compared byte by byte.
                    double field[2];
                };
                for (bool distinct : {false, true}) {
                    std::vector<Pair> pairs;
                    // The second field is the starting position, which makes each element unique
                    // and shows any tie that ends in another place.
                    for (int i = 0; i < n; ++i) pairs.push_back({{distinct ? i * 0.5 : keys[i], static_cast<double>(i)}});
                    std::vector<Pair> expected = pairs;
                    earlierSort(
                        expected.data(), static_cast<int*>(nullptr), n, -1,
                        [down](const Pair& a, const Pair& b) { return down ? a.field[0] > b.field[0] : a.field[0] < b.field[0]; },
                        [](const Pair& a, const Pair& b) { return a.field[0] == b.field[0]; });
                    sortDoublePairs(&pairs[0].field[0], n, 0, down ? 1 : 0);
                    EXPECT_EQ(std::memcmp(pairs.data(), expected.data(), pairs.size() * sizeof(Pair)), 0) << what;
                }

                Pairs named(std::vector<std::int32_t>(keys.begin(), keys.end()));
                // Copies the ordinals and the pointers but not the strings, so both sorts
                // rearrange pointers to the same names.
                std::vector<std::int32_t> ordinals = named.ordinals;
                std::vector<char*> texts = named.texts;
                earlierSort(
                    ordinals.data(), texts.data(), n, -1,
                    [down](std::int32_t a, std::int32_t b) { return down ? a > b : a < b; },
                    [](std::int32_t a, std::int32_t b) { return a == b; });
                sortOrdinalPairs(named.ordinals.data(), named.texts.data(), n, down ? 1 : 0, -1);
                // This compares addresses, not characters, so two entries with the same name still
                // count as different and swapped ties are caught.
                EXPECT_EQ(named.texts, texts) << what;
            }
        }
    }
}

}  // namespace
}  // namespace qel
