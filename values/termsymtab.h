#pragma once

// TermSymTab: the values of the terminals and names a formula or object refers to, in
// the order they were added and found by name without regard to case. An entry may own
// its value (the table frees it when the entry drops or takes another value); it also
// carries a dirty flag and a remove flag that marks it for the next clean.

#include <cstdint>

#include "runtime/depobject.h"
#include "values/symtab.h"

namespace qel {

class TermSymTab : public DepObject {
    QEL_CLASS(TermSymTab, DepObject)
public:
    Object* initialize() override;

    int size() const { return entries_.size(); }
    int capacity() const { return entries_.capacity(); }
    // At least 8 places; entries beyond n are dropped with their names and owned values.
    TermSymTab* capacity(int n);
    std::uint8_t isDirty() const { return dirty_; }
    // Which names the table holds at which places: a number no other table and no
    // other state of this one has had, so that a look-up remembered by place can tell
    // it still holds.
    std::uint64_t layout() const { return layout_; }
    TermSymTab* isDirty(std::uint8_t flag);

    // The table takes the value when owned is set and the call returns.
    TermSymTab* addNameValueOwnedDirtyRemove(const char* name, Object* value, std::uint8_t owned, std::uint8_t dirty,
                                             std::uint8_t remove);
    // The entry of that name keeps its remove flag; without one a new entry is added.
    TermSymTab* atNamePutValueOwnedDirty(const char* name, Object* value, std::uint8_t owned, std::uint8_t dirty);
    // An owned old value is freed unless it is the value given; 401 outside the table.
    TermSymTab* atOffsetPutValueOwnedDirtyRemove(int i, Object* value, std::uint8_t owned, std::uint8_t dirty,
                                                 std::uint8_t remove);

    Object* atName(const char* name) const;
    bool nameExists(const char* name) const;
    int offsetOfName(const char* name) const;
    int offsetOfNameEvenIfNotSet(const char* name) const { return offsetOfName(name); }
    const char* nameAt(int i) const;  // "" outside the table
    Object* valueAtOffset(int i) const;
    // The same at a place known to be in the table (one that a look-up under the same
    // layout answered).
    Object* valueAtKnownOffset(int i) const { return entries_[i].value; }
    std::uint8_t dirtyAtOffset(int i) const;
    // dirtyAtOffset at a place the caller knows is in the table.
    std::uint8_t dirtyAtKnownOffset(int i) const { return entries_[i].dirty; }
    std::uint8_t ownedAtOffset(int i) const;
    std::uint8_t removeAtOffset(int i) const;

    Object* removeSymbol(const char* name);
    // Drops every entry marked remove; the others keep their order. A formula cleans its
    // table on every run, mostly with nothing marked: that case costs one test.
    TermSymTab* clean() { return marked_ ? dropMarked() : this; }
    // Some entry may be dirty. Mostly a formula's run assigns no name of its table, and
    // the walk restoring its inputs then costs this one test.
    bool mayHoldDirty() const { return mayHoldDirty_; }
    // Forgets that mark once no entry is dirty.
    TermSymTab* settleDirty();
    TermSymTab* clear();

    // The twin has its own names and shares the values, owning none of them.
    Object* copy() const override;
    Object* free() override;

private:
    struct Entry {
        char* name;
        Object* value;
        std::uint8_t owned;
        std::uint8_t dirty;
        std::uint8_t remove;
    };
    static void drop(Entry& entry);
    static void put(Entry& entry, Object* value, std::uint8_t owned, std::uint8_t dirty, std::uint8_t remove);
    void checkOffset(int i) const;
    TermSymTab* dropMarked();
    // The names moved: a new layout.
    void relaid();

    SymEntries<Entry> entries_;
    std::uint8_t dirty_ = 0;
    bool marked_ = false;  // some entry may be marked remove
    bool mayHoldDirty_ = false;
    std::uint64_t layout_ = 0;
    // The place the last look-up found, good while the layout it was found in stands.
    mutable int lastFound_ = -1;
    mutable std::uint64_t lastFoundLayout_ = 0;
};

}  // namespace qel
