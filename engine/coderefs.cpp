/*
 * Gives each object or function row an index into entries_ that never moves, and finds it again
 * through slots_, a hash table keyed by address. Adding a key makes room first, then probes, and
 * appends an entry only if the key is new or was forgotten. Forgetting blanks the entry but leaves
 * the key in its slot, so that probes for other keys still pass over it.
 */
#include "engine/coderefs.h"

#include <algorithm>

namespace qel {

namespace {

// Must be a power of two: probe masks with the size less one, and grow only doubles.
constexpr std::size_t firstSlots = 64;

template <class Entries, class Match>
std::int32_t firstOf(const Entries& entries, Match match) {
    const auto at = std::find_if(entries.begin(), entries.end(), match);
    return at == entries.end() ? -1 : static_cast<std::int32_t>(at - entries.begin());
}

// Blocks cut one after another differ in a few middle bits; the multiply spreads them
// over the whole table.
std::size_t hashOf(const void* key) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 29);
}

}  // namespace

std::size_t CodeRefs::probe(const void* key) const {
    // Needs a table that is not empty. The search ends because at least half the slots have no
    // key.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashOf(key) & mask;
    while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask;
    return i;
}

const CodeRefs::Slot* CodeRefs::find(const void* key) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[probe(key)];
    return slot.key && slot.at >= 0 ? &slot : nullptr;
}

// Rebuilds the index with room for keys at most half full; forgotten keys are dropped.
void CodeRefs::grow(std::size_t keys) {
    std::size_t live = 0;
    // Counts only keys still in use. With 32 of them and no larger request, 2 * 33 = 66 exceeds
    // 64, so the table gets 128 slots.
    for (const Slot& s : slots_) live += s.key && s.at >= 0;
    std::size_t size = firstSlots;
    while (size < 2 * std::max(keys, live + 1)) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    filled_ = live;
    for (const Slot& s : old)
        if (s.key && s.at >= 0) slots_[probe(s.key)] = s;
}

void CodeRefs::reserve(std::size_t n) {
    entries_.reserve(n);
    if (2 * n > slots_.size()) grow(n);
}

std::int32_t CodeRefs::add(const void* key, Entry entry, bool& added) {
    // Forgotten keys count as filled here because they lengthen probes just as live ones do.
    if (2 * (filled_ + 1) > slots_.size()) grow(0);
    Slot& slot = slots_[probe(key)];
    added = !slot.key || slot.at < 0;
    if (!added) return slot.at;
    // A forgotten key coming back reuses its slot, which filled_ already counts, but gets a new
    // entry and index.
    if (!slot.key) ++filled_;
    slot = {key, size()};
    entries_.push_back(entry);
    return slot.at;
}

std::int32_t CodeRefs::add(Object* object, bool& added) {
    if (object) return add(object, {object, nullptr}, added);
    // Nil is rare and matches the first entry naming no object.
    added = false;
    if (const std::int32_t at = firstOf(entries_, [](const Entry& e) { return !e.object; }); at >= 0) return at;
    added = true;
    entries_.push_back({});
    return size() - 1;
}

std::int32_t CodeRefs::add(Object* object) {
    bool added = false;
    return add(object, added);
}

std::int32_t CodeRefs::add(const FuncTableRow* row) {
    if (!row) {
        if (const std::int32_t at = firstOf(entries_, [](const Entry& e) { return !e.row; }); at >= 0) return at;
        entries_.push_back({});
        return size() - 1;
    }
    bool added = false;
    return add(row, {nullptr, row}, added);
}

bool CodeRefs::names(const Object* object) const { return object && find(object); }

void CodeRefs::forget(const Object* object) {
    if (!object || slots_.empty()) return;
    Slot& slot = slots_[probe(object)];
    if (!slot.key || slot.at < 0) return;
    entries_[static_cast<std::size_t>(slot.at)].object = nullptr;
    // The key stays: clearing it would end probes early and hide keys placed further along.
    slot.at = -1;
}

}  // namespace qel
