#include "engine/greenthread.h"

#include <algorithm>

namespace qel {

void GreenThread::reset() {
    resume = nullptr;
    top = nullptr;
    boosted = false;
    next = prev = nullptr;
    children.clear();
    parent = nullptr;
    slice = -1;
    suspendCount = 0;
    awaited = nullptr;
    savedError = 0;
}

void GreenThread::removeChild(GreenThread* child) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) children.erase(it);
}

void ThreadQueue::attach(GreenThread* sentinel) {
    head_ = sentinel;
    if (head_) head_->next = head_->prev = head_;
}

bool ThreadQueue::holds(const GreenThread* t) const {
    for (const GreenThread* s = head_->next; s != head_; s = s->next)
        if (s == t) return true;
    return false;
}

void ThreadQueue::pushFront(GreenThread* t) {
    unlink(t);
    t->prev = head_;
    t->next = head_->next;
    head_->next->prev = t;
    head_->next = t;
}

void ThreadQueue::pushBack(GreenThread* t) {
    unlink(t);
    t->next = head_;
    t->prev = head_->prev;
    head_->prev->next = t;
    head_->prev = t;
}

GreenThread* ThreadQueue::popFront() {
    GreenThread* t = first();
    if (t) unlink(t);
    return t;
}

void ThreadQueue::unlink(GreenThread* t) {
    if (!t->next) return;
    t->prev->next = t->next;
    t->next->prev = t->prev;
    t->next = t->prev = nullptr;
}

}  // namespace qel
