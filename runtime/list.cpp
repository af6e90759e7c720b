/*
 * Stores object pointers in a growable table whose slots from start_ to end_ - 1 are in use.
 * Public offsets count from start_, while cursor_ and removeIndex use table indices. remove and
 * removeAt go through removeIndex, which keeps cursor_ in step for walk, the loop behind evalWith
 * and the elementsPerform family. Only freeContents frees elements; flush, free and shrinking just
 * drop the pointers.
 */
#include "runtime/list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/charstring.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(List, "iiii$",
                 QEL_METHOD("flush", &List::flush),
                 QEL_METHOD("clear", &List::clear),
                 QEL_METHOD("copyWithContents", &List::copyWithContents),
                 QEL_METHOD("freeContents", &List::freeContents),
                 QEL_METHOD("capacity", static_cast<int (List::*)() const>(&List::capacity)),
                 QEL_METHOD("capacity:", static_cast<List* (List::*)(int)>(&List::capacity)),
                 QEL_METHOD("size", static_cast<int (List::*)() const>(&List::size)),
                 QEL_METHOD("size:", static_cast<List* (List::*)(int)>(&List::size)),
                 QEL_METHOD("isEmpty", &List::isEmpty),
                 QEL_METHOD("contains:", &List::contains),
                 QEL_METHOD("moveNextToStart", &List::moveNextToStart),
                 QEL_METHOD("reset", &List::reset),
                 QEL_METHOD("next", &List::next),
                 QEL_METHOD("prev", &List::prev),
                 QEL_METHOD("lastElement", &List::lastElement),
                 QEL_METHOD("add:", &List::add),
                 QEL_METHOD("addLast:", &List::addLast),
                 QEL_METHOD("addIfAbsent:", &List::addIfAbsent),
                 QEL_METHOD("addFirst:", &List::addFirst),
                 QEL_METHOD("concat:", &List::concat),
                 QEL_METHOD("remove:", &List::remove),
                 QEL_METHOD("removeAt:", &List::removeAt),
                 QEL_METHOD("at:", &List::at),
                 QEL_METHOD("insert:at:", &List::insertAt),
                 QEL_METHOD("at:put:", &List::atPut),
                 QEL_METHOD("put:at:", &List::putAt),
                 QEL_METHOD("offsetOf:", &List::offsetOf),
                 QEL_METHOD("addStr:", &List::addStr),
                 QEL_METHOD("strAt:", static_cast<const char* (List::*)(int) const>(&List::strAt)),
                 QEL_METHOD("str:at:", static_cast<List* (List::*)(const char*, int)>(&List::strAt)),
                 QEL_METHOD("offsetOfStr:", &List::offsetOfStr),
                 QEL_METHOD("containsStr:", &List::containsStr),
                 QEL_METHOD("evalWith:", &List::evalWith),
                 QEL_METHOD("elementsPerform:", &List::elementsPerform),
                 QEL_METHOD("elementsPerform:with:", &List::elementsPerformWith),
                 QEL_METHOD("elementsPerform:with:with:", &List::elementsPerformWithWith),
                 QEL_METHOD("elementsPerform:withInt:", &List::elementsPerformWithInt),
                 QEL_METHOD("elementsPerform:withStr:to:", &List::elementsPerformWithStrTo));

namespace {
constexpr int minCapacity = 4;

// The table is a small block while it is small, so its size goes with it.
std::size_t tableSize(int capacity) { return sizeof(Object*) * static_cast<std::size_t>(capacity); }
}  // namespace

Object* List::initialize() {
    DepObject::initialize();
    elements_ = static_cast<Object**>(sc_smallfree(elements_, tableSize(capacity_)));
    // The old value sized the block just released; at 0, resize passes an old size of 0 for the
    // new table.
    capacity_ = 0;
    resize(minCapacity);
    return flush();
}

List* List::flush() {
    // The table and its old pointers stay; only the slots between start_ and end_ count as
    // content.
    start_ = 0;
    end_ = 0;
    cursor_ = -1;
    return this;
}

List* List::clear() { return flush(); }

Object* List::copy() const {
    // The table comes first: a twin without one would free the receiver's.
    OwnedSmallBlock<Object*> table(nullptr, {tableSize(capacity_)});
    // The whole table is copied, not just the used part, because the twin keeps the same indices
    // and capacity.
    if (capacity_ > 0) {
        table.reset(static_cast<Object**>(sc_smallalloc(tableSize(capacity_))));
        std::memcpy(table.get(), elements_, tableSize(capacity_));
    }
    auto* twin = static_cast<List*>(DepObject::copy());
    twin->elements_ = table.release();
    return twin;
}

