/*
 * Builds the editor's choice tables from one definition file and looks up labels in them by code.
 * Each table is made on the first call and kept, so references and labels handed out stay valid.
 */
#include "textio/transchoices.h"

namespace qel {

namespace {

const char* transLabelIn(const std::vector<TransChoiceEntry>& entries, std::int16_t code) {
    for (const TransChoiceEntry& e : entries)
        if (e.code == code) return e.label;
    return nullptr;
}

}  // namespace

const TransChoiceList& transChoiceList(TransChoiceId id) {
    // The enum in the header is expanded from the same definitions in the same order, so an id is
    // also the index of its list. `numTransChoices` has no entry and must not be passed.
    static const TransChoiceList lists[] = {
#define QEL_TRANS_CHOICE(id, name, shown, change, ...) \
    {name, TransChoiceShown::shown, TransChoiceChange::change, {__VA_ARGS__}},
#define QEL_TRANS_LIST(id, field, name, ...)
#include "textio/transchoices.def"
#undef QEL_TRANS_LIST
#undef QEL_TRANS_CHOICE
    };
    return lists[id];
}

const TransPreparedList& transList(TransListId id) {
    static const TransPreparedList lists[] = {
#define QEL_TRANS_CHOICE(id, name, shown, change, ...)
#define QEL_TRANS_LIST(id, field, name, ...) {field, name, {__VA_ARGS__}},
#include "textio/transchoices.def"
#undef QEL_TRANS_LIST
#undef QEL_TRANS_CHOICE
    };
    return lists[static_cast<int>(id)];
}

const char* transChoiceLabel(TransChoiceId id, std::int16_t code) { return transLabelIn(transChoiceList(id).entries, code); }

const char* transListLabel(TransListId id, std::int16_t code) { return transLabelIn(transList(id).entries, code); }

}  // namespace qel
