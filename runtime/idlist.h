#pragma once

// Fixed-length table of object references, the base of the identifier collections.
// Elements are compared by identity and are not owned; nil is a legal element.

#include "runtime/depobject.h"

namespace qel {

class IdList : public DepObject {
    QEL_CLASS(IdList, DepObject)
public:
    static IdList* new_(int n);

    virtual int size() const;
    int capacity() const { return length_; }
    virtual IdList* capacity(int n);
    IdList* expand();

    virtual Object* at(int i) const;
    virtual Object* atPut(int i, Object* x);
    Object* putAt(Object* x, int i);
    virtual Object* find(Object* x) const;
    virtual bool contains(Object* x) const;
    virtual int offsetOf(Object* x) const;
    virtual Object* remove(Object* x);
    virtual IdList* packContents();

    IdList* sort();
    virtual IdList* sortBy(Selector comparator);
    IdList* sortByNumElements(Selector comparator, int n);

    IdList* elementsPerform(Selector sel);
    IdList* elementsPerformWith(Selector sel, Word a);
    IdList* elementsPerformWithWith(Selector sel, Word a, Word b);
    virtual IdList* elementsPerformWithWithWith(Selector sel, Word a, Word b, Word c);

    Object* copy() const override;
    virtual IdList* freeContents();
    Object* free() override;

protected:
    template <class X>
    static X* withCapacity(int n) {
        Owned<X> list(X::new_());
        list->capacity(n);
        return list.release();
    }
    // The selector's id; an unknown name raises 994.
    SelectorId selectorIdFor(Selector sel) const;
    // Index of the first occurrence of x among elements first..end-1, or -1.
    int indexIn(Object* x, int first, int end) const;
    // Moves the non-nil elements of first..end-1 to its front and nils the rest;
    // answers the index after the last one kept.
    int packRange(int first, int end);
    // Removes the element at i of first..end-1, moving the later ones down.
    void closeGap(int i, int end);

    int length_ = 0;
    Object** elements_ = nullptr;
};

}  // namespace qel
