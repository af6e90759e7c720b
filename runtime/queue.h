#pragma once

// First-in first-out list with a cheap insertion at the front: it keeps up to eight
// free slots before its first element for pushes, and reclaims the slots that pops
// leave at the next add that finds the array full. The engines build threads on it.

#include "runtime/list.h"

namespace qel {

class Queue : public List {
    QEL_CLASS(Queue, List)
public:
    // Inline while there is room: a re-armed loop body queues its object every turn.
    List* add(Object* x) override {
        if (start_ == end_) start_ = end_ = 0;
        if (end_ >= capacity_) makeRoom();
        elements_[end_++] = x;
        return this;
    }
    Queue* push(Object* x);
    // The engines pop once or more per object they run: inline.
    Object* pop() {
        if (start_ >= end_) return nullptr;
        Object* x = elements_[start_];
        elements_[start_++] = nullptr;
        return x;
    }

private:
    // Reclaims the popped slots, or grows the array, for one more element at end.
    void makeRoom();
};

}  // namespace qel
