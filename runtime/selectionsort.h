#pragma once

// The selection sort that the quicksorts hand their small and their too-deep ranges:
// each pass picks the first (or the last) of the candidates that come first and
// exchanges it into place. Long ranges get the same picks from a tournament tree, so a
// range handed over deep in the recursion costs n log n instead of n squared and its
// equal keys end in the very order the plain passes give them. That holds while
// before() orders the candidates consistently; an item that keeps(i) pins stays
// where the pass starts (a NaN key, which nothing is before).

#include <vector>

namespace qel {

namespace selection {

// Longer ranges than this are picked by the tree.
constexpr int plainAtMost = 64;

// before(i, j): the item at i goes before the one at j. exchange(i, j) swaps them
// (and whatever moves with them).
template <class Before, class Exchange, class Keeps>
void plainPasses(int n, bool lastOfEqual, Before before, Exchange exchange, Keeps keeps) {
    for (int i = 0; i < n - 1; ++i) {
        int best = i;
        if (!keeps(i)) {
            for (int j = i + 1; j < n; ++j) {
                if (lastOfEqual ? !before(best, j) : before(j, best)) best = j;
            }
        }
        exchange(i, best);
    }
}

template <class Before, class Exchange, class Keeps>
void treePasses(int n, bool lastOfEqual, Before before, Exchange exchange, Keeps keeps) {
    int leaves = 1;
    while (leaves < n) leaves *= 2;
    // Each node holds the position its subtree picks, -1 when none is left.
    std::vector<int> node(static_cast<std::size_t>(2 * leaves), -1);
    auto pick = [&](int a, int b) {
        if (a < 0) return b;
        if (b < 0) return a;
        return (lastOfEqual ? before(a, b) : !before(b, a)) ? a : b;
    };
    auto refresh = [&](int leaf) {
        for (int k = (leaf + leaves) / 2; k >= 1; k /= 2) node[k] = pick(node[2 * k], node[2 * k + 1]);
    };
    for (int i = 0; i < n; ++i) node[leaves + i] = i;
    for (int k = leaves - 1; k >= 1; --k) node[k] = pick(node[2 * k], node[2 * k + 1]);
    for (int i = 0; i < n - 1; ++i) {
        const int best = keeps(i) ? i : node[1];
        exchange(i, best);
        node[leaves + i] = -1;
        refresh(i);
        if (best != i) refresh(best);
    }
}

}  // namespace selection

template <class Before, class Exchange, class Keeps>
void selectionSort(int n, bool lastOfEqual, Before before, Exchange exchange, Keeps keeps) {
    if (n <= selection::plainAtMost) {
        selection::plainPasses(n, lastOfEqual, before, exchange, keeps);
    } else {
        selection::treePasses(n, lastOfEqual, before, exchange, keeps);
    }
}

template <class Before, class Exchange>
void selectionSort(int n, bool lastOfEqual, Before before, Exchange exchange) {
    selectionSort(n, lastOfEqual, before, exchange, [](int) { return false; });
}

}  // namespace qel
