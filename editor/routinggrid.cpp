/*
 * Finds a cheapest route between two grid cells by expanding them in order of cost. Unsettled
 * cells sit in a binary min-heap ordered by key_, where slot_ maps heap position to cell and
 * position_ maps back. search() takes the root, relax() offers its four neighbours a lower cost
 * and records the step taken, and popMinimum() retires the root. search() resets neither keys nor
 * heap, so it relies on the state the constructor set up.
 */
#include "editor/routinggrid.h"

#include <numeric>
#include <utility>

namespace qel {

RoutingGrid::RoutingGrid(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      flags_(std::size_t(columns) * rows, 0),
      key_(flags_.size(), unreached),
      dirX_(flags_.size(), 0),
      dirY_(flags_.size(), 0),
      position_(flags_.size()),
      slot_(flags_.size()),
      size_(static_cast<int>(flags_.size())) {
    // Every key is equal, so the cells in index order already form a heap.
    std::iota(position_.begin(), position_.end(), 0);
    std::iota(slot_.begin(), slot_.end(), 0);
}

void RoutingGrid::direction(GridCell c, GridCell d) {
    dirX_[index(c)] = static_cast<std::int8_t>(d.x);
    dirY_[index(c)] = static_cast<std::int8_t>(d.y);
}

void RoutingGrid::swapSlots(int a, int b) {
    std::swap(slot_[a], slot_[b]);
    position_[slot_[a]] = a;
    position_[slot_[b]] = b;
}

// Answers false for a cell already taken off the heap, marked by position -1. The cell moves up if
// its parent's key is larger, else down if a child's is smaller.
bool RoutingGrid::setKey(int cell, std::int32_t key) {
    const int p = position_[cell];
    if (p < 0) return false;
    key_[cell] = key;
    const auto keyAt = [&](int q) { return key_[slot_[q]]; };
    if (p > 0 && keyAt((p - 1) / 2) > key) {
        siftUp(cell);
    } else {
        const int left = 2 * p + 1, right = left + 1;
        if ((left < size_ && keyAt(left) < key) || (right < size_ && keyAt(right) < key)) siftDown(p, size_);
    }
    return true;
}

void RoutingGrid::siftUp(int cell) {
    for (int p = position_[cell]; p > 0;) {
        const int parent = (p - 1) / 2;
        if (key_[slot_[parent]] <= key_[cell]) break;
        swapSlots(p, parent);
        p = parent;
    }
}

void RoutingGrid::siftDown(int position, int count) {
    for (int p = position;;) {
        int child = 2 * p + 1;
        if (child >= count) return;
        // Equal keys take the left child.
        if (child + 1 < count && key_[slot_[child + 1]] < key_[slot_[child]]) ++child;
        if (key_[slot_[p]] <= key_[slot_[child]]) return;
        swapSlots(p, child);
        p = child;
    }
}

// The last leaf fills the root and sinks to its place.
void RoutingGrid::popMinimum() {
    --size_;
    if (size_ <= 0) return;
    position_[slot_[0]] = -1;
    slot_[0] = slot_[size_];
    slot_[size_] = -1;
    position_[slot_[0]] = 0;
    siftDown(0, size_);
}

bool RoutingGrid::relax(GridCell u, int sx, int sy, GridCell target) {
    const GridCell v{u.x + sx, u.y + sy};
    // Every step costs at least 1, so a neighbour whose key is no greater can't be improved. This
    // also keeps settled cells from being touched again.
    if (!contains(v) || key(u) >= key(v)) return true;
    const std::uint8_t f = flags(v);
    if (f & PinCell) return true;
    std::int32_t cost = key(u);
    // Example: from key 10, a straight step right toward the target, across a vertical line, costs
    // 10 + 40 + 2 = 52; with a turn it is 58. Running along that line would add 200 instead of 40.
    if (((f & SharedHorizontal) && sx != 0) || ((f & SharedVertical) && sy != 0)) {
        // Running along a line from the same source pin is almost free.
        cost += 1;
    } else {
        if (f & ObjectEdge) cost += 8;
        if (f & ObjectInside) cost += 40;
        if (f & LineHorizontal) cost += sx != 0 ? 200 : 40;
        if (f & LineVertical) cost += sy != 0 ? 200 : 40;
        if (f & EndLane)
            cost += 1;
        else if (sx != 0)
            cost += sx * (target.x - u.x) < 0 ? 8 : 2;
        else
            cost += sy * (target.y - u.y) < 0 ? 8 : 2;
        // A start cell whose direction is still {0, 0} matches no step, so leaving it costs 6
        // whichever way the route goes.
        if (direction(u) != GridCell{sx, sy}) cost += 6;
    }
    if (cost >= key(v)) return true;
    if (!setKey(index(v), cost)) return false;
    direction(v, {sx, sy});
    return true;
}

bool RoutingGrid::search(GridCell from, GridCell to) {
    setKey(index(from), 0);
    // relax() refuses to enter pin cells, so the target must lose that flag to be reachable. The
    // start needs no such change, as only entered cells are tested.
    clearFlags(to, PinCell);
    static constexpr GridCell steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (;;) {
        // Nothing more can be reached: `to` may have been reached before the search
        // passed beyond it.
        if (size_ <= 0) return key(to) != unreached;
        const int u = slot_[0];
        const std::int32_t k = key_[u];
        if (k == unreached) return key(to) != unreached;
        const GridCell cell{u % columns_, u / columns_};
        // Neighbours get keys above k, so the cell stays at the root while they are updated and
        // popMinimum() removes the right one.
        for (const GridCell s : steps)
            if (!relax(cell, s.x, s.y, to)) return false;
        popMinimum();
        // Cells that tie with the target are still expanded; the search ends at the first one that
        // costs more.
        if (k > key(to)) return true;
    }
}

}  // namespace qel
