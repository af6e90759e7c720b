/*
 * Queues object references by writing at tail_ and taking at head_. Taking only moves head_ on, so
 * used slots gather in front until add finds the table full and either moves the queued elements
 * down or expands. contains, remove, sorting and sending look only at the slots from head_ to
 * tail_ - 1.
 */
#include "runtime/idqueue.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/idsort.h"

namespace qel {

QEL_DEFINE_CLASS(IdQueue, "ii",
                 QEL_CLASS_METHOD("new:", static_cast<IdQueue* (*)(int)>(&IdQueue::new_)),
                 QEL_METHOD("add:", &IdQueue::add),
                 QEL_METHOD("addIfAbsent:", &IdQueue::addIfAbsent),
                 QEL_METHOD("nextElement", &IdQueue::nextElement),
                 QEL_METHOD("pop", &IdQueue::pop),
                 QEL_METHOD("peekNextElement", &IdQueue::peekNextElement),
                 QEL_METHOD("addContentsOf:", &IdQueue::addContentsOf),
                 QEL_METHOD("clear", &IdQueue::clear));

namespace {
// Below this many taken slots a full queue grows instead of moving its elements down.
constexpr int minHeadToReclaim = 8;
}  // namespace

IdQueue* IdQueue::new_(int n) { return withCapacity<IdQueue>(n); }

Object* IdQueue::initialize() {
    IdList::initialize();
    head_ = 0;
    tail_ = 0;
    return this;
}

int IdQueue::size() const { return tail_ - head_; }

IdQueue* IdQueue::add(Object* x) {
    if (tail_ >= length_) {
        // With 10 slots, head_ 8 and tail_ 10, the two queued elements move to slots 0 and 1,
        // slots 2 to 9 become nil and x goes into slot 2. With head_ 3 the table grows to 20
        // instead.
        if (head_ >= minHeadToReclaim) {
            std::copy(elements_ + head_, elements_ + tail_, elements_);
            std::fill(elements_ + tail_ - head_, elements_ + tail_, nullptr);
            tail_ -= head_;
            head_ = 0;
        } else {
            expand();
        }
    }
    elements_[tail_++] = x;
    return this;
}

IdQueue* IdQueue::addIfAbsent(Object* x) {
    // An element that was already taken counts as absent, even if its pointer is still in the
    // table.
    if (!contains(x)) add(x);
    return this;
}

// The slot keeps its pointer. Nil can mean an empty queue or a queued nil; size tells them apart.
Object* IdQueue::nextElement() { return head_ < tail_ ? elements_[head_++] : nullptr; }

Object* IdQueue::pop() { return nextElement(); }

Object* IdQueue::peekNextElement() const { return head_ < tail_ ? elements_[head_] : nullptr; }

IdQueue* IdQueue::addContentsOf(IdList* other) {
    if (!other) return this;
    for (int i = 0; i < other->size(); ++i) add(other->at(i));
    return this;
}

IdQueue* IdQueue::clear() {
    head_ = 0;
    tail_ = 0;
    return this;
}

IdList* IdQueue::packContents() {
    packRange(head_, tail_);
    return this;
}

IdList* IdQueue::sortBy(Selector comparator) {
    idSort(elements_ + head_, tail_ - head_, comparator);
    return this;
}

IdList* IdQueue::elementsPerformWithWithWith(Selector sel, Word a, Word b, Word c) {
    for (int i = head_; i < tail_; ++i)
        if (elements_[i]) elements_[i]->performWithWithWith(sel, a, b, c);
    return this;
}

bool IdQueue::contains(Object* x) const { return indexIn(x, head_, tail_) >= 0; }

Object* IdQueue::remove(Object* x) {
    const int i = indexIn(x, head_, tail_);
    if (i < 0) return nullptr;
    // tail_ is lowered only after closeGap, which needs the old end. A second occurrence of x
    // stays queued.
    closeGap(i, tail_);
    --tail_;
    return x;
}

IdList* IdQueue::freeContents() {
    // Elements before head_ are not freed here: nextElement has already handed them out.
    for (int i = head_; i < tail_; ++i)
        if (elements_[i]) elements_[i] = elements_[i]->free();
    head_ = 0;
    tail_ = 0;
    return this;
}

}  // namespace qel
