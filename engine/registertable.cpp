/*
 * Entries sit in one vector in the order they were added and names are found by scanning it from
 * the front; nothing is removed, so an offset keeps its name.
 */
#include "engine/registertable.h"

#include <strings.h>

#include "runtime/errors.h"

namespace qel {

RegisterTable& RegisterTable::atNamePutValue(const char* name, std::int32_t reg) {
    // A null name is never found, so each call with one appends another entry, named "".
    const int i = offsetOfName(name);
    if (i >= 0) entries_[static_cast<std::size_t>(i)].reg = reg;
    else append(name, reg);
    return *this;
}

RegisterTable& RegisterTable::append(const char* name, std::int32_t reg) {
    entries_.push_back({name ? name : "", reg});
    return *this;
}

RegisterTable& RegisterTable::atOffsetPutValue(int offset, std::int32_t reg) {
    if (offset < 0 || offset >= size()) errNumber(401);
    entries_[static_cast<std::size_t>(offset)].reg = reg;
    return *this;
}

std::int32_t RegisterTable::atName(const char* name) const {
    const int i = offsetOfName(name);
    return i < 0 ? 0 : entries_[static_cast<std::size_t>(i)].reg;
}

int RegisterTable::offsetOfName(const char* name) const {
    if (!name) return -1;
    // The first match wins: a duplicate added through append stays hidden behind the earlier
    // entry.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (strcasecmp(entries_[i].name.c_str(), name) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace qel
