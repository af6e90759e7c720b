/*
 * Sorts object pointers in place by quicksort, sending the comparison selector to decide each
 * order. idSort resolves the selector once, then sortRange splits around a pivot and recurses,
 * while short or too deeply nested ranges go to a selection sort.
 */
#include "runtime/idsort.h"

#include <utility>

#include "runtime/msgruntime.h"
#include "runtime/object.h"
#include "runtime/selectionsort.h"

namespace qel {

int idSortDepth = -1;

namespace {

constexpr int selectionSortBelow = 16;
constexpr int maxQuicksortDepth = 50;

// The destructor lowers the depth again, also when a comparison throws.
struct DepthLevel {
    DepthLevel() { ++idSortDepth; }
    ~DepthLevel() { --idSortDepth; }
    DepthLevel(const DepthLevel&) = delete;
    DepthLevel& operator=(const DepthLevel&) = delete;
};

int order(Object* receiver, Object* argument, SelectorId sel) {
    return static_cast<int>(msgLookup(receiver, sel)(receiver, sel, reinterpret_cast<Word>(argument), 0, 0));
}

void selectionPasses(Object** e, int n, SelectorId sel) {
    selectionSort(
        n, false, [&](int i, int j) { return order(e[i], e[j], sel) < 0; },
        [&](int i, int j) { std::swap(e[i], e[j]); });
}

void sortRange(Object** e, int n, SelectorId sel) {
    const DepthLevel level;
    if (n < 2) return;
    // Beyond depth 50 a range is finished without further recursion, which bounds the stack use
    // even when the splits are lopsided.
    if (n < selectionSortBelow || idSortDepth > maxQuicksortDepth) {
        selectionPasses(e, n, sel);
        return;
    }
    // A pivot from the middle splits already ordered input evenly.
    std::swap(e[0], e[n / 2]);
    Object* pivot = e[0];
    int i = 1;
    int j = n - 1;
    for (;;) {
        while (i <= j && order(e[i], pivot, sel) <= 0) ++i;
        while (j >= i && order(e[j], pivot, sel) >= 0) --j;
        if (i >= j) break;
        std::swap(e[i], e[j]);
    }
    // e[i - 1] is the last element not above the pivot, so this puts the pivot in its final place.
    // Shown on a short range, 5 7 3 9 leaves the loop as 5 3 7 9 and becomes 3 5 7 9.
    std::swap(e[0], e[i - 1]);
    sortRange(e, i - 1, sel);
    sortRange(e + i, n - i, sel);
}

}  // namespace

void idSort(Object** elements, int n, Selector comparator) {
    const SelectorId sel = msgIsSelectorId(comparator.value) ? static_cast<SelectorId>(comparator.value)
                                                             : msgSelectorIdForName(comparator);
    sortRange(elements, n, sel);
}

}  // namespace qel
