#pragma once

// Ordered table of (name, value) pairs found by name without regard to case (a nil
// name counts as empty); the first matching pair wins. Names are owned copies; values
// are references the list does not own unless freeContents is used.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

class NVList : public DepObject {
    QEL_CLASS(NVList, DepObject)
public:
    Object* initialize() override;

    int size() const { return count_; }
    int capacity() const { return capacity_; }
    NVList* capacity(int n);
    std::uint8_t isDirty() const { return dirty_; }
    NVList* isDirty(std::uint8_t flag);

    NVList* addNameValue(const char* name, Object* value);
    NVList* addNameValueAt(const char* name, Object* value, int i);
    Object* atNamePutValue(const char* name, Object* value);
    NVList* atPutName(int i, const char* name);
    Object* atPutValue(int i, Object* value);

    Object* atName(const char* name) const;
    bool nameExists(const char* name) const;
    const char* nameFor(Object* value) const;
    Object* removeSymbol(const char* name);

    // Outside 0..size-1: the empty text, respectively nil.
    const char* nameAt(int i) const;
    const char* strAt(int i) const;
    Object* valueAt(int i) const;
    Object* at(int i) const;
    Object* valueAtOffset(int i) const;
    int offsetOfName(const char* name) const;
    int offsetOfStr(const char* name) const;
    int offsetOfValue(Object* value) const;
    Object* firstElement() const;
    Object* lastElement() const;

    NVList* elementsPerform(Selector sel);
    NVList* elementsPerformWith(Selector sel, Word a);
    NVList* elementsPerformWithWith(Selector sel, Word a, Word b);
    NVList* elementsPerformWithInt(Selector sel, int n);

    Object* copy() const override;
    NVList* copyWithContents() const;
    NVList* clear();
    NVList* reset();
    NVList* freeContents();
    Object* free() override;

private:
    struct Pair {
        char* name;
        Object* value;
    };

    void growForAdd();
    void freeNames(int from);
    bool inRange(int i) const { return i >= 0 && i < count_; }

    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    Pair* pairs_ = nullptr;
    std::uint8_t dirty_ = 0;
};

}  // namespace qel
