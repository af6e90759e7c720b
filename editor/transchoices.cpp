/*
 * Builds the choice lists from one .def file that is included repeatedly under different macros,
 * here for the tables and in the header for the ids. Ids and choice lists come from the same
 * entries in the same order, so an id is also the index of its list. The tables are static, so the
 * references and pointers handed out stay valid.
 */
#include "editor/transchoices.h"

#include <algorithm>

namespace qel {

const TransChoiceList& transChoiceList(TransChoiceId id) {
    static const TransChoiceList lists[] = {
#define QEL_TRANS_CHOICE(id, name, shown, change, ...) \
    {name, TransChoiceShown::shown, TransChoiceChange::change, {__VA_ARGS__}},
#define QEL_TRANS_KIND_LIST(field, name, ...)
#include "editor/transchoices.def"
#undef QEL_TRANS_KIND_LIST
#undef QEL_TRANS_CHOICE
    };
    return lists[id];
}

const TransKindList* transKindList(TransChoiceId field, const std::vector<std::int16_t>& offered) {
    static const TransKindList lists[] = {
#define QEL_TRANS_CHOICE(id, name, shown, change, ...)
#define QEL_TRANS_KIND_LIST(field, name, ...) {field, name, {__VA_ARGS__}},
#include "editor/transchoices.def"
#undef QEL_TRANS_KIND_LIST
#undef QEL_TRANS_CHOICE
    };
    for (const TransKindList& list : lists) {
        // The sizes are compared first because std::equal reads as many entries from the list as
        // there are codes offered.
        if (list.field != field || list.entries.size() != offered.size()) continue;
        if (std::equal(offered.begin(), offered.end(), list.entries.begin(),
                       [](std::int16_t code, const TransChoiceEntry& e) { return e.code == code; }))
            return &list;
    }
    return nullptr;
}

const char* transChoiceLabel(TransChoiceId id, std::int16_t code) {
    for (const TransChoiceEntry& e : transChoiceList(id).entries)
        if (e.code == code) return e.label;
    return nullptr;
}

}  // namespace qel
