#pragma once

// The green threads of the p-code engine and the intrusive queues that hold them. A
// queue is a circular doubly linked list through the threads' own links, headed by a
// sentinel record, so moving a thread between queues is a few pointer writes.

#include <cstdint>
#include <vector>

namespace qel {

struct RunInstr;
struct StackFrame;

struct GreenThread {
    const RunInstr* resume = nullptr;  // where the thread goes on
    StackFrame* top = nullptr;
    bool boosted = false;              // not rotated at the end of its slices
    GreenThread* next = nullptr;       // links of the queue it is in; nil when in none
    GreenThread* prev = nullptr;
    // Kept by the record across its reuses, so a warm pool allocates nothing.
    std::vector<GreenThread*> children;
    GreenThread* parent = nullptr;
    std::int32_t id = 0;
    std::int32_t slice = -1;           // instructions left in the slice
    std::int32_t suspendCount = 0;
    GreenThread* awaited = nullptr;    // the thread it waits for
    std::int32_t savedError = 0;       // the number its error handler was entered with
    // Body threads running on this thread's stack (StackFrame::bodyHere): the thread
    // stands for the innermost of them.
    std::int32_t bodiesHere = 0;

    // Clears every field but the id and the children's storage.
    void reset();
    void removeChild(GreenThread* child);
};

class ThreadQueue {
public:
    // The sentinel is a record of the engine's pool; the queue does not own it.
    explicit ThreadQueue(GreenThread* sentinel = nullptr) { attach(sentinel); }
    void attach(GreenThread* sentinel);
    GreenThread* sentinel() const { return head_; }

    bool empty() const { return head_->next == head_; }
    GreenThread* first() const { return empty() ? nullptr : head_->next; }
    // Nil at the end.
    GreenThread* nextAfter(const GreenThread* t) const { return t->next == head_ ? nullptr : t->next; }
    bool holds(const GreenThread* t) const;
    // True when the thread is the only one.
    bool holdsOnly(const GreenThread* t) const { return head_->next == t && t->next == head_; }
    // Inline: every call of a user function moves threads between queues several times.
    void pushFront(GreenThread* t) {
        unlink(t);
        linkBetween(t, head_, head_->next);
    }
    void pushBack(GreenThread* t) {
        unlink(t);
        linkBetween(t, head_->prev, head_);
    }
    // Puts t just before another thread of some queue.
    static void insertBefore(GreenThread* t, GreenThread* at) {
        unlink(t);
        linkBetween(t, at->prev, at);
    }
    GreenThread* popFront() {
        GreenThread* t = first();
        if (t) unlink(t);
        return t;
    }
    // Takes the thread out of whatever queue holds it.
    static void unlink(GreenThread* t) {
        if (!t->next) return;
        t->prev->next = t->next;
        t->next->prev = t->prev;
        t->next = t->prev = nullptr;
    }

private:
    static void linkBetween(GreenThread* t, GreenThread* before, GreenThread* after) {
        t->prev = before;
        t->next = after;
        before->next = t;
        after->prev = t;
    }

    GreenThread* head_ = nullptr;
};

}  // namespace qel
