#include "values/valuesort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/selectionsort.h"

namespace qel {

namespace {

struct NoCompanion {};

constexpr int selectionLimit = 16;
constexpr int depthLimit = 50;

// The partition step around the pivot p: the keys that go before it or equal it gather
// on the left. Answers where the scan from the left stopped last.
template <class Key, class BelongsLeft, class Before, class Exchange>
int partitionAround(const Key* keys, int n, const Key& p, BelongsLeft belongsLeft, Before before, Exchange exchange) {
    int left = -1;
    int right = n;
    for (;;) {
        ++left;
        while (left < right && belongsLeft(keys[left])) ++left;
        --right;
        while (right > left && !before(keys[right], p)) --right;
        if (left >= right) return left;
        exchange(left, right);
    }
}

// Every key belongs left of the pivot p in the middle: the keys equal to it at the end
// stay, and the last other key takes the pivot's place. Answers how many keys remain.
template <class Key, class Before, class Exchange>
int settleTheLast(const Key* keys, int n, const Key& p, Before before, Exchange exchange) {
    const int m = n / 2;
    int k = n - 1;
    while (k > m && !before(keys[k], p)) --k;
    if (k > m) exchange(m, k);
    return k;
}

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
        auto swap = [&](int i, int j) { exchange(keys, companions, i, j); };

