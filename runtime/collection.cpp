/*
 * Keeps an ordered list of object pointers in IdList's table, with count_ separating the used
 * slots from spare capacity. Adding goes through a growth helper before a slot is written, removal
 * closes the gap and then lowers count_, and searches look at the used part alone. Null can be an
 * element, and the loops differ in whether they skip it, stop at it or pass it on. Removing or
 * clearing does not free the objects; the freeing methods do.
 */
#include "runtime/collection.h"

#include <algorithm>
#include <utility>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"

namespace qel {

QEL_DEFINE_CLASS(Collection, "i",
                 QEL_CLASS_METHOD("new:", static_cast<Collection* (*)(int)>(&Collection::new_)),
                 QEL_METHOD("add:", &Collection::add),
                 QEL_METHOD("addLast:", &Collection::addLast),
                 QEL_METHOD("addFirst:", &Collection::addFirst),
                 QEL_METHOD("addIfAbsent:", &Collection::addIfAbsent),
                 QEL_METHOD("addContentsOf:", &Collection::addContentsOf),
                 QEL_METHOD("mergeIfAbsent:", &Collection::mergeIfAbsent),
                 QEL_METHOD("at:insert:", &Collection::atInsert),
                 QEL_METHOD("move:to:", &Collection::moveTo),
                 QEL_METHOD("moveToFirst:", &Collection::moveToFirst),
                 QEL_METHOD("moveToLast:", &Collection::moveToLast),
                 QEL_METHOD("lastOffset", &Collection::lastOffset),
                 QEL_METHOD("firstElement", &Collection::firstElement),
                 QEL_METHOD("lastElement", &Collection::lastElement),
                 QEL_METHOD("removeAt:", &Collection::removeAt),
                 QEL_METHOD("removeFirst", &Collection::removeFirst),
                 QEL_METHOD("removeLast", &Collection::removeLast),
                 QEL_METHOD("findIndexOf:", &Collection::findIndexOf),
                 QEL_METHOD("clear", &Collection::clear),
                 QEL_METHOD("isEmpty", &Collection::isEmpty),
                 QEL_METHOD("copyWithContents", &Collection::copyWithContents),
                 QEL_METHOD("isComObject", &Collection::isComObject),
                 QEL_METHOD("isLibCont", &Collection::isLibCont));

Collection* Collection::new_(int n) { return withCapacity<Collection>(n); }

IdList* Collection::capacity(int n) {
    IdList::capacity(n);
    // Keeps count_ within the table when it gets shorter: with five elements and length_ down to
    // 3, count_ becomes 3.
    count_ = std::min(count_, length_);
    return this;
}

void Collection::growForAdd() {
    if (count_ == length_) expand();
}

void Collection::growForAddIfAbsent() {
    // Doubles with a floor of four, so a growing table goes from 0 to 4, 8 and 16. The qualified
    // call skips this class's override, whose clamping growth does not need.
    if (count_ == length_) IdList::capacity(std::max(2 * length_, 4));
}

Collection* Collection::add(Object* x) {
    growForAdd();
    elements_[count_++] = x;
    return this;
}

Collection* Collection::addLast(Object* x) { return add(x); }

Collection* Collection::addFirst(Object* x) { return atInsert(0, x); }

Collection* Collection::addIfAbsent(Object* x) {
    if (contains(x)) return this;
    growForAddIfAbsent();
    elements_[count_++] = x;
    return this;
}

Collection* Collection::addContentsOf(IdList* other) {
    if (!other) return this;
    for (int i = 0; i < other->size(); ++i) add(other->at(i));
    return this;
}

Collection* Collection::mergeIfAbsent(IdList* other) {
    if (!other) return this;
    for (int i = 0; i < other->size(); ++i) {
        Object* x = other->at(i);
        // A null ends the merge, unlike addContentsOf, which appends nulls too: from [a, null, b]
        // just a is considered.
        if (!x) break;
        addIfAbsent(x);
    }
    return this;
}

// Replaces within the used part and returns the old element. An index equal to count_ appends and
// returns null, as nothing was displaced: with three elements, 3 appends and 4 is out of range.
Object* Collection::atPut(int i, Object* x) {
    if (i >= 0 && i < count_) return std::exchange(elements_[i], x);
    if (i != count_) boundsErrorRange(i, 0, count_);
    add(x);
    return nullptr;
}

Collection* Collection::atInsert(int i, Object* x) {
    if (i < 0 || i > count_) boundsErrorRange(i, 0, count_ - 1);
    growForAdd();
    // Shifts from the back because source and target overlap; going forward would overwrite
    // elements before they were moved.
    std::copy_backward(elements_ + i, elements_ + count_, elements_ + count_ + 1);
    elements_[i] = x;
    ++count_;
    return this;
}

Object* Collection::moveTo(Object* x, int i) {
    if (i < 0 || i >= count_) boundsErrorRange(i, 0, count_ - 1);
    if (elements_[i] == x) return x;
    // Searches from the end, so among duplicates the last one moves.
    int from = count_ - 1;
    while (from >= 0 && elements_[from] != x) --from;
    if (from < 0) raiseNamed(this, NamedError::collectionElementMissing);
    Object* displaced = elements_[i];
    // The elements between the two places shift by one and keep their order. In [a, b, c, d],
    // moving d to 1 gives [a, d, b, c] and returns b; moving a to 2 gives [b, c, a, d] and returns
    // c.
    if (from > i)
        std::rotate(elements_ + i, elements_ + from, elements_ + from + 1);
    else
        std::rotate(elements_ + from, elements_ + from + 1, elements_ + i + 1);
    return displaced;
}

Object* Collection::moveToFirst(Object* x) { return moveTo(x, 0); }

Object* Collection::moveToLast(Object* x) { return moveTo(x, count_ - 1); }

int Collection::lastOffset() const { return count_ - 1; }

Object* Collection::firstElement() const { return count_ > 0 ? elements_[0] : nullptr; }

Object* Collection::lastElement() const { return count_ > 0 ? elements_[count_ - 1] : nullptr; }

Object* Collection::removeAt(int i) {
    if (i < 0 || i >= count_) return nullptr;
    Object* x = elements_[i];
    closeGap(i, count_);
    --count_;
    return x;
}

Object* Collection::removeFirst() { return removeAt(0); }

// On an empty list the index is -1, which removeAt answers with null.
Object* Collection::removeLast() { return removeAt(count_ - 1); }

Object* Collection::remove(Object* x) {
    const int i = indexIn(x, 0, count_);
    if (i < 0) return nullptr;
    removeAt(i);
    return x;
}

int Collection::findIndexOf(Object* x) const { return indexIn(x, 0, count_); }

int Collection::offsetOf(Object* x) const { return indexIn(x, 0, count_); }

Collection* Collection::clear() {
    // The slots keep their old pointers; just the count says they are unused.
    count_ = 0;
    return this;
}

bool Collection::isEmpty() const { return count_ == 0; }

IdList* Collection::packContents() {
    const int kept = packRange(0, count_);
    // Needs the count from before packing, so count_ is set afterwards.
    std::fill(elements_ + count_, elements_ + length_, nullptr);
    count_ = kept;
    return this;
}

IdList* Collection::elementsPerformWithWithWith(Selector sel, Word a, Word b, Word c) {
    const SelectorId id = selectorIdFor(sel);
    for (int i = 0; i < count_; ++i) msgLookup(elements_[i], id)(elements_[i], id, a, b, c);
    return this;
}

Collection* Collection::elementsPerformWithWithShortWithInt(Selector sel, Word a, std::int16_t b, std::int32_t c) {
    const SelectorId id = selectorIdFor(sel);
    const ClassRecord* lastClass = nullptr;
    Imp imp = nullptr;
    for (int i = 0; i < count_; ++i) {
        Object* x = elements_[i];
        if (!x) continue;
        // The method found is reused while neighbours share a class: elements of classes A, A, B,
        // A take three look-ups.
        if (!imp || x->class_() != lastClass) {
            lastClass = x->class_();
            imp = msgLookup(x, id);
        }
        imp(x, id, a, b, c);
    }
    return this;
}

Collection* Collection::elementsPerformWithInt(Selector sel, int n) {
    elementsPerformWithWithWith(sel, n, 0, 0);
    return this;
}

Collection* Collection::elementsPerformWithStrTo(Selector sel, const char* a, Word b) {
    elementsPerformWithWithWith(sel, reinterpret_cast<Word>(a), b, 0);
    return this;
}

Collection* Collection::copyWithContents() const {
    Owned<Collection> twin(static_cast<Collection*>(copy()));
    // Clearing the slots first means that a failure part-way frees the copies made so far and not
    // the receiver's elements.
    std::fill_n(twin->elements_, count_, nullptr);
    try {
        for (int i = 0; i < count_; ++i)
            if (elements_[i]) twin->elements_[i] = elements_[i]->copy();
    } catch (...) {
        twin->freeContents();  // the copies made so far
        throw;
    }
    return twin.release();
}

IdList* Collection::freeContents() {
    for (int i = count_ - 1; i >= 0; --i)
        if (elements_[i]) elements_[i] = elements_[i]->free();
    count_ = 0;
    return this;
}

// Goes from the last element to the first, skipping nulls. The list ends up empty whatever the
// function returns.
Collection* Collection::freeContentsUsing(Object* (*function)(Object*)) {
    for (int i = count_ - 1; i >= 0; --i)
        if (elements_[i]) elements_[i] = function(elements_[i]);
    count_ = 0;
    return this;
}

}  // namespace qel
