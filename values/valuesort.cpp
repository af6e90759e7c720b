#include "values/valuesort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/selectionsort.h"

namespace qel {

namespace {

struct NoCompanion {};

constexpr int selectionLimit = 16;
constexpr int depthLimit = 50;

// One key array, optionally with a parallel companion array that moves along.
// before(a, b): a goes first in the requested order; same(a, b): equal keys.
template <class Key, class Companion, class Before, class Same>
class RangeSort {
public:
    RangeSort(Before before, Same same) : before_(before), same_(same) {}

    void sort(Key* keys, Companion* companions, int n, int depth) {
        ++depth;
        if (n <= selectionLimit || depth > depthLimit) {
            selectionSort(keys, companions, n);
            return;
        }
        const int m = n / 2;
        const Key p = keys[m];
        auto belongsLeft = [&](const Key& k) { return before_(k, p) || same_(k, p); };

        int left = -1;
        int right = n;
        for (;;) {
            ++left;
            while (left < right && belongsLeft(keys[left])) ++left;
            --right;
            while (right > left && !before_(keys[right], p)) --right;
            if (left >= right) break;
            exchange(keys, companions, left, right);
        }

        if (left == 0) {
            exchange(keys, companions, 0, m);
            sort(keys + 1, shifted(companions, 1), n - 1, depth);
            return;
        }
        if (left == n) {
            int k = n - 1;
            while (k > m && !before_(keys[k], p)) --k;
            if (k > m) {
                exchange(keys, companions, m, k);
                sort(keys, companions, k, depth);
            } else {
                sort(keys, companions, m, depth);
            }
            return;
        }
        if (belongsLeft(keys[left])) ++left;
        sort(keys, companions, left, depth);
        sort(keys + left, shifted(companions, left), n - left, depth);
    }

private:
    // NaN keys: nothing goes before them, so a pass that starts at one leaves it there,
    // and no pass picks one elsewhere.
    void selectionSort(Key* keys, Companion* companions, int n) {
        auto alone = [&](int i) { return !same_(keys[i], keys[i]); };
        qel::selectionSort(
            n, false, [&](int i, int j) { return !alone(i) && (alone(j) || before_(keys[i], keys[j])); },
            [&](int i, int j) { exchange(keys, companions, i, j); }, alone);
    }

    static void exchange(Key* keys, Companion* companions, int i, int j) {
        std::swap(keys[i], keys[j]);
        if constexpr (!std::is_same_v<Companion, NoCompanion>) std::swap(companions[i], companions[j]);
    }

    static Companion* shifted(Companion* companions, int by) {
        if constexpr (std::is_same_v<Companion, NoCompanion>) {
            return companions;
        } else {
            return companions + by;
        }
    }

    Before before_;
    Same same_;
};

template <class Key, class Companion, class Before, class Same>
void runSort(Key* keys, Companion* companions, int count, int depth, Before before, Same same) {
    RangeSort<Key, Companion, Before, Same>(before, same).sort(keys, companions, count, depth);
}

// Where no two keys are equal yet told apart, every correct sort gives the answer the
// quicksort above gives, so the library's sort may do the work: always for integers,
// for reals unless a NaN or zeros of both signs are present.
template <class Key, class Before>
bool sortedPlainly(Key* keys, int count, Before before) {
    if constexpr (std::is_floating_point_v<Key>) {
        bool nan = false;
        bool positiveZero = false;
        bool negativeZero = false;
        for (int i = 0; i < count; ++i) {
            const Key k = keys[i];
            nan |= k != k;
            positiveZero |= k == 0 && !std::signbit(k);
            negativeZero |= k == 0 && std::signbit(k);
        }
        if (nan || (positiveZero && negativeZero)) return false;
    }
    std::sort(keys, keys + count, before);
    return true;
}

template <class Key>
void sortNumbers(Key* keys, int count, int descending) {
    if (count < 2) return;
    auto same = [](Key a, Key b) { return a == b; };
    auto sortBy = [&](auto before) {
        if (!sortedPlainly(keys, count, before)) runSort<Key, NoCompanion>(keys, nullptr, count, -1, before, same);
    };
    if (static_cast<std::int16_t>(descending) != 0) {
        sortBy([](Key a, Key b) { return a > b; });
    } else {
        sortBy([](Key a, Key b) { return a < b; });
    }
}

bool lowByteSet(int flag) { return static_cast<std::int8_t>(flag) != 0; }

}  // namespace

void sortReals(double* keys, int count, int descending) { sortNumbers(keys, count, descending); }

void sortLongs(std::int32_t* keys, int count, int descending) { sortNumbers(keys, count, descending); }

void sortShorts(std::int16_t* keys, int count, int descending) { sortNumbers(keys, count, descending); }

void sortDoublePairs(double* pairs, int count, int field, int descending) {
    struct Pair {
        double field[2];
    };
    if (count < 2) return;
    static_assert(sizeof(Pair) == 2 * sizeof(double));
    auto* keys = reinterpret_cast<Pair*>(pairs);
    const bool down = static_cast<std::int16_t>(descending) != 0;
    auto before = [field, down](const Pair& a, const Pair& b) {
        return down ? a.field[field] > b.field[field] : a.field[field] < b.field[field];
    };
    auto same = [field](const Pair& a, const Pair& b) { return a.field[field] == b.field[field]; };
    // Pairs with equal keys that differ send the original to the quicksort.
    const std::vector<Pair> original(keys, keys + count);
    if (std::none_of(keys, keys + count, [&](const Pair& p) { return !same(p, p); })) {
        std::sort(keys, keys + count, before);
        bool toldApart = false;
        for (int i = 1; i < count && !toldApart; ++i) {
            toldApart = same(keys[i - 1], keys[i]) && std::memcmp(&keys[i - 1], &keys[i], sizeof(Pair)) != 0;
        }
        if (!toldApart) return;
        std::copy(original.begin(), original.end(), keys);
    }
    runSort<Pair, NoCompanion>(keys, nullptr, count, -1, before, same);
}

void sortOrdinalPairs(std::int32_t* ordinals, char** texts, int count, int descending, int depth) {
    const bool down = lowByteSet(descending);
    runSort(
        ordinals, texts, count, depth, [down](std::int32_t a, std::int32_t b) { return down ? a > b : a < b; },
        [](std::int32_t a, std::int32_t b) { return a == b; });
}

void sortTextPairs(char** texts, std::int32_t* ordinals, int count, int descending,
                   std::int16_t (*compare)(const char*, const char*), int depth) {
    const bool down = lowByteSet(descending);
    runSort(
        texts, ordinals, count, depth,
        [down, compare](const char* a, const char* b) {
            const int order = compare(a, b);
            return down ? order > 0 : order < 0;
        },
        [compare](const char* a, const char* b) { return compare(a, b) == 0; });
}

}  // namespace qel
