#pragma once

// The grid over which the router lays out one line: a cell per grid unit of the routing
// area, flags saying what stands in each, and the cheapest-path search over it with an
// indexed binary heap as its queue. A search runs from the destination's route end
// toward the source's; each cell reached keeps the step by which it was entered, so the
// path is read back from the source's end.

#include <cstdint>
#include <vector>

namespace qel {

struct GridCell {
    int x = 0, y = 0;
    bool operator==(const GridCell&) const = default;
};

class RoutingGrid {
public:
    enum Flag : std::uint8_t {
        EndLane = 1,
        ObjectEdge = 2,
        ObjectInside = 4,
        LineHorizontal = 8,
        LineVertical = 16,
        SharedHorizontal = 32,
        SharedVertical = 64,
        PinCell = 128,
    };
    static constexpr std::int32_t unreached = 2147483647;
    // Fifteen bytes a cell: a grid over a whole 16-bit work area would take hundreds of
    // megabytes, so a larger one is not made (about 15 MB at most).
    static constexpr std::int64_t maxCells = std::int64_t(1) << 20;

    RoutingGrid(int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool contains(GridCell c) const { return c.x >= 0 && c.x < columns_ && c.y >= 0 && c.y < rows_; }

    std::uint8_t flags(GridCell c) const { return flags_[index(c)]; }
    void setFlags(GridCell c, std::uint8_t f) { flags_[index(c)] = f; }
    void addFlags(GridCell c, std::uint8_t f) { flags_[index(c)] |= f; }
    void clearFlags(GridCell c, std::uint8_t f) { flags_[index(c)] &= std::uint8_t(~f); }
    GridCell direction(GridCell c) const { return {dirX_[index(c)], dirY_[index(c)]}; }
    void direction(GridCell c, GridCell d);
    std::int32_t key(GridCell c) const { return key_[index(c)]; }

    // Cheapest path from `from` to `to`; false when `to` cannot be reached.
    bool search(GridCell from, GridCell to);

private:
    int index(GridCell c) const { return c.y * columns_ + c.x; }
    // False for a cell that has left the queue: the search then gives up.
    bool setKey(int cell, std::int32_t key);
    void siftUp(int cell);
    void siftDown(int position, int count);
    void popMinimum();
    bool relax(GridCell u, int sx, int sy, GridCell target);
    void swapSlots(int a, int b);

    int columns_;
    int rows_;
    std::vector<std::uint8_t> flags_;
    std::vector<std::int32_t> key_;
    std::vector<std::int8_t> dirX_, dirY_;
    std::vector<std::int32_t> position_;  // of each cell in the queue, -1 once it left
    std::vector<std::int32_t> slot_;      // the cell at each queue position
    int size_;
};

}  // namespace qel
