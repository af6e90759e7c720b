#include "editor/transchoices.h"

namespace qel {

const TransChoiceList& transChoiceList(TransChoiceId id) {
    static const TransChoiceList lists[] = {
#define QEL_TRANS_CHOICE(id, name, shown, change, ...) \
    {name, TransChoiceShown::shown, TransChoiceChange::change, {__VA_ARGS__}},
#include "editor/transchoices.def"
#undef QEL_TRANS_CHOICE
    };
    return lists[id];
}

const char* transChoiceLabel(TransChoiceId id, std::int16_t code) {
    for (const TransChoiceEntry& e : transChoiceList(id).entries)
        if (e.code == code) return e.label;
    return nullptr;
}

}  // namespace qel
