#include "engine/coderefs.h"

#include <algorithm>

namespace qel {

namespace {

template <class Entries, class Match>
std::int32_t firstOf(const Entries& entries, Match match) {
    const auto at = std::find_if(entries.begin(), entries.end(), match);
    return at == entries.end() ? -1 : static_cast<std::int32_t>(at - entries.begin());
}

}  // namespace

std::int32_t CodeRefs::add(Object* object) {
    // Nil is rare and matches the first entry naming no object.
    if (!object)
        if (const std::int32_t at = firstOf(entries_, [](const Entry& e) { return !e.object; }); at >= 0) return at;
    const auto [at, added] = index_.try_emplace(object, size());
    if (added) entries_.push_back({object, nullptr});
    return at->second;
}

std::int32_t CodeRefs::add(const FuncTableRow* row) {
    if (!row)
        if (const std::int32_t at = firstOf(entries_, [](const Entry& e) { return !e.row; }); at >= 0) return at;
    const auto [at, added] = index_.try_emplace(row, size());
    if (added) entries_.push_back({nullptr, row});
    return at->second;
}

bool CodeRefs::names(const Object* object) const { return object && index_.contains(object); }

void CodeRefs::forget(const Object* object) {
    if (!object) return;
    if (const auto at = index_.find(object); at != index_.end()) {
        entries_[static_cast<std::size_t>(at->second)].object = nullptr;
        index_.erase(at);
    }
}

}  // namespace qel
