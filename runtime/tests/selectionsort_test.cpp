/*
 * Checks that selectionSort leaves items in exactly the order plain selection passes would, equal
 * and NaN keys included. Each shape of keys is made once, copied, and put in order both by
 * plainSelection and by selectionSort, which reaches the items only by index through the
 * callbacks. The tags, numbered by starting position, are then compared.
 */
#include "runtime/selectionsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qel {
namespace {

// Keys with a tag each, so the order of equal keys shows.
using Item = std::pair<double, int>;

std::vector<Item> shaped(const std::string& shape, int n) {
    // Seeded by the length, so a shape has the same keys on every run.
    std::mt19937 random(static_cast<unsigned>(n));
    std::vector<Item> items;
    for (int i = 0; i < n; ++i) {
        double k = 0;
        // Whole-number division, which makes runs of three equal keys: 0, 0, 0, 1, 1, 1.
        if (shape == "sorted") k = i / 3;
        if (shape == "reversed") k = (n - i) / 3;
        if (shape == "few") k = i % 4;
        if (shape == "pipe") k = std::min(i, n - i);
        if (shape == "sawtooth") k = i % 37;
        if (shape == "random") k = static_cast<double>(random() % 50);
        if (shape == "nan" && i % 7 == 3) k = std::numeric_limits<double>::quiet_NaN();
        if (shape == "nan" && i % 7 != 3) k = static_cast<double>(random() % 20);
        items.emplace_back(k, i);
    }
    return items;
}

// The passes written out plainly: what the tree must reproduce.
void plainSelection(std::vector<Item>& v, bool lastOfEqual) {
    const int n = static_cast<int>(v.size());
    for (int i = 0; i < n - 1; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j) {
            // With "<=" a later equal key takes over, so the last of them wins; with "<" the first
            // does. Comparisons with NaN are false, so a NaN at i stays in place.
            if (lastOfEqual ? v[j].first <= v[best].first : v[j].first < v[best].first) best = j;
        }
        std::swap(v[i], v[best]);
    }
}

TEST(SelectionSort, LongRangesEndAsThePlainPassesLeaveThem) {
    for (const char* shape : {"sorted", "reversed", "few", "pipe", "sawtooth", "random", "nan"}) {
        for (int n : {0, 1, 2, 64, 65, 66, 200, 1000}) {
            for (bool last : {false, true}) {
                if (last && std::string(shape) == "nan") continue;  // NaN keys are only pinned for the first of equal
                std::vector<Item> expected = shaped(shape, n);
                std::vector<Item> got = expected;
                plainSelection(expected, last);
                // Marks the keys that the plain pass leaves where it finds them. The order below
                // puts them after all numbers, so they are not picked while a number remains.
                auto alone = [&](int i) { return std::isnan(got[i].first); };
                selectionSort(
                    n, last,
                    [&](int i, int j) { return !alone(i) && (alone(j) || got[i].first < got[j].first); },
                    [&](int i, int j) { std::swap(got[i], got[j]); }, alone);
                ASSERT_EQ(got.size(), expected.size());
                for (std::size_t i = 0; i < got.size(); ++i) {
                    // Tags are compared because equal keys look alike and a NaN does not even
                    // equal itself.
                    ASSERT_EQ(got[i].second, expected[i].second) << shape << " n=" << n << " last=" << last << " at " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace qel
