/*
 * Declares a stack that adds one counter to IdList's table, so pushing and popping at the end move
 * no other elements.
 */
#pragma once

// Last-in first-out stack: the first count slots, the top at count - 1.

#include "runtime/idlist.h"

namespace qel {

class IdStack : public IdList {
    QEL_CLASS(IdStack, IdList)
public:
    static IdStack* new_(int n);

    Object* initialize() override;
    int size() const override;
    IdStack* push(Object* x);
    Object* pop();
    Object* top() const;
    Object* bottom() const;
    IdStack* rotateTopToBottom();
    IdStack* pushContentsOf(IdList* other);
    IdStack* clear();
    IdList* packContents() override;
    IdList* sortBy(Selector comparator) override;
    IdList* elementsPerformWithWithWith(Selector sel, Word a, Word b, Word c) override;
    int offsetOf(Object* x) const override;
    Object* remove(Object* x) override;
    IdList* freeContents() override;

private:
    // Both the number of stacked elements and the index of the slot the next push fills; length_
    // is the table's size.
    int count_ = 0;
};

}  // namespace qel
