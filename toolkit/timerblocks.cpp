/*
 * Keeps the event loop's timers in one table and runs their blocks when due. Times are in seconds,
 * and add, fireDue and millisecondsToNext must be given now from the same clock.
 */
#include "toolkit/timerblocks.h"

#include <algorithm>
#include <cmath>

#include "runtime/block.h"

namespace qel {

namespace {

// The window system's shortest period: a shorter one would keep the loop awake.
constexpr double shortestPeriod = 0.010;

}  // namespace

TimerBlocks& TimerBlocks::instance() {
    // Never destroyed: blocks of timers still running at exit stay reachable.
    static TimerBlocks* table = new TimerBlocks;
    return *table;
}

std::int16_t TimerBlocks::add(int milliseconds, Block* block, double now) {
    // The search ends only while some id is free.
    do {
        lastId_ = lastId_ == 65535 ? 1 : lastId_ + 1;
    } while (find(static_cast<std::int16_t>(lastId_)));
    // Counts above 32767 turn negative here, 40000 into -25536; lookups cast the same way, so
    // either form finds the timer.
    const auto id = static_cast<std::int16_t>(lastId_);
    const double period = std::max(milliseconds / 1000.0, shortestPeriod);
    entries_.push_back({id, block, period, now + period});
    return id;
}

const TimerBlocks::Entry* TimerBlocks::find(int id) const {
    for (const Entry& e : entries_)
        if (e.id == static_cast<std::int16_t>(id)) return &e;
    return nullptr;
}

Block* TimerBlocks::mapHandleToBlock(int id) const {
    const Entry* e = find(id);
    return e ? e->block : nullptr;
}

void TimerBlocks::removeHandleBlockPair(int id) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [id](const Entry& e) { return e.id == static_cast<std::int16_t>(id); });
    if (it == entries_.end()) return;
    Block* block = it->block;
    // The entry goes first, so the table holds no pointer to a block being freed.
    entries_.erase(it);
    block->free();
}

void TimerBlocks::fireDue(double now) {
    std::vector<std::int16_t> due;
    for (Entry& e : entries_)
        if (e.due <= now) {
            // Counted from now, so missed periods are not made up: a 0.1 second timer due at 1.0
            // but fired at 1.35 is due next at 1.45.
            e.due = now + e.period;
            due.push_back(e.id);
        }
    // Blocks may change entries_, so ids are looked up afresh, and a timer removed by an earlier
    // block is skipped.
    for (const std::int16_t id : due)
        if (Block* block = mapHandleToBlock(id)) block->execute();
}

int TimerBlocks::millisecondsToNext(double now) const {
    if (entries_.empty()) return -1;
    double next = entries_.front().due;
    for (const Entry& e : entries_) next = std::min(next, e.due);
    // Whole milliseconds; the tolerance keeps rounding noise from adding one.
    return next <= now ? 0 : static_cast<int>(std::ceil((next - now) * 1000.0 - 1e-6));
}

}  // namespace qel
