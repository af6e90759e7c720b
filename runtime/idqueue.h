/*
 * Declares a queue that adds two indices to IdList's table, so that taking an element moves an
 * index instead of the other elements.
 */
#pragma once

// First-in first-out queue: the elements head..tail-1 of the table are queued.

#include "runtime/idlist.h"

namespace qel {

class IdQueue : public IdList {
    QEL_CLASS(IdQueue, IdList)
public:
    static IdQueue* new_(int n);

    Object* initialize() override;
    int size() const override;
    IdQueue* add(Object* x);
    IdQueue* addIfAbsent(Object* x);
    Object* nextElement();
    Object* pop();
    Object* peekNextElement() const;
    IdQueue* addContentsOf(IdList* other);
    IdQueue* clear();
    IdList* packContents() override;
    IdList* sortBy(Selector comparator) override;
    IdList* elementsPerformWithWithWith(Selector sel, Word a, Word b, Word c) override;
    bool contains(Object* x) const override;
    Object* remove(Object* x) override;
    IdList* freeContents() override;

private:
    // head_ is the next slot to take and tail_ the next to fill; equal values mean an empty queue.
    int head_ = 0;
    int tail_ = 0;
};

}  // namespace qel