List* List::copyWithContents() const {
    Owned<List> twin(static_cast<List*>(copy()));
    // If a copy throws halfway, freeContents on the twin must meet only finished copies and not
    // the receiver's elements.
    std::fill(twin->elements_ + start_, twin->elements_ + end_, nullptr);
    try {
        for (int i = start_; i < end_; ++i)
            if (elements_[i]) twin->elements_[i] = elements_[i]->copy();
    } catch (...) {
        twin->freeContents();  // the copies made so far
        throw;
    }
    return twin.release();
}

Object* List::free() {
    elements_ = static_cast<Object**>(sc_smallfree(elements_, tableSize(capacity_)));
    return DepObject::free();
}

List* List::freeContents() {
    // Always the current last: an element may take others out of the list as it goes.
    while (end_ > start_) {
        // The slot is emptied and end_ lowered before the element is freed, so a removal made
        // during its free finds the list consistent.
        Object* x = std::exchange(elements_[--end_], nullptr);
        if (x) x->free();
    }
    return flush();
}

List* List::capacity(int n) {
    // Asking for 2 slots gives 4. Elements beyond a smaller capacity leave the list without being
    // freed.
    n = std::max(n, minCapacity);
    if (n == capacity_) return this;
    resize(n);
    end_ = std::min(end_, n);
    // Elements from start on may have gone too: the list must not end before it starts.
    start_ = std::min(start_, end_);
    cursor_ = std::min(cursor_, end_);
    return this;
}

List* List::size(int n) {
    n = std::max(n, 0);
    // With start_ 0 and 4 slots, size 5 allocates 8 slots and size 20 allocates 20.
    if (start_ + n > capacity_) resize(std::max(2 * capacity_, start_ + n));
    // Slots past end_ may hold pointers from before a flush, so they are set to nil before they
    // become content.
    if (start_ + n > end_) std::fill(elements_ + end_, elements_ + start_ + n, nullptr);
    end_ = start_ + n;
    return this;
}

bool List::contains(Object* x) const { return offsetOf(x) >= 0; }

List* List::moveNextToStart() {
    if (cursor_ < start_ || cursor_ >= end_) return this;
    // The element after the cursor becomes the first: a, b, c, d with the cursor on b turns into
    // c, d, a, b.
    std::rotate(elements_ + start_, elements_ + cursor_ + 1, elements_ + end_);
    std::copy(elements_ + start_, elements_ + end_, elements_);
    std::fill(elements_ + end_ - start_, elements_ + end_, nullptr);
    end_ -= start_;
    start_ = 0;
    cursor_ = -1;
    return this;
}

List* List::reset() {
    cursor_ = start_ - 1;
    return this;
}

Object* List::prev() {
    // The cursor may stand at end_, as after a walk; stepping back then gives the last element.
    // With end_ 3 and cursor_ 3, index 2 is answered.
    const int i = std::min(cursor_ - 1, end_ - 1);
    if (i >= start_) {
        cursor_ = i;
        return elements_[i];
    }
    // Repeated calls at the front back the cursor up no further than -1.
    cursor_ = std::max(cursor_ - 1, -1);
    return nullptr;
}

Object* List::lastElement() const { return end_ > start_ ? elements_[end_ - 1] : nullptr; }

List* List::add(Object* x) {
    growForAdd();
    elements_[end_++] = x;
    return this;
}

List* List::addLast(Object* x) { return add(x); }

List* List::addIfAbsent(Object* x) { return !x || contains(x) ? this : add(x); }

List* List::addFirst(Object* x) { return insertAt(x, 0); }

List* List::concat(const List* other) {
    if (!other) return this;
    const int n = other->size();
    // This may move the table, also when other is this list, so the loop reads other->elements_
    // afresh for each element.
    if (end_ + n > capacity_) resize(end_ + n);
    // Counted first: a list may be concatenated to itself.
    for (int i = 0; i < n; ++i) elements_[end_++] = other->elements_[other->start_ + i];
    return this;
}

Object* List::remove(Object* x) {
    // A nil entry is not removed this way; removeAt takes it out by offset.
    if (!x) return nullptr;
    const int i = offsetOf(x);
    return i < 0 ? nullptr : removeIndex(start_ + i);
}

Object* List::removeAt(int i) {
    // In an empty list the upper limit is -1, so every offset raises the error.
    checkOffset(i, size() - 1);
    return removeIndex(start_ + i);
}

