#pragma once

// The most used collection: a growable sequence of object references with a start
// offset, so that taking from the front is cheap, and a built-in cursor. Element-wide
// sends walk with that cursor, so an element may remove itself (or an earlier one)
// while the list is being walked. Elements are compared by identity and not owned.
// Offsets given and answered count from the first element.

#include "runtime/depobject.h"

namespace qel {

class List : public DepObject {
    QEL_CLASS(List, DepObject)
public:
    Object* initialize() override;
    List* flush();
    List* clear();
    Object* copy() const override;
    List* copyWithContents() const;
    Object* free() override;
    List* freeContents();

    int capacity() const { return capacity_; }
    List* capacity(int n);
    int size() const { return end_ - start_; }
    List* size(int n);
    bool isEmpty() const { return size() < 1; }
    bool contains(Object* x) const;
    List* moveNextToStart();

    // The cursor: reset stands before the first element.
    List* reset();
    // Inline: the engine walks its task list with it every turn.
    Object* next() {
        const int i = cursor_ + 1 > start_ ? cursor_ + 1 : start_;
        if (i >= end_) return nullptr;
        cursor_ = i;
        return elements_[i];
    }
    Object* prev();
    Object* lastElement() const;

    virtual List* add(Object* x);
    List* addLast(Object* x);
    List* addIfAbsent(Object* x);
    List* addFirst(Object* x);
    List* concat(const List* other);
    Object* remove(Object* x);
    Object* removeAt(int i);
    Object* at(int i) const;
    List* insertAt(Object* x, int i);
    Object* atPut(int i, Object* x);
    Object* putAt(Object* x, int i);
    int offsetOf(Object* x) const;

    // Texts, held as CharString elements.
    List* addStr(const char* text);
    // addStr: of the first n characters of text, none of them NUL.
    List* addStrLength(const char* text, std::size_t n);
    const char* strAt(int i) const;
    List* strAt(const char* text, int i);
    int offsetOfStr(const char* text) const;
    bool containsStr(const char* text) const;

    List* evalWith(Object* x);
    List* elementsPerform(Selector sel);
    List* elementsPerformWith(Selector sel, Word a);
    List* elementsPerformWithWith(Selector sel, Word a, Word b);
    List* elementsPerformWithInt(Selector sel, int n);
    List* elementsPerformWithStrTo(Selector sel, const char* a, Word b);

protected:
    // Reallocates the array to n slots, new ones nil.
    void resize(int n);
    // Makes room for one more element at end, growing as add: does. Inline, the growing
    // apart: nearly every add finds room.
    void growForAdd() {
        if (end_ >= capacity_) [[unlikely]]
            grow();
    }
    void grow();
    // Raises 401 unless 0 <= i <= high.
    void checkOffset(int i, int high) const;
    // Takes out the element at index i, keeping a walk on the element after it.
    Object* removeIndex(int i);
    template <class Send>
    void walk(Send send);

    // The four counts side by side leave no padding: a tree read from text holds many lists.
    int cursor_ = -1;
    int capacity_ = 0;
    int end_ = 0;
    int start_ = 0;
    Object** elements_ = nullptr;
};

}  // namespace qel
