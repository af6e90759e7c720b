#pragma once

// The choice lists of the transaction editor: each list's name and its entries (label
// and code) in the order the editor shows them. A field whose entries depend on the
// kind of object (actions, wait kinds, encodings, status and control items, commands,
// READ TEXT formats, read array modes) shows the prepared list that the owner picks for its kind.

#include <cstdint>
#include <vector>

namespace qel {

enum TransChoiceId : int {
#define QEL_TRANS_CHOICE(id, name, shown, change, ...) id,
#define QEL_TRANS_LIST(id, field, name, ...)
#include "textio/transchoices.def"
#undef QEL_TRANS_LIST
#undef QEL_TRANS_CHOICE
    numTransChoices
};

// The prepared lists an owner picks from.
enum class TransListId : std::uint8_t {
#define QEL_TRANS_CHOICE(id, name, shown, change, ...)
#define QEL_TRANS_LIST(id, field, name, ...) id,
#include "textio/transchoices.def"
#undef QEL_TRANS_LIST
#undef QEL_TRANS_CHOICE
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

struct TransPreparedList {
    TransChoiceId field;
    const char* name;
    std::vector<TransChoiceEntry> entries;
};

const TransChoiceList& transChoiceList(TransChoiceId id);
const TransPreparedList& transList(TransListId id);
// The label of a code in a list; nil when the list has none.
const char* transChoiceLabel(TransChoiceId id, std::int16_t code);
const char* transListLabel(TransListId id, std::int16_t code);

}  // namespace qel
