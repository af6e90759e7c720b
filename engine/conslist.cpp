/*
 * Builds and walks singly linked lists whose cells come from a pool that hands them out in
 * sequence and frees them all together. Some operations make new cells and leave their arguments
 * alone; others, such as consConc, consNReverse and consSplice, relink the cells they are given.
 * Results can share cells with arguments, so a later change in place shows through both. A null
 * pointer is the empty list, and elements are untyped pointers whose real type the caller must
 * know.
 */
#include "engine/conslist.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "engine/enginesession.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

// Cells left over in the previous block are never handed out, but the block stays owned, so lists
// in it remain valid until release.
void ConsPool::newBlock(std::int32_t cells) {
    blocks_.push_back(std::make_unique<ConsCell[]>(static_cast<std::size_t>(cells)));
    current_ = blocks_.back().get();
    capacity_ = cells;
    used_ = 0;
}

void ConsPool::init(std::int32_t numObjects) {
    // Doubled in 64 bits so that a large count cannot overflow before the clamp. 10 objects give
    // 20 cells, raised to 32; 100 give 200.
    const std::int64_t cells = 2 * static_cast<std::int64_t>(std::max(numObjects, 0));
    newBlock(static_cast<std::int32_t>(std::clamp<std::int64_t>(cells, minFirstBlock, INT32_MAX)));
}

void ConsPool::release() {
    blocks_.clear();
    current_ = nullptr;
    capacity_ = 0;
    used_ = 0;
}

ConsCell* ConsPool::cons(void* car, ConsCell* cdr) {
    // A full block of 200 cells is followed by blocks of 128, one of 32 by more of 32. A capacity
    // of zero means init has not run since the start or the last release.
    if (used_ >= capacity_) newBlock(capacity_ > 0 ? std::min(capacity_, maxLaterBlock) : minFirstBlock);
    ConsCell* cell = &current_[used_++];
    cell->car = car;
    cell->cdr = cdr;
    return cell;
}

ConsCell* cons(void* car, ConsCell* cdr) { return engineSession().consPool.cons(car, cdr); }
ConsCell* consList1(void* x) { return cons(x, nullptr); }
ConsCell* consList2(void* x, void* y) { return cons(x, cons(y, nullptr)); }

void* consCar(const ConsCell* list) { return list ? list->car : nullptr; }
void* consFirst(const ConsCell* list) { return consCar(list); }
ConsCell* consCdr(const ConsCell* list) { return list ? list->cdr : nullptr; }
ConsCell* consRest(const ConsCell* list) { return consCdr(list); }
void* consSecond(const ConsCell* list) { return consCar(consCdr(list)); }
void* consThird(const ConsCell* list) { return consCar(consCdr(consCdr(list))); }

// Zero or a negative n answers the list itself, and n past the end answers null.
ConsCell* consNthCdr(std::int32_t n, ConsCell* list) {
    for (; n > 0 && list; --n) list = list->cdr;
    return list;
}

void* consNth(std::int32_t n, ConsCell* list) { return consCar(consNthCdr(n, list)); }

std::int32_t consLength(const ConsCell* list) {
    std::int32_t n = 0;
    for (; list; list = list->cdr) ++n;
    return n;
}

bool consHasRest(const ConsCell* list) { return list && list->cdr; }
bool consIsSingle(const ConsCell* list) { return list && !list->cdr; }

ConsCell* consLastCell(ConsCell* list) {
    while (list && list->cdr) list = list->cdr;
    return list;
}

ConsCell* consCopy(const ConsCell* list) {
    ConsCell* head = nullptr;
    // Points at the link to fill next, first head and then each new cell's cdr, so the order is
    // kept and the first cell needs no special case.
    ConsCell** tail = &head;
    for (; list && list->car; list = list->cdr) {
        *tail = cons(list->car, nullptr);
        tail = &(*tail)->cdr;
    }
    return head;
}

// Only a's cells are copied. The result ends in b itself, and is b when a is empty.
ConsCell* consAppend(const ConsCell* a, ConsCell* b) {
    ConsCell* head = b;
    ConsCell** tail = &head;
    for (; a; a = a->cdr) {
        *tail = cons(a->car, b);
        tail = &(*tail)->cdr;
    }
    return head;
}

// Changes a in place after walking to its end. The lists must not share their last cell, or the
// result becomes a ring.
ConsCell* consConc(ConsCell* a, ConsCell* b) {
    if (!a) return b;
    consLastCell(a)->cdr = b;
    return a;
}

ConsCell* consReverse(const ConsCell* list) {
    ConsCell* reversed = nullptr;
    for (; list; list = list->cdr) reversed = cons(list->car, reversed);
    return reversed;
}

