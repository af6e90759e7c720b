/*
 * Edits and searches the text and ordinal pairs of Enum containers, held as two parallel arrays in
 * the descriptor. Each operation first goes through pairsOf, which raises 630 for another type,
 * even when the text given is null. Adding appends without looking for duplicates, so searches and
 * deletions by text or ordinal act on the first match. The used slots stay contiguous from 0 to
 * curNumPairs - 1.
 */
#include "runtime/qdcenum.h"

#include <algorithm>

#include "runtime/errors.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

using namespace qel;

namespace {

// The pairs of an Enum scalar or of the elements of an Enum array; changed in place.
VS* pairsOf(const QDC* qdc) {
    if (qdcType(qdc) != QEL_ENUM) qdcInvalid("QDC is not of type QEL_ENUM");
    return qdc->vs->kind == QEL_ARRAY ? qdc->vs->element : qdc->vs;
}

void removePair(VS* vs, int index) {
    sc_free(vs->strings[index]);
    // Deleting index 1 of 4 moves pairs 2 and 3 down to 1 and 2. Slot 3 is then cleared, as its
    // text pointer now belongs to slot 2.
    std::copy(vs->strings + index + 1, vs->strings + vs->curNumPairs, vs->strings + index);
    std::copy(vs->ordinals + index + 1, vs->ordinals + vs->curNumPairs, vs->ordinals + index);
    --vs->curNumPairs;
    vs->strings[vs->curNumPairs] = nullptr;
    vs->ordinals[vs->curNumPairs] = 0;
}

// Finding no match is not an error; the answer is 0 as well.
template <class Match>
int32_t removeFirst(QDC* qdc, Match match) {
    return qdcStatus([&] {
        VS* vs = pairsOf(qdc);
        for (int i = 0; i < vs->curNumPairs; ++i) {
            if (match(vs, i)) {
                removePair(vs, i);
                break;
            }
        }
        return 0;
    });
}

}  // namespace

int32_t qdcEnumAddEnumPair(QDC* qdc, const char* text, int32_t ordinal) {
    return qdcStatus([&] {
        VS* vs = pairsOf(qdc);
        if (!text) return 0;
        if (vs->curNumPairs == vs->capacity) {
            // A full capacity of 4 grows to 8. The new capacity is stored only after both arrays
            // have grown, so a raise between them leaves the old, smaller value valid.
            const int16_t capacity = qdcGrownCapacity(vs->capacity, vs->capacity + 1);
            vs->strings = static_cast<char**>(sc_realloc(vs->strings, capacity * sizeof(char*)));
            vs->ordinals = static_cast<int32_t*>(sc_realloc(vs->ordinals, capacity * sizeof(int32_t)));
            vs->capacity = capacity;
        }
        vs->strings[vs->curNumPairs] = sc_strdup(text);
        vs->ordinals[vs->curNumPairs] = ordinal;
        ++vs->curNumPairs;
        return 0;
    });
}

int32_t qdcEnumDeleteEnumPairWithStr(QDC* qdc, const char* text) {
    return removeFirst(qdc, [&](const VS* vs, int i) { return text && sc_strcmp(vs->strings[i], text) == 0; });
}

int32_t qdcEnumDeleteEnumPairWithOrdinal(QDC* qdc, int32_t ordinal) {
    return removeFirst(qdc, [&](const VS* vs, int i) { return vs->ordinals[i] == ordinal; });
}

int16_t qdcEnumIndexOfStr(const QDC* qdc, const char* text) {
    return qdcEntry<int16_t>(-1, [&]() -> int16_t {
        const VS* vs = pairsOf(qdc);
        // A null text skips the loop and gives -1.
        for (int16_t i = 0; text && i < vs->curNumPairs; ++i)
            if (sc_strcmp(vs->strings[i], text) == 0) return i;
        return -1;
    });
}

int32_t qdcEnumAddStr(QDC* qdc, const char* text) {
    // pairsOf can raise while the argument is computed, so this needs a qdcStatus around the inner
    // one.
    return qdcStatus([&] { return qdcEnumAddEnumPair(qdc, text, pairsOf(qdc)->curNumPairs); });
}

int32_t qdcEnumDeletePairAt(QDC* qdc, int16_t index) {
    return qdcStatus([&] {
        VS* vs = pairsOf(qdc);
        if (index < 0 || index >= vs->curNumPairs) errNumberWithStr(401, "out of range");
        removePair(vs, index);
        return 0;
    });
}
