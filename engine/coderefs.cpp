#include "engine/coderefs.h"

#include <algorithm>

namespace qel {

std::int32_t CodeRefs::add(Object* object) {
    const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.object == object; });
    if (at != entries_.end()) return static_cast<std::int32_t>(at - entries_.begin());
    entries_.push_back({object, nullptr});
    return size() - 1;
}

std::int32_t CodeRefs::add(const FuncTableRow* row) {
    const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.row == row; });
    if (at != entries_.end()) return static_cast<std::int32_t>(at - entries_.begin());
    entries_.push_back({nullptr, row});
    return size() - 1;
}

bool CodeRefs::names(const Object* object) const {
    return object && std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.object == object; });
}

void CodeRefs::forget(const Object* object) {
    for (Entry& e : entries_)
        if (object && e.object == object) e.object = nullptr;
}

}  // namespace qel
