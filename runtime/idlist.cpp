/*
 * Holds object pointers in one table and searches, packs, sorts and sends over its length_ slots.
 * The shorter forms lead to a few virtual methods: find and contains end in offsetOf, sort in
 * sortBy, and the elementsPerform family in elementsPerformWithWithWith, so a subclass can
 * redirect a group with one override. The helpers indexIn, packRange and closeGap take explicit
 * bounds, which lets subclasses use only part of the table.
 */
#include "runtime/idlist.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/classrecord.h"
#include "runtime/idsort.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(IdList, "i$",
                 QEL_CLASS_METHOD("new:", static_cast<IdList* (*)(int)>(&IdList::new_)),
                 QEL_METHOD("size", &IdList::size),
                 QEL_METHOD("capacity", static_cast<int (IdList::*)() const>(&IdList::capacity)),
                 QEL_METHOD("capacity:", static_cast<IdList* (IdList::*)(int)>(&IdList::capacity)),
                 QEL_METHOD("expand", &IdList::expand),
                 QEL_METHOD("at:", &IdList::at),
                 QEL_METHOD("at:put:", &IdList::atPut),
                 QEL_METHOD("put:at:", &IdList::putAt),
                 QEL_METHOD("find:", &IdList::find),
                 QEL_METHOD("contains:", &IdList::contains),
                 QEL_METHOD("offsetOf:", &IdList::offsetOf),
                 QEL_METHOD("remove:", &IdList::remove),
                 QEL_METHOD("packContents", &IdList::packContents),
                 QEL_METHOD("sort", &IdList::sort),
                 QEL_METHOD("freeContents", &IdList::freeContents));

IdList* IdList::new_(int n) { return withCapacity<IdList>(n); }

int IdList::size() const { return length_; }

IdList* IdList::capacity(int n) {
    n = std::max(n, 0);
    // Shrinking keeps the block and only lowers length_; elements cut off are not freed. length_
    // is set last because it is the old size here: going from 10 to 4 and then to 8 passes 4 and 8
    // slots.
    if (n > length_)
        elements_ = static_cast<Object**>(
            sc_recalloc(elements_, sizeof(Object*) * length_, sizeof(Object*) * n));
    length_ = n;
    return this;
}

// An empty table goes to 10 slots, since doubling 0 would stay 0; 10 then becomes 20.
IdList* IdList::expand() { return capacity(length_ == 0 ? 10 : 2 * length_); }

Object* IdList::at(int i) const {
    if (i < 0 || i >= length_) boundsErrorRange(i, 0, length_);
    return elements_[i];
}

Object* IdList::atPut(int i, Object* x) {
    if (i < 0 || i >= length_) boundsErrorRange(i, 0, length_);
    return std::exchange(elements_[i], x);
}

Object* IdList::putAt(Object* x, int i) { return atPut(i, x); }

Object* IdList::find(Object* x) const { return contains(x) ? x : nullptr; }

bool IdList::contains(Object* x) const { return offsetOf(x) >= 0; }

int IdList::offsetOf(Object* x) const { return indexIn(x, 0, length_); }

Object* IdList::remove(Object* x) {
    const int i = indexIn(x, 0, length_);
    if (i < 0) return nullptr;
    // The slot becomes nil and the length stays, so the offsets of the other elements do not
    // shift.
    elements_[i] = nullptr;
    return x;
}

IdList* IdList::packContents() {
    packRange(0, length_);
    return this;
}

IdList* IdList::sort() { return sortBy("compare:"); }

IdList* IdList::sortBy(Selector comparator) { return sortByNumElements(comparator, size()); }

IdList* IdList::sortByNumElements(Selector comparator, int n) {
    packContents();
    // Only the elements left after packing take part: nils never reach the comparator.
    const int kept = static_cast<int>(std::find(elements_, elements_ + length_, nullptr) - elements_);
    // n may exceed what packing left: a, nil, b, nil packs to a, b, nil, nil, so with n = 3 only 2
    // elements are sorted.
    idSort(elements_, std::min(n, kept), comparator);
    return this;
}

IdList* IdList::elementsPerform(Selector sel) { return elementsPerformWithWithWith(sel, 0, 0, 0); }

IdList* IdList::elementsPerformWith(Selector sel, Word a) { return elementsPerformWithWithWith(sel, a, 0, 0); }

IdList* IdList::elementsPerformWithWith(Selector sel, Word a, Word b) {
    return elementsPerformWithWithWith(sel, a, b, 0);
}

IdList* IdList::elementsPerformWithWithWith(Selector sel, Word a, Word b, Word c) {
    // The name is resolved once; the method is looked up per element because their classes may
    // differ.
    const SelectorId id = selectorIdFor(sel);
    for (int i = 0; i < length_; ++i) msgLookup(elements_[i], id)(elements_[i], id, a, b, c);
    return this;
}

Object* IdList::copy() const {
    // The table comes first: a twin without one would free the receiver's.
    OwnedBlock<Object*> table;
    if (length_ > 0) {
        table.reset(static_cast<Object**>(sc_malloc(sizeof(Object*) * length_)));
        std::memcpy(table.get(), elements_, sizeof(Object*) * length_);
    }
    // The new block still belongs to table here, so it is released if this copy throws.
    auto* twin = static_cast<IdList*>(DepObject::copy());
    twin->elements_ = table.release();
    return twin;
}

IdList* IdList::freeContents() {
    for (int i = length_ - 1; i >= 0; --i)
        if (elements_[i]) elements_[i] = elements_[i]->free();
    return this;
}

Object* IdList::free() {
    elements_ = static_cast<Object**>(sc_free(elements_));
    return DepObject::free();
}

SelectorId IdList::selectorIdFor(Selector sel) const {
    // A Selector's value is either an id or a pointer to a name, which is why it can be passed on
    // as text when the name lookup answers 0.
    if (msgIsSelectorId(sel.value)) return static_cast<SelectorId>(sel.value);
    const SelectorId id = msgSelectorIdForName(sel);
    if (id == 0) errorNumberWithStr(994, reinterpret_cast<const char*>(sel.value));
    return id;
}

int IdList::indexIn(Object* x, int first, int end) const {
    for (int i = first; i < end; ++i)
        if (elements_[i] == x) return i;
    return -1;
}

int IdList::packRange(int first, int end) {
    Object** const kept = std::remove(elements_ + first, elements_ + end, nullptr);
    // std::remove leaves unspecified values behind the kept elements, so those slots are set to
    // nil.
    std::fill(kept, elements_ + end, nullptr);
    return static_cast<int>(kept - elements_);
}

void IdList::closeGap(int i, int end) {
    // i must lie below end. The caller lowers its own end afterwards, as this changes only the
    // table.
    std::copy(elements_ + i + 1, elements_ + end, elements_ + i);
    elements_[end - 1] = nullptr;
}

}  // namespace qel
