#pragma once

// The growable ordered collection: the first count slots of the table are in use.

#include <cstdint>

#include "runtime/idlist.h"

namespace qel {

class Collection : public IdList {
    QEL_CLASS(Collection, IdList)
public:
    static Collection* new_(int n);

    // Read on every formula run and call: inline, and no subclass counts otherwise.
    int size() const final { return count_; }
    using IdList::capacity;
    IdList* capacity(int n) override;

    Collection* add(Object* x);
    Collection* addLast(Object* x);
    Collection* addFirst(Object* x);
    Collection* addIfAbsent(Object* x);
    Collection* addContentsOf(IdList* other);
    Collection* mergeIfAbsent(IdList* other);

    Object* at(int i) const final {
        if (i < 0 || i >= count_) boundsErrorRange(i, 0, count_ - 1);
        return elements_[i];
    }
    Object* atPut(int i, Object* x) override;
    Collection* atInsert(int i, Object* x);
    Object* moveTo(Object* x, int i);
    Object* moveToFirst(Object* x);
    Object* moveToLast(Object* x);

    int lastOffset() const;
    Object* firstElement() const;
    Object* lastElement() const;
    Object* removeAt(int i);
    Object* removeFirst();
    Object* removeLast();
    Object* remove(Object* x) override;

    int findIndexOf(Object* x) const;
    int offsetOf(Object* x) const override;
    Collection* clear();
    bool isEmpty() const;
    IdList* packContents() override;

    IdList* elementsPerformWithWithWith(Selector sel, Word a, Word b, Word c) override;
    Collection* elementsPerformWithWithShortWithInt(Selector sel, Word a, std::int16_t b, std::int32_t c);
    Collection* elementsPerformWithInt(Selector sel, int n);
    Collection* elementsPerformWithStrTo(Selector sel, const char* a, Word b);

    Collection* copyWithContents() const;
    IdList* freeContents() override;
    Collection* freeContentsUsing(Object* (*function)(Object*));

    bool isComObject() const { return false; }
    bool isLibCont() const { return false; }

private:
    // Makes room for one more element when the table is full.
    void growForAdd();
    void growForAddIfAbsent();

    int count_ = 0;
};

}  // namespace qel
