#pragma once

// The timers of the event loop: a block for each 16-bit timer id, with its period and
// the time it is due next. The loop fires what is due whenever it dispatches messages
// and sleeps no longer than until the next timer.

#include <cstdint>
#include <vector>

namespace qel {

class Block;

class TimerBlocks {
public:
    // The one table of the process.
    static TimerBlocks& instance();

    // Takes the block; ids count up from 1 and wrap after 65535, skipping ids in use.
    std::int16_t add(int milliseconds, Block* block, double now);
    Block* mapHandleToBlock(int id) const;
    // Frees the block of the id; an unknown id is ignored.
    void removeHandleBlockPair(int id);
    // Sends execute to each timer that is due; it is due again a period later. A block
    // may kill or start timers.
    void fireDue(double now);
    // Milliseconds until the next timer is due, 0 when one is, -1 without timers.
    int millisecondsToNext(double now) const;
    int size() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        std::int16_t id;
        Block* block;
        double period;
        double due;
    };
    const Entry* find(int id) const;

    std::vector<Entry> entries_;
    std::uint16_t lastId_ = 0;
};

}  // namespace qel
