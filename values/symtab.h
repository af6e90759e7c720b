#pragma once

// The entry array behind the symbol tables (TermSymTab, DeclSymTab, the name spaces):
// entries in the order they were added or at the place the table gives, names found
// without regard to case, at least 8 places once allocated, doubling when an addition
// finds it full. Each entry owns its name; what else it owns, the table says through
// the drop function it hands in.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

template <class Entry>
class SymEntries {
public:
    static constexpr int minCapacity = 8;

    int size() const { return count_; }
    int capacity() const { return capacity_; }
    bool inRange(int i) const { return i >= 0 && i < count_; }
    Entry& operator[](int i) { return entries_[i]; }
    const Entry& operator[](int i) const { return entries_[i]; }

    // max(n, 8) places. Entries cut off are handed to drop first, so that nothing they
    // own is lost with them.
    template <class Drop>
    void resize(int n, Drop&& drop) {
        n = std::max(n, minCapacity);
        for (int i = count_ - 1; i >= n; --i) drop(entries_[i]);
        count_ = std::min(count_, n);
        entries_ = static_cast<Entry*>(sc_recalloc(entries_, sizeof(Entry) * static_cast<std::size_t>(capacity_),
                                                   sizeof(Entry) * static_cast<std::size_t>(n)));
        capacity_ = n;
    }

    // Appends a zeroed entry holding a copy of the name; a raise leaves the table as it was.
    template <class Drop>
    Entry& append(const char* name, Drop&& drop) {
        return insertAt(count_, name, drop);
    }

    // The same at place i (0..size): the entries from there on move down by one.
    template <class Drop>
    Entry& insertAt(int i, const char* name, Drop&& drop) {
        if (count_ >= capacity_) resize(2 * capacity_, drop);
        char* copy = sc_strdup(name ? name : "");
        std::copy_backward(entries_ + i, entries_ + count_, entries_ + count_ + 1);
        ++count_;
        Entry& entry = entries_[i];
        entry = Entry{};
        entry.name = copy;
        return entry;
    }

    // Index of the first entry with the name that passes the test, or -1.
    template <class Test>
    int find(const char* name, Test&& test) const {
        for (int i = 0; i < count_; ++i)
            if (sc_strieq(entries_[i].name, name) && test(entries_[i])) return i;
        return -1;
    }
    int find(const char* name) const {
        return find(name, [](const Entry&) { return true; });
    }

    // Takes entry i out after drop has freed what it owns; later entries move up.
    template <class Drop>
    void removeAt(int i, Drop&& drop) {
        Entry gone = entries_[i];
        std::copy(entries_ + i + 1, entries_ + count_, entries_ + i);
        entries_[--count_] = Entry{};
        drop(gone);
    }

    // Every entry dropped; the places stay.
    template <class Drop>
    void clear(Drop&& drop) {
        while (count_ > 0) drop(entries_[--count_]);
        std::fill(entries_, entries_ + capacity_, Entry{});
    }

    // Every entry dropped and the places given back.
    template <class Drop>
    void release(Drop&& drop) {
        clear(drop);
        entries_ = static_cast<Entry*>(sc_free(entries_));
        capacity_ = 0;
    }

    // Forgets the entries without dropping them: a shallow twin's, before it takes its own.
    void forget() {
        entries_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

private:
    Entry* entries_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
};

}  // namespace qel
