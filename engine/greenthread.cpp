/*
 * Resets thread records for reuse and does the parts of child and queue handling that need a
 * search or a setup.
 */
#include "engine/greenthread.h"

#include <algorithm>

namespace qel {

void GreenThread::reset() {
    resume = nullptr;
    top = nullptr;
    boosted = false;
    // The neighbours are not told, so the thread must have left its queue before.
    next = prev = nullptr;
    children.clear();
    parent = nullptr;
    slice = -1;
    suspendCount = 0;
    awaited = nullptr;
    savedError = 0;
    bodiesHere = 0;
}

void GreenThread::removeChild(GreenThread* child) {
    // Most often the last one made, as when a body's one thread ends.
    if (!children.empty() && children.back() == child) {
        children.pop_back();
        return;
    }
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) children.erase(it);
}

void ThreadQueue::attach(GreenThread* sentinel) {
    head_ = sentinel;
    // A sentinel linked to itself is the empty queue; the walk in holds ends on reaching it.
    if (head_) head_->next = head_->prev = head_;
}

bool ThreadQueue::holds(const GreenThread* t) const {
    for (const GreenThread* s = head_->next; s != head_; s = s->next)
        if (s == t) return true;
    return false;
}

}  // namespace qel
