#pragma once

// The objects and built-in function rows that one block of compiled code names. A code
// word holds an index into this table, never an address, so the words stay 32 bits and
// the linker can check every reference once.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qel {

class Object;
struct FuncTableRow;

class CodeRefs {
public:
    // The index of the object, added on its first use. The table does not own it.
    std::int32_t add(Object* object);
    std::int32_t add(const FuncTableRow* row);

    std::int32_t size() const { return static_cast<std::int32_t>(entries_.size()); }
    bool isObject(std::int32_t i) const { return inRange(i) && entries_[i].object; }
    bool isRow(std::int32_t i) const { return inRange(i) && entries_[i].row; }
    // Nil when the index names no entry of that kind.
    Object* object(std::int32_t i) const { return isObject(i) ? entries_[i].object : nullptr; }
    const FuncTableRow* row(std::int32_t i) const { return isRow(i) ? entries_[i].row : nullptr; }
    bool names(const Object* object) const;
    // The object's entries name nothing from now on; indices stay.
    void forget(const Object* object);
    void clear() {
        entries_.clear();
        index_.clear();
    }

private:
    struct Entry {
        Object* object = nullptr;
        const FuncTableRow* row = nullptr;
    };
    bool inRange(std::int32_t i) const { return i >= 0 && i < size(); }

    std::vector<Entry> entries_;
    // Where each object or row named now has its entry, so that compiling a program
    // of n objects does not search n entries per object.
    std::unordered_map<const void*, std::int32_t> index_;
};

}  // namespace qel
