/*
 * Keeps a stack in the first count_ slots of IdList's table, which push expands when it is full.
 * Popping and clearing only lower count_, so old pointers may remain above it; the overrides pass
 * count_ as their end to keep those out of searches, sorts and sends. The inherited find and
 * contains follow along because they go through offsetOf.
 */
#include "runtime/idstack.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/idsort.h"

namespace qel {

QEL_DEFINE_CLASS(IdStack, "i",
                 QEL_CLASS_METHOD("new:", static_cast<IdStack* (*)(int)>(&IdStack::new_)),
                 QEL_METHOD("push:", &IdStack::push),
                 QEL_METHOD("pop", &IdStack::pop),
                 QEL_METHOD("top", &IdStack::top),
                 QEL_METHOD("bottom", &IdStack::bottom),
                 QEL_METHOD("rotateTopToBottom", &IdStack::rotateTopToBottom),
                 QEL_METHOD("pushContentsOf:", &IdStack::pushContentsOf),
                 QEL_METHOD("clear", &IdStack::clear));

IdStack* IdStack::new_(int n) { return withCapacity<IdStack>(n); }

Object* IdStack::initialize() {
    IdList::initialize();
    count_ = 0;
    return this;
}

int IdStack::size() const { return count_; }

IdStack* IdStack::push(Object* x) {
    // From 0 slots expand gives 10, and the eleventh push makes it 20.
    if (count_ >= length_) expand();
    elements_[count_++] = x;
    return this;
}

Object* IdStack::pop() { return count_ > 0 ? elements_[--count_] : nullptr; }

Object* IdStack::top() const { return count_ > 0 ? elements_[count_ - 1] : nullptr; }

Object* IdStack::bottom() const { return count_ > 0 ? elements_[0] : nullptr; }

IdStack* IdStack::rotateTopToBottom() {
    // With a, b, c from bottom to top, the order becomes c, a, b, and b is the new top.
    if (count_ >= 2) std::rotate(elements_, elements_ + count_ - 1, elements_ + count_);
    return this;
}

IdStack* IdStack::pushContentsOf(IdList* other) {
    if (!other) return this;
    for (int i = 0; i < other->size(); ++i) push(other->at(i));
    return this;
}

IdStack* IdStack::clear() {
    count_ = 0;
    return this;
}

IdList* IdStack::packContents() {
    // The range starts at slot 0, so the index answered is also the number of elements kept: a,
    // nil, b gives 2.
    count_ = packRange(0, count_);
    return this;
}

IdList* IdStack::sortBy(Selector comparator) {
    // The element the comparator puts last ends on top and is popped first.
    idSort(elements_, count_, comparator);
    return this;
}

IdList* IdStack::elementsPerformWithWithWith(Selector sel, Word a, Word b, Word c) {
    for (int i = 0; i < count_; ++i)
        if (elements_[i]) elements_[i]->performWithWithWith(sel, a, b, c);
    return this;
}

int IdStack::offsetOf(Object* x) const { return indexIn(x, 0, count_); }

Object* IdStack::remove(Object* x) {
    const int i = indexIn(x, 0, count_);
    if (i < 0) return nullptr;
    // closeGap needs the old count_, so the count is lowered after it.
    closeGap(i, count_);
    --count_;
    return x;
}

IdList* IdStack::freeContents() {
    for (int i = count_ - 1; i >= 0; --i)
        if (elements_[i]) elements_[i] = elements_[i]->free();
    return this;
}

}  // namespace qel
