/*
 * Finds the text pointers inside a value from its descriptor, then copies, frees or measures the
 * texts behind them. walk and walkRecord descend the descriptor and note runs of text pointers in
 * groups; forEachTextSlot turns those runs into byte offsets, which callers apply to the value's
 * bytes. Since groups is one static table that each walk overwrites, an operation must walk the
 * right descriptor first and finish its visits before another walk starts.
 */
#include "runtime/qdctext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

using namespace qel;

namespace {

// The table of the last walk: two parallel columns.
struct TextGroups {
    std::int32_t* offsets = nullptr;
    std::int32_t* counts = nullptr;
    std::int32_t capacity = 0;
    std::int32_t size = 0;
} groups;

void addGroup(std::int32_t offset, std::int32_t count) {
    if (count <= 0) return;
    // Capacity goes 32, 64, 128 and so on. It is stored after both columns have grown, so a raise
    // in between leaves it true for both.
    if (groups.size == groups.capacity) {
        const std::int32_t capacity = groups.capacity ? 2 * groups.capacity : 32;
        groups.offsets = static_cast<std::int32_t*>(sc_realloc(groups.offsets, capacity * sizeof(std::int32_t)));
        groups.counts = static_cast<std::int32_t*>(sc_realloc(groups.counts, capacity * sizeof(std::int32_t)));
        groups.capacity = capacity;
    }
    groups.offsets[groups.size] = offset;
    groups.counts[groups.size] = count;
    ++groups.size;
}

void walkRecord(const VS* record, std::int32_t offset);

void walk(const VS* vs, std::int32_t offset) {
    if (!vs) return;
    switch (vs->kind) {
    case QEL_STRING: addGroup(offset, 1); break;
    case QEL_RECORD: walkRecord(vs, offset); break;
    case QEL_ARRAY:
        if (!vs->element) break;
        if (vs->element->kind == QEL_STRING) {
            addGroup(offset, vs->curNumElements);
        } else if (vs->element->kind == QEL_RECORD) {
            // Other fields may lie between the texts of neighbouring records, so each element is
            // walked by itself. With 24-byte elements and a text at 8, three elements give groups
            // at 8, 32 and 56.
            for (std::int32_t i = 0; i < vs->curNumElements; ++i)
                walkRecord(vs->element, offset + i * vs->element->numBytesRequired);
        }
        break;
    default: break;
    }
}

void walkRecord(const VS* record, std::int32_t offset) {
    // Field offsets count from their own record; adding the record's offset makes them count from
    // the outermost value.
    for (int f = 0; f < record->curNumPairs; ++f) walk(record->fields[f].vs, offset + record->fields[f].offset);
}

// A group at 16 with count 3 visits 16, 24 and 32 when pointers take 8 bytes. visit must not start
// a walk, which would change the table under the loop.
template <class Visit>
void forEachTextSlot(Visit visit) {
    for (std::int32_t g = 0; g < groups.size; ++g)
        for (std::int32_t k = 0; k < groups.counts[g]; ++k)
            visit(groups.offsets[g] + k * static_cast<std::int32_t>(sizeof(char*)));
}

void freeTextsOfLastWalk(void* value) {
    forEachTextSlot([&](std::int32_t at) {
        sc_free(qdcLoadText(qdcBytes(value) + at));
        qdcStoreText(qdcBytes(value) + at, nullptr);
    });
}

}  // namespace

int32_t qdcTextGroups(const VS* vs) {
    return qdcEntry(0, [&] {
        // Only the size is reset, so later walks reuse the columns.
        groups.size = 0;
        walk(vs, 0);
        return groups.size;
    });
}

// Copies the bytes, then replaces each text pointer with a duplicate. A given dst is overwritten
// without freeing texts it held, so those must be released beforehand.
void* qdcCopyValue(void* dst, const void* src, const VS* vs) {
    return qdcEntry<void*>(nullptr, [&]() -> void* {
        const std::int32_t n = vs ? vs->numBytesRequired : 0;
        const bool fresh = !dst;
        if (fresh) dst = sc_malloc(n);
        if (n <= 0) return dst;
        std::memcpy(dst, src, n);
        if (!vs->hasIndirect) return dst;
        qdcTextGroups(vs);
        // Clear first: should a duplicate fail, the copy holds only its own texts or nulls.
        forEachTextSlot([&](std::int32_t at) { qdcStoreText(qdcBytes(dst) + at, nullptr); });
        try {
            forEachTextSlot([&](std::int32_t at) {
                qdcStoreText(qdcBytes(dst) + at, sc_strdup(qdcLoadText(qdcBytes(src) + at)));
            });
        } catch (...) {
            // Only a block allocated here is released; a caller's dst keeps the duplicates made so
            // far, with nulls in the remaining slots.
            if (fresh) {
                freeTextsOfLastWalk(dst);
                sc_free(dst);
            }
            throw;
        }
        return dst;
    });
}

void qdcFreeValueTexts(const VS* vs, void* value) {
    if (!vs || !vs->hasIndirect || !value) return;
    qdcTextGroups(vs);
    freeTextsOfLastWalk(value);
}

void qdcFreeElementTexts(const VS* vs, void* data, int32_t first, int32_t last) {
    if (!vs || !vs->hasIndirect || !data || last < first) return;
    if (!qdcIsArrayDesc(vs)) {
        qdcFreeValueTexts(vs, data);
        return;
    }
    const VS* element = vs->element;
    const std::int32_t size = element->numBytesRequired;
    for (std::int32_t i = first; i <= last; ++i) {
        unsigned char* at = qdcBytes(data) + static_cast<std::int64_t>(i) * size;
        if (element->kind == QEL_STRING) {
            sc_free(qdcLoadText(at));
            qdcStoreText(at, nullptr);
        } else {
            qdcFreeValueTexts(element, at);
        }
    }
}

int32_t qdcTextBytes(const VS* vs, const void* value) {
    if (!vs || !vs->hasIndirect || !value) return 0;
    qdcTextGroups(vs);
    std::int64_t total = 0;
    forEachTextSlot([&](std::int32_t at) {
        // Counts the length plus 8, rounded up to a multiple of 8, and at least 16: length 5 gives
        // 16, length 10 gives 24. Null slots add nothing.
        if (const char* text = qdcLoadText(qdcBytes(value) + at))
            total += std::max<std::int64_t>(16, 8 * ((std::strlen(text) + 15) / 8));
    });
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, qdcLimit));
}

bool qdcHasTextGroups(const VS* vs) { return qdcTextGroups(vs) > 0; }

void qdcPrintTextGroups(void) {
    for (std::int32_t g = 0; g < groups.size; ++g) {
        if (groups.counts[g] == 1)
            std::printf("Group %ld: 1 element at offset: %ld\n", static_cast<long>(g), static_cast<long>(groups.offsets[g]));
        else
            std::printf("Group %ld: %ld elements starting at offset: %ld\n", static_cast<long>(g),
                        static_cast<long>(groups.counts[g]), static_cast<long>(groups.offsets[g]));
    }
}

void qdcFreeTextGroups(void) {
    groups.offsets = static_cast<std::int32_t*>(sc_free(groups.offsets));
    groups.counts = static_cast<std::int32_t*>(sc_free(groups.counts));
    groups.capacity = 0;
    groups.size = 0;
}
