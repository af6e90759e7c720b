/*
 * Converts an object declaration between its record and a text made of a kind word, ON or OFF for
 * events, and a type name. Both directions share kindWords, and reading fills in only the fields
 * the text gives.
 */
#include "values/objectdecltext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"
#include "runtime/textis.h"

namespace qel {

namespace {

constexpr const char* kindWords[] = {"QEL ", "COM ", "ANY "};

// Past the first n characters, or at the end of a shorter text.
const char* after(const char* text, std::size_t n) { return text + std::min(n, std::strlen(text)); }

}  // namespace

std::string objectDeclarationText(const ComObjRec* record) {
    const std::int32_t kind = record->declaredObjectKind;
    // Raised before the lookup, since kind - 1 indexes the three words.
    if (kind < COM_DECLARED_ENVIRONMENT || kind > COM_DECLARED_ANY) errNamed(NamedError::objectKindUnknown);
    std::string text = kindWords[kind - 1];
    if (record->declaredObjectType) {
        text += record->eventsEnabled ? "ON " : "OFF ";
        text += record->declaredObjectType;
    }
    return text;
}

void readObjectDeclaration(ComObjRec* record, const char* text) {
    if (!text || !*text) return;
    // A text without a kind word counts as ANY and is read from its start: "ON Point" gives ANY,
    // events on, type Point.
    std::int32_t kind = COM_DECLARED_ANY;
    const char* rest = text;
    for (std::int32_t k = COM_DECLARED_ENVIRONMENT; k <= COM_DECLARED_ANY; ++k)
        if (textStartsWith(text, std::string(kindWords[k - 1], 3).c_str())) {
            kind = k;
            rest = after(text, 4);
        }
    record->declaredObjectKind = kind;
    // A kind word alone sets the kind and leaves isDeclared as it was.
    if (!*rest) return;
    record->isDeclared = 1;
    bool events = false;
    if (textStartsWith(rest, "ON")) {
        events = true;
        rest = after(rest, 3);
    } else if (textStartsWith(rest, "OFF")) {
        rest = after(rest, 4);
    } else {
        return;
    }
    if (!*rest) return;
    // The old type text is passed in to be replaced; eventsEnabled changes only together with a
    // type.
    record->declaredObjectType = sc_strassign(record->declaredObjectType, rest);
    record->eventsEnabled = events ? 1 : 0;
}

}  // namespace qel