Object* List::at(int i) const {
    checkOffset(i, size() - 1);
    return elements_[start_ + i];
}

List* List::insertAt(Object* x, int i) {
    checkOffset(i, size());
    growForAdd();
    // Copying from the back is needed because the ranges overlap: inserting x at 1 into a, b, c
    // moves c, then b, giving a, x, b, c.
    std::copy_backward(elements_ + start_ + i, elements_ + end_, elements_ + end_ + 1);
    elements_[start_ + i] = x;
    ++end_;
    return this;
}

Object* List::atPut(int i, Object* x) {
    checkOffset(i, size());
    // An offset equal to the size appends, and nil is answered because nothing was replaced.
    if (i == size()) {
        add(x);
        return nullptr;
    }
    return std::exchange(elements_[start_ + i], x);
}

Object* List::putAt(Object* x, int i) { return atPut(i, x); }

int List::offsetOf(Object* x) const {
    for (int i = start_; i < end_; ++i)
        if (elements_[i] == x) return i - start_;
    return -1;
}

List* List::addStr(const char* text) { return addStrLength(text, text ? std::strlen(text) : 0); }

List* List::addStrLength(const char* text, std::size_t n) {
    Owned<CharString> entry(CharString::new_());
    entry->strLength(text, n);
    // entry keeps ownership until add has returned, so the string is freed if growing throws.
    add(entry.get());
    entry.release();
    return this;
}

const char* List::strAt(int i) const {
    Object* x = at(i);
    return x ? x->str() : nullptr;
}

List* List::strAt(const char* text, int i) {
    msgSend(at(i), "str:", reinterpret_cast<Word>(text));
    return this;
}

int List::offsetOfStr(const char* text) const {
    if (!text) return -1;
    for (int i = start_; i < end_; ++i) {
        const char* s = elements_[i] ? elements_[i]->str() : nullptr;
        if (s && std::strcmp(s, text) == 0) return i - start_;
    }
    return -1;
}

bool List::containsStr(const char* text) const { return offsetOfStr(text) != -1; }

List* List::evalWith(Object* x) { return elementsPerformWith("evalWith:", reinterpret_cast<Word>(x)); }

List* List::elementsPerform(Selector sel) {
    walk([&](Object* x) { x->perform(sel); });
    return this;
}

List* List::elementsPerformWith(Selector sel, Word a) {
    walk([&](Object* x) { x->performWith(sel, a); });
    return this;
}

List* List::elementsPerformWithWith(Selector sel, Word a, Word b) {
    walk([&](Object* x) { x->performWithWith(sel, a, b); });
    return this;
}

List* List::elementsPerformWithInt(Selector sel, int n) {
    walk([&](Object* x) { msgSend(x, sel, n); });
    return this;
}

List* List::elementsPerformWithStrTo(Selector sel, const char* a, Word b) {
    walk([&](Object* x) { msgSend(x, sel, reinterpret_cast<Word>(a), b); });
    return this;
}

void List::resize(int n) {
    // capacity_ is the old size here and changes only after the call, so it still fits the table
    // if the allocation throws.
    elements_ = static_cast<Object**>(sc_smallrecalloc(elements_, tableSize(capacity_), tableSize(n)));
    capacity_ = n;
}

// Doubling keeps repeated adds cheap: a full table of 4 goes to 8 and one of 10 to 20.
void List::grow() { resize(std::max(2 * capacity_, end_ + 4)); }

void List::checkOffset(int i, int high) const {
    // Callers touch the table right after this check, so they rely on the error call not
    // returning.
    if (i < 0 || i > high) errorNumberWithStrWithIntWithInt(401, "LIST offset", 0, size());
}

Object* List::removeIndex(int i) {
    Object* x = elements_[i];
    std::copy(elements_ + i + 1, elements_ + end_, elements_ + i);
    elements_[--end_] = nullptr;
    // The elements behind i have moved down one. With a, b, c and the cursor on b, removing b puts
    // the cursor at 0, and the walk's next step reaches c.
    if (i <= cursor_) --cursor_;
    return x;
}

// The cursor is re-read after every send, so removals behind it keep the walk in step.
template <class Send>
void List::walk(Send send) {
    // The walk uses the list's own cursor, so an earlier position is lost and a finished walk
    // leaves it at end_. Elements appended during a send are visited too, and nil entries are
    // skipped.
    for (cursor_ = start_; cursor_ < end_; ++cursor_)
        if (Object* x = elements_[cursor_]) send(x);
}

}  // namespace qel
