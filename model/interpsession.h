#pragma once

// The values the interpretive engine of the 3.x mode keeps once for the whole
// environment, and the record that error pins deliver (kept by both engines).

#include <cstdint>

namespace qel {

class Record;

struct InterpSession {
    // The lowest thread priority served; never below 1.
    std::int32_t priorityLevel = 1;
    // Pause requests not yet taken; a second one before the engine checks aborts.
    std::int32_t pauseRequests = 0;
    // On only while a step out runs: an object marked as its target then stops the run.
    bool specialBreakpoints = false;
    // Moves whenever a thread or a task is given work, woken, ended, emptied, stacked or
    // given another priority, but by the running task's own steps on its own threads
    // (a loop taking its body up again, an object blocking or finishing): where it has not
    // moved over a step, every other task that only waited before it still only waits.
    std::uint32_t workGiven = 0;

    void lowerPriorityLevel() {
        if (priorityLevel > 1) --priorityLevel;
    }
    void noteWorkGiven() { ++workGiven; }
    void reset();
};

// The one instance; the engine reads it on every step, so the access is inline.
extern constinit InterpSession theInterpSession;
inline InterpSession& interpSession() { return theInterpSession; }

// The record of the last error an engine handed to an error pin: Number, Message, More
// (the error's information lines), Title and Type. Noting a new one frees the old.
Record* lastErrorRecord();
void noteLastErrorRecord(int number, const char* title, const char* type);
void forgetLastErrorRecord();

}  // namespace qel
