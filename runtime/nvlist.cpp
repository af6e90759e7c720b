/*
 * Keeps its pairs in one contiguous array, of which the first count_ slots are in use and
 * capacity_ are allocated. Adding goes through addNameValueAt(), which grows the array when full;
 * the lookups by name or value scan from the front, and access by index checks the range first.
 * The array owns the name strings, so each path that drops a pair frees its name, while values are
 * only referenced. freeContents() is the exception that frees the values too, and
 * copyWithContents() makes a list suited to it.
 */
#include "runtime/nvlist.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

// capacity and isDirty are each both a getter and a setter, so the casts pick the overload that
// belongs to each selector.
QEL_DEFINE_CLASS(NVList, "ii$C",
                 QEL_METHOD("size", &NVList::size),
                 QEL_METHOD("capacity", static_cast<int (NVList::*)() const>(&NVList::capacity)),
                 QEL_METHOD("capacity:", static_cast<NVList* (NVList::*)(int)>(&NVList::capacity)),
                 QEL_METHOD("isDirty", static_cast<std::uint8_t (NVList::*)() const>(&NVList::isDirty)),
                 QEL_METHOD("isDirty:", static_cast<NVList* (NVList::*)(std::uint8_t)>(&NVList::isDirty)),
                 QEL_METHOD("addName:value:", &NVList::addNameValue),
                 QEL_METHOD("addName:value:at:", &NVList::addNameValueAt),
                 QEL_METHOD("atName:putValue:", &NVList::atNamePutValue),
                 QEL_METHOD("at:putName:", &NVList::atPutName),
                 QEL_METHOD("at:putValue:", &NVList::atPutValue),
                 QEL_METHOD("atName:", &NVList::atName),
                 QEL_METHOD("nameExists:", &NVList::nameExists),
                 QEL_METHOD("nameFor:", &NVList::nameFor),
                 QEL_METHOD("removeSymbol:", &NVList::removeSymbol),
                 QEL_METHOD("nameAt:", &NVList::nameAt),
                 QEL_METHOD("strAt:", &NVList::strAt),
                 QEL_METHOD("valueAt:", &NVList::valueAt),
                 QEL_METHOD("at:", &NVList::at),
                 QEL_METHOD("valueAtOffset:", &NVList::valueAtOffset),
                 QEL_METHOD("offsetOfName:", &NVList::offsetOfName),
                 QEL_METHOD("offsetOfStr:", &NVList::offsetOfStr),
                 QEL_METHOD("offsetOfValue:", &NVList::offsetOfValue),
                 QEL_METHOD("firstElement", &NVList::firstElement),
                 QEL_METHOD("lastElement", &NVList::lastElement),
                 QEL_METHOD("elementsPerform:", &NVList::elementsPerform),
                 QEL_METHOD("elementsPerform:with:", &NVList::elementsPerformWith),
                 QEL_METHOD("elementsPerform:with:with:", &NVList::elementsPerformWithWith),
                 QEL_METHOD("elementsPerform:withInt:", &NVList::elementsPerformWithInt),
                 QEL_METHOD("copyWithContents", &NVList::copyWithContents),
                 QEL_METHOD("clear", &NVList::clear),
                 QEL_METHOD("reset", &NVList::reset),
                 QEL_METHOD("freeContents", &NVList::freeContents));

namespace {
constexpr int minPairCapacity = 8;
}  // namespace

Object* NVList::initialize() {
    DepObject::initialize();
    // A list made by newNoInit() skips this and starts with the flag at 0.
    dirty_ = 1;
    return this;
}

NVList* NVList::capacity(int n) {
    n = std::max(n, minPairCapacity);
    // Pairs cut off take their names with them.
    freeNames(std::min(n, count_));
    // Lowered only after the names are freed, since freeNames() stops at count_. With 20 pairs,
    // capacity(5) is raised to 8, names 8 to 19 are freed and count_ becomes 8.
    count_ = std::min(count_, n);
    pairs_ = static_cast<Pair*>(sc_recalloc(pairs_, sizeof(Pair) * capacity_, sizeof(Pair) * n));
    capacity_ = n;
    return this;
}

NVList* NVList::isDirty(std::uint8_t flag) {
    dirty_ = flag;
    return this;
}

NVList* NVList::addNameValue(const char* name, Object* value) { return addNameValueAt(name, value, count_); }

NVList* NVList::addNameValueAt(const char* name, Object* value, int i) {
    // Growing comes before any pointer into pairs_ is formed, because the reallocation may move
    // the array.
    growForAdd();
    // An index outside the list is not refused: with 3 pairs, -1 inserts at the front and 10
    // appends at 3.
    i = std::clamp(i, 0, count_);
    // Source and target overlap one slot to the right, so the copy runs from the back; a forward
    // copy would overwrite pairs not yet moved.
    std::copy_backward(pairs_ + i, pairs_ + count_, pairs_ + count_ + 1);
    pairs_[i] = {sc_strdup(name ? name : ""), value};
    ++count_;
    return this;
}

// Returns the value that was replaced, which the caller may still have to free. Nil means either
// that the name was new and has been appended, or that the old value was nil.
Object* NVList::atNamePutValue(const char* name, Object* value) {
    const int i = offsetOfName(name);
    if (i < 0) {
        addNameValue(name, value);
        return nullptr;
    }
    return std::exchange(pairs_[i].value, value);
}

NVList* NVList::atPutName(int i, const char* name) {
    // The result is stored back because the assignment may return a different block than the one
    // passed in.
    if (inRange(i)) pairs_[i].name = sc_strassign(pairs_[i].name, name ? name : "");
    return this;
}

