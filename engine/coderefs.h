#pragma once

// The objects and built-in function rows that one block of compiled code names. A code
// word holds an index into this table, never an address, so the words stay 32 bits and
// the linker can check every reference once.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qel {

class Object;
struct FuncTableRow;

class CodeRefs {
public:
    // The index of the object, added on its first use. The table does not own it.
    std::int32_t add(Object* object);
    std::int32_t add(const FuncTableRow* row);
    // The same, setting added when this use is the object's first.
    std::int32_t add(Object* object, bool& added);

    std::int32_t size() const { return static_cast<std::int32_t>(entries_.size()); }
    bool isObject(std::int32_t i) const { return inRange(i) && entries_[i].object; }
    bool isRow(std::int32_t i) const { return inRange(i) && entries_[i].row; }
    // Nil when the index names no entry of that kind.
    Object* object(std::int32_t i) const { return isObject(i) ? entries_[i].object : nullptr; }
    const FuncTableRow* row(std::int32_t i) const { return isRow(i) ? entries_[i].row : nullptr; }
    bool names(const Object* object) const;
    // The object's entries name nothing from now on; indices stay.
    void forget(const Object* object);
    // Room for n keys without growing again.
    void reserve(std::size_t n);
    void clear() {
        entries_.clear();
        slots_.clear();
        filled_ = 0;
    }

private:
    struct Entry {
        Object* object = nullptr;
        const FuncTableRow* row = nullptr;
    };
    // A key's place in the index; at is -1 once the key is forgotten.
    struct Slot {
        const void* key = nullptr;
        std::int32_t at = -1;
    };
    bool inRange(std::int32_t i) const { return i >= 0 && i < size(); }
    std::int32_t add(const void* key, Entry entry, bool& added);
    // The slot holding key, or the empty one where it would go.
    std::size_t probe(const void* key) const;
    const Slot* find(const void* key) const;
    void grow(std::size_t keys);

    std::vector<Entry> entries_;
    // Where each object or row named now has its entry, so that compiling a program
    // of n objects does not search n entries per object. Open addressing: a look-up
    // reads one line, and growing moves slots, where a map of nodes read a bucket and a
    // node and allocated a node per key.
    std::vector<Slot> slots_;
    std::size_t filled_ = 0;  // slots with a key, forgotten ones too
};

}  // namespace qel
