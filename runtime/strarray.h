#pragma once

// Growable array of owned texts that keeps the length of its longest text up to
// date for the views that show it.

#include <cstddef>

#include "runtime/depobject.h"

namespace qel {

class StrArray : public DepObject {
    QEL_CLASS(StrArray, DepObject)
public:
    Object* initialize() override;

    StrArray* addStrPtr(char* text);
    virtual StrArray* addStr(const char* text);
    virtual StrArray* addStrLength(const char* text, int n);
    StrArray* addContentsOf(const StrArray* other);
    const char* strAt(int i) const;
    StrArray* strAt(const char* text, int i);
    StrArray* capacity(int n);
    int capacity() const { return capacity_; }

    int maxWidth() const { return maxWidth_; }
    int size() const { return count_; }
    int curNumElements() const { return count_; }

    StrArray* sort();
    StrArray* sortCaseSensitive();
    StrArray* sortCaseInsensitive();
    StrArray* removeDuplicates();
    StrArray* packContents();

    bool containsStr(const char* text) const;
    bool containsStrIgnoreCase(const char* text) const;
    int offsetOfStr(const char* text) const;
    int offsetOfStrIgnoreCase(const char* text) const;
    int offsetOfStrAnywhereMatchCase(const char* text) const;
    int indexOfStrStartingWithStartIndexNumChars(const char* prefix, int start, int n) const;

    virtual StrArray* readFrom(const char* path);
    char* allStrings() const;
    StrArray* clear();

    Object* copy() const override;
    StrArray* freeContents();
    Object* free() override;
    std::size_t allocatedSize() const override;

protected:
    // Makes room for one more text when every slot is in use.
    void growForAdd();
    void checkIndex(int i, int high) const;

    char** texts_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
    int maxWidth_ = 0;
};

}  // namespace qel