Object* NVList::atPutValue(int i, Object* value) {
    return inRange(i) ? std::exchange(pairs_[i].value, value) : nullptr;
}

Object* NVList::atName(const char* name) const {
    const int i = offsetOfName(name);
    return i < 0 ? nullptr : pairs_[i].value;
}

bool NVList::nameExists(const char* name) const { return offsetOfName(name) >= 0; }

// Finds the first pair holding this very pointer; values are not compared by content. The text
// returned belongs to the list and is good only until that name is replaced or freed.
const char* NVList::nameFor(Object* value) const {
    const int i = offsetOfValue(value);
    return i < 0 ? nullptr : pairs_[i].name;
}

Object* NVList::removeSymbol(const char* name) {
    const int i = offsetOfName(name);
    if (i < 0) return nullptr;
    Object* value = pairs_[i].value;
    sc_free(pairs_[i].name);
    std::copy(pairs_ + i + 1, pairs_ + count_, pairs_ + i);
    // After the shift the last slot still duplicates the pair before it, so it is zeroed to leave
    // a single owner for that name. Removing the first of A, B, C leaves B, C and an empty slot.
    pairs_[--count_] = {};
    return value;
}

const char* NVList::nameAt(int i) const { return inRange(i) ? pairs_[i].name : ""; }

const char* NVList::strAt(int i) const { return nameAt(i); }

Object* NVList::valueAt(int i) const { return inRange(i) ? pairs_[i].value : nullptr; }

Object* NVList::at(int i) const { return valueAt(i); }

Object* NVList::valueAtOffset(int i) const { return valueAt(i); }

int NVList::offsetOfName(const char* name) const {
    for (int i = 0; i < count_; ++i)
        if (sc_strieq(pairs_[i].name, name)) return i;
    return -1;
}

int NVList::offsetOfStr(const char* name) const { return offsetOfName(name); }

int NVList::offsetOfValue(Object* value) const {
    for (int i = 0; i < count_; ++i)
        if (pairs_[i].value == value) return i;
    return -1;
}

Object* NVList::firstElement() const { return valueAt(0); }

// On an empty list this asks for index -1, which valueAt() answers with nil.
Object* NVList::lastElement() const { return valueAt(count_ - 1); }

NVList* NVList::elementsPerform(Selector sel) { return elementsPerformWithWith(sel, 0, 0); }

NVList* NVList::elementsPerformWith(Selector sel, Word a) { return elementsPerformWithWith(sel, a, 0); }

NVList* NVList::elementsPerformWithWith(Selector sel, Word a, Word b) {
    // count_ and pairs_ are read afresh each turn, so a message may change the list. If it removes
    // its own pair, the next one slides into slot i and is passed over.
    for (int i = 0; i < count_; ++i)
        if (Object* x = pairs_[i].value) x->performWithWith(sel, a, b);
    return this;
}

NVList* NVList::elementsPerformWithInt(Selector sel, int n) {
    // Nil values are sent to msgSend as well, unlike in elementsPerformWithWith(), which skips
    // them.
    for (int i = 0; i < count_; ++i) msgSend(pairs_[i].value, sel, n);
    return this;
}

Object* NVList::copy() const {
    Owned<NVList> twin(static_cast<NVList*>(DepObject::copy()));
    // Empty before anything can raise: it holds the receiver's pairs until then.
    twin->pairs_ = nullptr;
    twin->count_ = 0;
    twin->capacity_ = 0;
    if (capacity_ > 0) {
        twin->pairs_ = static_cast<Pair*>(sc_calloc(capacity_, sizeof(Pair)));
        twin->capacity_ = capacity_;
        twin->count_ = count_;  // pairs not yet filled are zero, which frees as nothing
        for (int i = 0; i < count_; ++i) twin->pairs_[i] = {sc_strdup(pairs_[i].name), pairs_[i].value};
    }
    return twin.release();
}

NVList* NVList::copyWithContents() const {
    Owned<NVList> twin(static_cast<NVList*>(copy()));
    // copy() shares the values, so they are blanked first. Should a later copy raise,
    // freeContents() then meets only copies already made and never frees a value of the receiver.
    for (int i = 0; i < count_; ++i) twin->pairs_[i].value = nullptr;
    try {
        for (int i = 0; i < count_; ++i)
            if (pairs_[i].value) twin->pairs_[i].value = pairs_[i].value->copy();
    } catch (...) {
        twin->freeContents();  // the copies made so far
        throw;
    }
    return twin.release();
}

NVList* NVList::clear() {
    // The names go while count_ still covers them. The array and its capacity stay for reuse, and
    // the values are left alone.
    freeNames(0);
    count_ = 0;
    return this;
}

NVList* NVList::reset() { return clear(); }

NVList* NVList::freeContents() {
    // Each slot is emptied before its value is freed, so the list no longer refers to an object
    // being destroyed. A value must not sit in two pairs, or it would be freed twice.
    for (int i = 0; i < count_; ++i)
        if (Object* x = std::exchange(pairs_[i].value, nullptr)) x->free();
    return clear();
}

Object* NVList::free() {
    // Values stay with their owners. DepObject::free() comes last because the object is gone after
    // it.
    freeNames(0);
    pairs_ = static_cast<Pair*>(sc_free(pairs_));
    return DepObject::free();
}

void NVList::growForAdd() {
    // Capacity goes 0, 8, 16, 32, so a run of appends seldom reallocates.
    if (count_ >= capacity_) capacity(capacity_ == 0 ? minPairCapacity : 2 * capacity_);
}

void NVList::freeNames(int from) {
    for (int i = from; i < count_; ++i) pairs_[i].name = static_cast<char*>(sc_free(pairs_[i].name));
}

}  // namespace qel