        int left = partitionAround(keys, n, p, belongsLeft, before_, swap);
        if (left == 0) {
            exchange(keys, companions, 0, m);
            sort(keys + 1, shifted(companions, 1), n - 1, depth);
            return;
        }
        if (left == n) {
            sort(keys, companions, settleTheLast(keys, n, p, before_, swap), depth);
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

// The keys that are equal yet told apart, and the least and greatest key. Where none
// are told apart, every correct sort gives the quicksort's answer, so a faster sort may
// do the work.
enum class TiedApart { None, Zeros, Nans };

struct KeySurvey {
    TiedApart tied;
    double least;
    double greatest;
};

KeySurvey surveyed(const double* keys, int count) {
    bool nan = false;
    bool positiveZero = false;
    bool negativeZero = false;
    double least = keys[0];
    double greatest = keys[0];
    for (int i = 0; i < count; ++i) {
        const double k = keys[i];
        nan |= k != k;
        positiveZero |= k == 0 && !std::signbit(k);
        negativeZero |= k == 0 && std::signbit(k);
        least = k < least ? k : least;
        greatest = k > greatest ? k : greatest;
    }
    if (nan) return {TiedApart::Nans, least, greatest};
    return {positiveZero && negativeZero ? TiedApart::Zeros : TiedApart::None, least, greatest};
}

// Keys whose equal ones cannot be told apart and that are already in order, or in
// reverse order, need only a look.
template <class Key, class Before>
bool inOrderOrReversed(Key* keys, int count, Before before) {
    if (std::is_sorted(keys, keys + count, before)) return true;
    if (!std::is_sorted(keys, keys + count, [&](Key a, Key b) { return before(b, a); })) return false;
    std::reverse(keys, keys + count);
    return true;
}

// The key's bits as an unsigned number that orders as the key does: integers with the
// sign bit flipped; reals (not NaN) with every bit of a negative flipped, else the sign bit.
template <class Key>
auto ascendingBits(Key k) {
    if constexpr (std::is_floating_point_v<Key>) {
        const auto bits = std::bit_cast<std::uint64_t>(k);
        return bits >> 63 ? ~bits : bits | std::uint64_t{1} << 63;
    } else {
        using Bits = std::make_unsigned_t<Key>;
        return static_cast<Bits>(static_cast<Bits>(k) ^ static_cast<Bits>(Bits{1} << (8 * sizeof(Key) - 1)));
    }
}

constexpr int radixFrom = 512;

// Keys whose equal ones cannot be told apart (no NaN among reals), by their bytes from
// the lowest: each pass moves them stably by one byte into the other block, and a byte
// that every key shares takes no pass. The library's sort serves short arrays and any
// whose second block cannot be had.
template <class Key>
void sortPlainly(Key* keys, int count, bool descending) {
    const auto before = [descending](Key a, Key b) { return descending ? a > b : a < b; };
    if (inOrderOrReversed(keys, count, before)) return;
    std::unique_ptr<Key[]> spare(count >= radixFrom ? new (std::nothrow) Key[static_cast<std::size_t>(count)] : nullptr);
    if (!spare) {
        std::sort(keys, keys + count, before);
        return;
    }
    using Bits = decltype(ascendingBits(Key{}));
    constexpr int bytes = sizeof(Bits);
    // Flipping every bit reverses the order.
    const Bits flip = descending ? static_cast<Bits>(~Bits{0}) : Bits{0};
    auto ordered = [flip](Key k) { return static_cast<Bits>(ascendingBits(k) ^ flip); };
    // Counted in two halves, so that runs of one byte value make two chains of additions.
    int counts[bytes][256] = {};
    int evens[bytes][256] = {};
    for (int i = 0; i + 1 < count; i += 2) {
        const Bits u = ordered(keys[i]);
        const Bits w = ordered(keys[i + 1]);
        for (int b = 0; b < bytes; ++b) {
            ++evens[b][(u >> (8 * b)) & 0xFF];
            ++counts[b][(w >> (8 * b)) & 0xFF];
        }
    }
    if (count % 2) {
        const Bits u = ordered(keys[count - 1]);
        for (int b = 0; b < bytes; ++b) ++counts[b][(u >> (8 * b)) & 0xFF];
    }
    for (int b = 0; b < bytes; ++b)
        for (int d = 0; d < 256; ++d) counts[b][d] += evens[b][d];
    Key* from = keys;
    Key* to = spare.get();
    for (int b = 0; b < bytes; ++b) {
        int* slots = counts[b];
        if (slots[(ordered(from[0]) >> (8 * b)) & 0xFF] == count) continue;
        int start = 0;
        for (int d = 0; d < 256; ++d) start += std::exchange(slots[d], start);
        for (int i = 0; i < count; ++i) to[slots[(ordered(from[i]) >> (8 * b)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys) std::copy(from, from + count, keys);
}

// Reals without NaN whose zeros have both signs, in the quicksort's order: the zeros are
// the only keys told apart, so its steps are followed only down ranges that may hold
// zeros and every other range goes to the plain sort. A range carries bounds (no key
// goes before first, none after last); a step whose pivot is known to be the least or the
// greatest key skips the scan that would find nothing, so runs of such steps, which a
// pivot from many equal keys gives, cost no more than the keys they set aside.
template <class Before>
class ZeroTrail {
public:
    ZeroTrail(Before before, bool descending) : before_(before), descending_(descending) {}

    void sort(double* keys, int n, int depth, double first, double last) {
        ++depth;
        if (before_(0.0, first) || before_(last, 0.0)) {
            sortPlainly(keys, n, descending_);
            return;
        }
        // All keys equal: no step moves any.
        if (!before_(first, last)) return;
        if (n <= selectionLimit) {
            qel::selectionSort(
                n, false, [&](int i, int j) { return before_(keys[i], keys[j]); },
                [&](int i, int j) { std::swap(keys[i], keys[j]); });
            return;
        }
        if (depth > depthLimit) {
            deepSelection(keys, n);
            return;
        }
        const int m = n / 2;
        const double p = keys[m];
        auto swap = [keys](int i, int j) { std::swap(keys[i], keys[j]); };
        if (!before_(first, p)) {
            // Only the leading keys equal to the pivot stay left; with none, the pivot
            // moves to the front.
            int left = 0;
            while (left < n && !before_(p, keys[left])) ++left;
            if (left == 0) {
                swap(0, m);
                sort(keys + 1, n - 1, depth, p, last);
            } else if (left < n) {
                sort(keys + left, n - left, depth, p, last);
            }
            return;
        }
        if (!before_(p, last)) {
            sort(keys, settleTheLast(keys, n, p, before_, swap), depth, first, p);
            return;
        }
        auto belongsLeft = [&](double k) { return before_(k, p) || k == p; };
        int left = partitionAround(keys, n, p, belongsLeft, before_, swap);
        if (left == 0) {
            swap(0, m);
            sort(keys + 1, n - 1, depth, p, last);
            return;
        }
        if (left == n) {
            sort(keys, settleTheLast(keys, n, p, before_, swap), depth, first, p);
            return;
        }
        if (belongsLeft(keys[left])) ++left;
        sort(keys, left, depth, first, p);
        sort(keys + left, n - left, depth, p, last);
    }

private:
    // The selection passes' order. Zeros move only while the keys before them are picked;
    // after that each pass takes the first zero left, so they end in the order those
    // passes leave them, and the keys after them may go in any order.
    void deepSelection(double* keys, int n) {
        const int ahead = static_cast<int>(std::count_if(keys, keys + n, [&](double k) { return before_(k, 0.0); }));
        if (ahead > 0) pickAhead(keys, n, ahead);
        std::vector<double> zeros;
        double* after = keys + ahead;
        for (double* k = keys + ahead; k < keys + n; ++k) {
            if (*k == 0)
                zeros.push_back(*k);
            else
                *after++ = *k;
        }
        std::copy_backward(keys + ahead, after, keys + n);
        std::copy(zeros.begin(), zeros.end(), keys + ahead);
        sortPlainly(keys + ahead + zeros.size(), n - ahead - static_cast<int>(zeros.size()), descending_);
    }

    // The passes that pick the keys before zero. When the turn of a group of equal keys
    // comes, the passes take them in the order of their places then; a key a pick moves
    // away held the first place of its own group, and takes the picked key's place. So
    // each group keeps its places in a heap, least first.
    void pickAhead(double* keys, int n, int ahead) {
        std::vector<int> places;
        for (int i = 0; i < n; ++i)
            if (before_(keys[i], 0.0)) places.push_back(i);
        std::stable_sort(places.begin(), places.end(), [&](int a, int b) { return before_(keys[a], keys[b]); });
        std::vector<int> groupAt(static_cast<std::size_t>(n), -1);
        std::vector<int> groupStart;
        for (int j = 0; j < ahead; ++j) {
            if (j == 0 || before_(keys[places[j - 1]], keys[places[j]])) groupStart.push_back(j);
            groupAt[places[j]] = static_cast<int>(groupStart.size()) - 1;
        }
        groupStart.push_back(ahead);
        const auto leastFirst = std::greater<int>();
        int target = 0;
        for (std::size_t g = 0; g + 1 < groupStart.size(); ++g) {
            int* const first = places.data() + groupStart[g];
            int* const last = places.data() + groupStart[g + 1];
            std::sort(first, last);
            for (const int* picked = first; picked < last; ++picked, ++target) {
                if (*picked == target) continue;
                const int moved = groupAt[target];
                std::swap(keys[target], keys[*picked]);
                std::swap(groupAt[target], groupAt[*picked]);
                if (moved < 0) continue;
                int* const heap = places.data() + groupStart[moved];
                int* const end = places.data() + groupStart[moved + 1];
                std::pop_heap(heap, end, leastFirst);
                end[-1] = *picked;
                std::push_heap(heap, end, leastFirst);
            }
        }
    }

    Before before_;
    bool descending_;
};

void sortRealKeys(double* keys, int count, bool descending) {
    auto sortBy = [&](auto before) {
        const KeySurvey survey = surveyed(keys, count);
        switch (survey.tied) {
        case TiedApart::None: sortPlainly(keys, count, descending); break;
        case TiedApart::Zeros:
            ZeroTrail<decltype(before)>(before, descending)
                .sort(keys, count, -1, descending ? survey.greatest : survey.least,
                      descending ? survey.least : survey.greatest);
            break;
        case TiedApart::Nans:
            runSort<double, NoCompanion>(keys, nullptr, count, -1, before, [](double a, double b) { return a == b; });
            break;
        }
    };
    if (descending) {
        sortBy([](double a, double b) { return a > b; });
    } else {
        sortBy([](double a, double b) { return a < b; });
    }
}

bool lowByteSet(int flag) { return static_cast<std::int8_t>(flag) != 0; }

}  // namespace

void sortReals(double* keys, int count, int descending) {
    if (count >= 2) sortRealKeys(keys, count, static_cast<std::int16_t>(descending) != 0);
}

void sortLongs(std::int32_t* keys, int count, int descending) {
    if (count >= 2) sortPlainly(keys, count, static_cast<std::int16_t>(descending) != 0);
}

void sortShorts(std::int16_t* keys, int count, int descending) {
    if (count >= 2) sortPlainly(keys, count, static_cast<std::int16_t>(descending) != 0);
}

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
