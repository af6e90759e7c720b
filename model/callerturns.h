#pragma once

// Callers of one function taking turns at it, first come first served: how many are
// inside or waiting, and the waiting ones in the order they came.

#include <cstdint>
#include <deque>

namespace qel {

class NPortDevice;

class CallerTurns {
public:
    // True when the caller must wait until it is woken: someone holds the function.
    bool take(NPortDevice* caller) {
        if (++count_ == 1) return false;
        waiting_.push_back(caller);
        return true;
    }
    // The holder lets go: the caller whose turn it is now, to be woken; nil when none
    // waits. Nothing happens when nobody holds the function.
    NPortDevice* release() {
        if (count_ == 0 || --count_ == 0 || waiting_.empty()) return nullptr;
        NPortDevice* next = waiting_.front();
        waiting_.pop_front();
        return next;
    }
    // A run that ended part-way leaves no caller holding or waiting.
    void clear() {
        count_ = 0;
        waiting_.clear();
    }
    std::int32_t count() const { return count_; }

private:
    std::int32_t count_ = 0;
    std::deque<NPortDevice*> waiting_;
};

// A compiled or remote function: callers in compiled code hold it around their call,
// and the one that meets it held waits its turn.
class TurnTaker {
public:
    bool lockUF(NPortDevice* caller) { return turns_.take(caller); }
    // Wakes the next caller as its object's engine wakes a blocked object.
    void unlockUF();
    std::int32_t lockCount() const { return turns_.count(); }

protected:
    ~TurnTaker() = default;
    void clearTurns() { turns_.clear(); }

private:
    CallerTurns turns_;
};

}  // namespace qel
