#pragma once

// The choice lists of the transaction dialog: each list's name and its entries (label
// and code) in the order the dialog shows them. Lists whose entries an owner chooses
// (actions, encodings, commands, wait kinds, status and control kinds) show the codes
// the owner offers, in the owner's order, with these labels.

#include <cstdint>
#include <vector>

namespace qel {

enum TransChoiceId : int {
#define QEL_TRANS_CHOICE(id, name, shown, change, ...) id,
#define QEL_TRANS_KIND_LIST(field, name, ...)
#include "editor/transchoices.def"
#undef QEL_TRANS_KIND_LIST
#undef QEL_TRANS_CHOICE
    numTransChoices
};

struct TransChoiceEntry {
    const char* label;
    std::int16_t code;
};

enum class TransChoiceShown : std::uint8_t { Drop, Cycle };
enum class TransChoiceChange : std::uint8_t { Stays, Follows };

struct TransChoiceList {
    const char* name;
    TransChoiceShown shown;
    TransChoiceChange change;
    std::vector<TransChoiceEntry> entries;
};

// A list of one interface kind for a field whose entries an owner offers.
struct TransKindList {
    TransChoiceId field;
    const char* name;
    std::vector<TransChoiceEntry> entries;
};

const TransChoiceList& transChoiceList(TransChoiceId id);
// The kind list of field whose entries are the codes offered, in that order; nil when
// none is.
const TransKindList* transKindList(TransChoiceId field, const std::vector<std::int16_t>& offered);
// The label of a code in a list; nil when the list has none.
const char* transChoiceLabel(TransChoiceId id, std::int16_t code);

}  // namespace qel