// Reuses the cells, so the old first cell becomes the last and callers must go on with the
// returned pointer.
ConsCell* consNReverse(ConsCell* list) {
    ConsCell* reversed = nullptr;
    while (list) {
        ConsCell* next = list->cdr;
        list->cdr = reversed;
        reversed = list;
        list = next;
    }
    return reversed;
}

// A list that has ended reads as nil elements, so lists of different length differ at the first
// extra element that is not nil.
bool consEqual(const ConsCell* a, const ConsCell* b) {
    for (;; a = consCdr(a), b = consCdr(b)) {
        void* x = consCar(a);
        void* y = consCar(b);
        if (!x && !y) return true;
        if (x != y) return false;
    }
}

bool consEvery(const ConsTest& test, const ConsCell* list) {
    for (; list; list = list->cdr)
        if (!test(list->car)) return false;
    return true;
}

bool consSomeHead(const ConsTest& test, const ConsCell* list) {
    for (; list; list = list->cdr)
        if (test(consCar(static_cast<const ConsCell*>(list->car)))) return true;
    return false;
}

bool consMember(const void* x, const ConsCell* list) {
    for (; list; list = list->cdr)
        if (list->car == x) return true;
    return false;
}

ConsCell* consRemove(const void* x, const ConsCell* list) {
    ConsCell* head = nullptr;
    ConsCell** tail = &head;
    for (; list && list->car; list = list->cdr) {
        if (list->car == x) continue;
        *tail = cons(list->car, nullptr);
        tail = &(*tail)->cdr;
    }
    return head;
}

ConsCell* consAssoc(const void* key, ConsCell* alist) {
    for (; alist; alist = alist->cdr) {
        auto* entry = static_cast<ConsCell*>(alist->car);
        if (consCar(entry) == key) return entry;
    }
    return nullptr;
}

namespace {
// An entry is a list of the key followed by its values, newest first: adding v2 under k to ((k
// v1)) gives ((k v2 v1)). A new key goes in front, so the caller must keep the returned list.
ConsCell* assocAdd(void* key, void* value, ConsCell* alist, bool unique) {
    ConsCell* entry = consAssoc(key, alist);
    if (!entry) return cons(consList2(key, value), alist);
    // The search starts behind the key, so a value equal to the key does not count as present.
    if (!unique || !consMember(value, entry->cdr)) entry->cdr = cons(value, entry->cdr);
    return alist;
}
}  // namespace

ConsCell* consAssocAddUnique(void* key, void* value, ConsCell* alist) { return assocAdd(key, value, alist, true); }
ConsCell* consAssocAdd(void* key, void* value, ConsCell* alist) { return assocAdd(key, value, alist, false); }

ConsCell* consFirstN(std::int32_t n, const ConsCell* list) {
    ConsCell* head = nullptr;
    ConsCell** tail = &head;
    for (; n > 0 && list; --n, list = list->cdr) {
        *tail = cons(list->car, nullptr);
        tail = &(*tail)->cdr;
    }
    return head;
}

// The range leaves out to: from 1 to 3 of (a b c d) gives (b c) in new cells. It is empty when to
// is not above from.
ConsCell* consSubList(ConsCell* list, std::int32_t from, std::int32_t to) {
    return consFirstN(to - from, consNthCdr(from, list));
}

void consPrint(const ConsCell* list) {
    for (const ConsCell* cell = list; cell; cell = cell->cdr)
        std::printf("%s%" PRIxPTR, cell == list ? "" : " ", reinterpret_cast<std::uintptr_t>(cell->car));
}

ConsCell* consSplice(ConsCell* list, const ConsSplicer& splicer) {
    ConsCell* head = list;
    ConsCell* before = nullptr;
    ConsCell* cell = list;
    while (cell) {
        void* element = cell->car;
        // Runs before the test, so replace sees an element whose body is already spliced. The body
        // is stored back because its first cell may have changed.
        if (ConsCell* body = splicer.body(element)) splicer.setBody(element, consSplice(body, splicer));
        if (!splicer.test(element)) {
            before = cell;
            cell = cell->cdr;
            continue;
        }
        ConsCell* replacement = splicer.replace(element);
        // A dropped element would leave its code out of a compile that reports success.
        if (!replacement) errNamed(NamedError::codeRewriteDroppedElement);
        // The replacement's own cells join the list, so it must not be a list in use elsewhere.
        // Replacing b by (x y) in (a b c) gives (a x y c).
        ConsCell* last = consLastCell(replacement);
        last->cdr = cell->cdr;
        if (before)
            before->cdr = replacement;
        else
            head = replacement;
        // Continues behind the replacement without testing its elements, so one that matches the
        // test cannot cause endless replacing.
        before = last;
        cell = last->cdr;
    }
    return head;
}

}  // namespace qel
