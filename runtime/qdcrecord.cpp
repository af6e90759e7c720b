#include "runtime/qdcrecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

using namespace qel;

namespace {

// The Record of a record scalar or of the elements of a record array; null otherwise.
VS* recordOf(const VS* vs) {
    const VS* record = vs && vs->kind == QEL_ARRAY ? vs->element : vs;
    return record && record->kind == QEL_RECORD ? const_cast<VS*>(record) : nullptr;
}

VS* requireRecord(const QDC* qdc, NamedError which) {
    VS* record = recordOf(qdcRequire(qdc)->vs);
    if (!record) qdcInternal(which);
    return record;
}

// Records a container holds: 1 for a scalar.
std::int32_t recordCount(const QDC* qdc) { return qdcCurNumElements(qdc); }

unsigned char* recordAt(const QDC* qdc, std::int32_t i, const VS* record) {
    return qdcBytes(qdc->data) + static_cast<std::int64_t>(i) * record->numBytesRequired;
}

// Records of more fields find a name through a hash table kept in the descriptor's
// dimOffsets slot, which records do not use otherwise: [0] the table's size, a power of
// two, then one (hash, field number) pair a slot, field number -1 where empty. Keeping
// the hash beside the number lets a probe pass a slot of another name without reading
// that name. Names compare ignoring ASCII case.
constexpr int16_t fewFields = 8;

std::uint32_t nameHash(const char* name) {
    std::uint32_t h = 2166136261u;
    // Setting bit 5 folds A-Z onto a-z; the other characters it pairs only share a hash.
    for (const char* p = name ? name : ""; *p; ++p) h = (h ^ (static_cast<unsigned char>(*p) | 0x20u)) * 16777619u;
    // Names that differ in their last characters alone still spread over the low bits.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

// Names are mostly written alike wherever they are used: the exact comparison settles
// those at once, and only the rest compare ignoring case.
bool sameName(const char* a, const char* b) { return (a && b && std::strcmp(a, b) == 0) || sc_strieq(a, b); }

int16_t scanFields(const VS* record, const char* name) {
    for (int16_t i = 0; i < record->curNumPairs; ++i)
        if (sc_strieq(record->fields[i].name, name)) return i;
    return -1;
}

// Room for count names at most half full: the table's words, size and slots.
std::size_t tableWords(std::int32_t count) {
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(count)) size *= 2;
    return 1 + 2 * size;
}

void clearTable(std::int32_t* table, std::size_t words) {
    table[0] = static_cast<std::int32_t>((words - 1) / 2);
    for (std::size_t w = 2; w < words; w += 2) table[w] = -1;
}

// The slot holding the name, or the empty slot that ends its probe; nameAt(i) answers
// name number i of the count there are now.
template <class NameAt>
std::int32_t* findSlot(std::int32_t* table, std::uint32_t h, const char* name, std::int32_t count, NameAt nameAt) {
    const std::uint32_t mask = static_cast<std::uint32_t>(table[0]) - 1;
    for (std::uint32_t k = h & mask;; k = (k + 1) & mask) {
        std::int32_t* slot = table + 1 + 2 * k;
        if (slot[1] < 0) return slot;
        if (static_cast<std::uint32_t>(slot[0]) == h && slot[1] < count && sameName(nameAt(slot[1]), name)) return slot;
    }
}

// Enters each name not entered before; answers the number of the first that was, or -1.
template <class NameAt>
std::int32_t enterNames(std::int32_t* table, std::int32_t count, NameAt nameAt) {
    std::int32_t repeated = -1;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t h = nameHash(nameAt(i));
        std::int32_t* slot = findSlot(table, h, nameAt(i), count, nameAt);
        if (slot[1] >= 0) {
            if (repeated < 0) repeated = i;
            continue;
        }
        slot[0] = static_cast<std::int32_t>(h);
        slot[1] = i;
    }
    return repeated;
}

// The first of names that repeat is the one found, as by the scan.
void indexFields(VS* record) {
    const std::size_t words = tableWords(record->curNumPairs);
    auto* table = static_cast<std::int32_t*>(sc_malloc(words * sizeof(std::int32_t)));
    clearTable(table, words);
    enterNames(table, record->curNumPairs, [record](std::int32_t i) -> const char* { return record->fields[i].name; });
    sc_free(record->dimOffsets);
    record->dimOffsets = table;
}

void checkNames(int16_t count, const char* const* names, int duplicateError) {
    for (int i = 0; i < count; ++i)
        if (!names || !names[i] || !*names[i]) errNumberWithStr(628, "''");
    if (const int16_t repeated = qdcFindDuplicateName(count, names)) errNumberWithStr(duplicateError, names[repeated - 1]);
}

// A value that may become a field: its data must be a value that can be copied.
const QDC* fieldValue(const QDC* value) {
    switch (qdcType(qdcRequire(value))) {
    case QEL_OBJECT: errNumberWithStr(313, "Records with fields that are Objects");
    case QEL_LIBRARY: errNumberWithStr(313, "Records with fields that are Libraries");
    default: return value;
    }
}

void ensureFieldRoom(VS* record, std::int32_t needed) {
    if (needed <= record->capacity) return;
    const int16_t capacity = qdcGrownCapacity(record->capacity, needed);
    record->fields = static_cast<QdcField*>(sc_realloc(record->fields, capacity * sizeof(QdcField)));
    std::fill(record->fields + record->capacity, record->fields + capacity, QdcField{});
    record->capacity = capacity;
}

// Appends a field with a copy of the name and of the descriptor.
void appendField(VS* record, const char* name, const VS* vs) {
    ensureFieldRoom(record, record->curNumPairs + 1);
    QdcField& f = record->fields[record->curNumPairs];
    f = QdcField{sc_strdup(name), nullptr, 0};
    ++record->curNumPairs;
    f.vs = qdcCopyDesc(vs);
}

// The descriptor of one record's part of an array value: an element, or a slice
// without the first dimension.
VS* sliceDesc(const VS* array) {
    if (array->numDims == 1) return qdcCopyDesc(array->element);
    VS* slice = qdcCopyDesc(array);
    --slice->numDims;
    std::copy(slice->dimSizes + 1, slice->dimSizes + array->numDims, slice->dimSizes);
    if (slice->mappings) std::copy(slice->mappings + 1, slice->mappings + array->numDims, slice->mappings);
    qdcComputeLayout(slice);
    return slice;
}

// Number of records of a record array built from these values.
std::int32_t recordsFor(int16_t count, QDC* const* values, const char* const* names) {
    std::int32_t n = -1;
    for (int i = 0; i < count; ++i) {
        if (!qdcIsArrayDesc(values[i]->vs)) continue;
        const std::int32_t size = values[i]->vs->dimSizes[0];
        if (n < 0) {
            if (size == 0) errNumberWithStr(400, names[i]);
            n = size;
        } else if (size != n) {
            errNumber(416);
        }
    }
    return n < 0 ? 1 : n;
}

// The value takes a record built anew, dropping its old one.
void takeRecord(QDC* qdc, VS* desc, void* block) {
    if (qdc->bytesMalloced > 0) sc_free(qdc->data);
    qdcReleaseDesc(qdc->vs);
    qdc->vs = desc;
    qdc->data = block;
    qdc->bytesMalloced = desc->numBytesRequired;
}

}  // namespace

int16_t qdcFindDuplicateName(int16_t count, const char* const* names) {
    if (!names) return 0;
    if (count <= fewFields) {
        for (int i = 1; i < count; ++i)
            for (int j = 0; j < i; ++j)
                if (sc_strieq(names[i], names[j])) return static_cast<int16_t>(i + 1);
        return 0;
    }
    std::vector<std::int32_t> table(tableWords(count));
    clearTable(table.data(), table.size());
    const std::int32_t repeated = enterNames(table.data(), count, [names](std::int32_t i) { return names[i]; });
    return static_cast<int16_t>(repeated + 1);
}

QDC* qdcCreateRecord(int16_t count, QDC* const* values, const char* const* names) {
    return qdcEntry<QDC*>(nullptr, [&] {
        count = std::max<int16_t>(count, 0);
        checkNames(count, names, 626);
        QdcPtr qdc = qdcNewBare(qdcNewRecordDesc(count));
        if (count == 0) return qdc.release();
        VS* record = qdc->vs;
        for (int i = 0; i < count; ++i) appendField(record, names[i], fieldValue(values ? values[i] : nullptr)->vs);
        qdcLayoutRecord(record);
        qdc->data = sc_calloc(1, record->numBytesRequired);
        qdc->bytesMalloced = record->numBytesRequired;
        for (int i = 0; i < count; ++i)
            qdcCopyValue(qdcBytes(qdc->data) + record->fields[i].offset, values[i]->data, record->fields[i].vs);
        return qdc.release();
    });
}

QDC* qdcCreateRecordArray(int16_t count, QDC* const* values, const char* const* names) {
    return qdcEntry<QDC*>(nullptr, [&] {
        count = std::max<int16_t>(count, 0);
        checkNames(count, names, 621);
        for (int i = 0; i < count; ++i) fieldValue(values ? values[i] : nullptr);
        const std::int32_t n = recordsFor(count, values, names);
        QdcPtr qdc = qdcNewBare(qdcNewArrayDesc(QEL_ARRAY, 1, qdcNewRecordDesc(count)));
        VS* array = qdc->vs;
        VS* record = array->element;
        for (int i = 0; i < count; ++i) {
            const VS* vs = values[i]->vs;
            ensureFieldRoom(record, i + 1);
            record->fields[i].name = sc_strdup(names[i]);
            record->curNumPairs = static_cast<int16_t>(i + 1);
            record->fields[i].vs = qdcIsArrayDesc(vs) ? sliceDesc(vs) : qdcCopyDesc(vs);
        }
        array->dimSizes[0] = n;
        array->curNumElements = n;
        qdcLayoutRecord(array);
        qdc->data = sc_calloc(1, array->numBytesRequired);
        qdc->bytesMalloced = array->numBytesRequired;
        for (std::int32_t r = 0; r < n; ++r) {
            for (int i = 0; i < count; ++i) {
                const QdcField& f = record->fields[i];
                const std::int64_t from = qdcIsArrayDesc(values[i]->vs) ? std::int64_t{r} * f.vs->numBytesRequired : 0;
                qdcCopyValue(recordAt(qdc.get(), r, record) + f.offset, qdcBytes(values[i]->data) + from, f.vs);
            }
        }
        return qdc.release();
    });
}

int16_t qdcNumFields(const QDC* qdc) {
    const VS* record = qdc ? recordOf(qdc->vs) : nullptr;
    return record ? record->curNumPairs : 0;
}

int16_t qdcFieldIndex(const VS* vs, const char* name) {
    VS* record = recordOf(vs);
    if (!record) return -1;
    if (record->curNumPairs <= fewFields) return scanFields(record, name);
    if (!record->dimOffsets) indexFields(record);
    // A slot is only a hint: fields added since the table was built are not in it, and
    // the name it points at is compared again.
    const std::int32_t* slot = findSlot(record->dimOffsets, nameHash(name), name, record->curNumPairs,
                                        [record](std::int32_t i) -> const char* { return record->fields[i].name; });
    if (slot[1] >= 0) return static_cast<int16_t>(slot[1]);
    const int16_t found = scanFields(record, name);
    if (found >= 0) indexFields(record);
    return found;
}

int32_t qdcFieldOffset(const VS* vs, const char* name) {
    const int16_t i = qdcFieldIndex(vs, name);
    return i < 0 ? -1 : recordOf(vs)->fields[i].offset;
}

bool qdcRecordsConform(const VS* vs1, const VS* vs2, int16_t level) {
    return qdcEntry(false, [&] {
        for (const VS* side : {vs1, vs2})
            if (!recordOf(side)) errNumberWithStrStr(640, "a Record", side ? qdcTypeName(side) : "nil");
        const VS* r1 = recordOf(vs1);
        const VS* r2 = recordOf(vs2);
        if (r1->curNumPairs != r2->curNumPairs) return false;
        for (int i = 0; i < r1->curNumPairs; ++i) {
            const QdcField& f1 = r1->fields[i];
            const int16_t j = qdcFieldIndex(r2, f1.name);
            if (j < 0) return false;
            if (level >= QDC_SAME_SIZES && !sc_strieq(r2->fields[i].name, f1.name)) return false;
            const VS* d1 = f1.vs;
            const VS* d2 = r2->fields[j].vs;
            if (d1->kind != d2->kind) return false;
            if (d1->kind == QEL_RECORD && !qdcRecordsConform(d1, d2, level)) return false;
            if (!qdcConforms(d1, d2, level)) return false;
        }
        return true;
    });
}

QDC* qdcGetFieldOfElement(const QDC* qdc, int16_t field, int32_t element) {
    return qdcEntry<QDC*>(nullptr, [&] {
        const VS* record = requireRecord(qdc, NamedError::recordExpected);
        if (field < 0 || field >= record->curNumPairs) errNumber(431);
        if (element < 0 || element >= recordCount(qdc)) errNumber(431);
        const QdcField& f = record->fields[field];
        const unsigned char* from = recordAt(qdc, element, record) + f.offset;
        if (!qdcIsArrayDesc(f.vs)) {
            // A scalar of up to 16 bytes sits in the handle itself, with no block of its own.
            QdcPtr result = qdcNewValue(qdcCopyDesc(f.vs));
            if (f.vs->numBytesRequired > 0) qdcCopyValue(result->data, from, f.vs);
            return result.release();
        }
        QdcPtr result = qdcNewBare(qdcCopyDesc(f.vs));
        result->data = qdcCopyValue(nullptr, from, f.vs);
        result->bytesMalloced = f.vs->numBytesRequired;
        return result.release();
    });
}

QDC* qdcGetField(const QDC* qdc, int16_t field) {
    return qdcEntry<QDC*>(nullptr, [&] {
        const VS* record = requireRecord(qdc, NamedError::recordExpected);
        if (field < 0 || field >= record->curNumPairs) errNumber(431);
        if (qdc->vs->kind == QEL_RECORD) return qdcGetFieldOfElement(qdc, field, 0);
        const VS* fd = record->fields[field].vs;
        const bool arrayField = qdcIsArrayDesc(fd);
        const int16_t numDims = static_cast<int16_t>(1 + (arrayField ? fd->numDims : 0));
        const int16_t most = qdcMaxNumDims(fd);
        if (numDims > most) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", most);
            errNumberWithStr(433, text);
        }
        const std::int32_t n = recordCount(qdc);
        QdcPtr result = qdcNewValue(qdcCopyDesc(arrayField ? fd->element : fd));
        std::int32_t sizes[QDC_MAX_DIMS] = {n};
        for (int k = 1; k < numDims; ++k) sizes[k] = fd->dimSizes[k - 1];
        qdcSetNumDims(result.get(), numDims);
        qdcSetDimSizes(result.get(), sizes);
        for (int k = 1; arrayField && fd->mappings && k < numDims; ++k)
            *qdcMappingAt(result.get(), static_cast<int16_t>(k + 1)) = fd->mappings[k - 1];
        for (std::int32_t r = 0; r < n; ++r)
            qdcCopyValue(qdcBytes(result->data) + std::int64_t{r} * fd->numBytesRequired,
                         recordAt(qdc, r, record) + record->fields[field].offset, fd);
        return result.release();
    });
}

int32_t qdcMergeRecordDesc(VS* vs, const VS* other) {
    return qdcStatus([&] {
        VS* record = recordOf(vs);
        const VS* more = recordOf(other);
        if (!record || !more) qdcInternal(NamedError::notRecord);
        for (int i = 0; i < more->curNumPairs; ++i) {
            if (qdcFieldIndex(record, more->fields[i].name) >= 0) {
                char text[100];
                std::snprintf(text, sizeof text, "-- duplicate field found: '%s'", more->fields[i].name);
                errNumberWithStr(418, text);
            }
        }
        ensureFieldRoom(record, record->curNumPairs + more->curNumPairs);
        const int16_t count = more->curNumPairs;
        for (int i = 0; i < count; ++i) appendField(record, more->fields[i].name, more->fields[i].vs);
        return qdcLayoutRecord(vs);
    });
}

int32_t qdcAddFieldAt(QDC* qdc, const QDC* value, const char* name, int16_t position) {
    return qdcStatus([&] {
        if (!name || !*name) errNumberWithStr(628, "''");
        const VS* old = requireRecord(qdc, NamedError::notRecord);
        const int16_t count = old->curNumPairs;
        if (position < 0 || position > count) errNumberWithIntIntInt(401, position, 0, count);
        if (qdcFieldIndex(old, name) >= 0)
            errNumberWithStrStr(621, "-- addition of existing record name not allowed: ", name);
        fieldValue(value);
        qdcDropPendingValue(qdc);

        VS* desc = qdcCopyDesc(qdc->vs);
        void* block = nullptr;
        try {
            VS* record = recordOf(desc);
            appendField(record, name, value->vs);
            std::rotate(record->fields + position, record->fields + count, record->fields + count + 1);
            qdcLayoutRecord(desc);
            block = sc_calloc(1, desc->numBytesRequired);
            const QdcField& added = record->fields[position];
            for (std::int32_t r = 0; r < recordCount(qdc); ++r) {
                const unsigned char* from = recordAt(qdc, r, old);
                unsigned char* to = qdcBytes(block) + std::int64_t{r} * record->numBytesRequired;
                if (position == count) {
                    if (old->numBytesRequired > 0) std::memcpy(to, from, old->numBytesRequired);
                } else {
                    for (int k = 0; k < count; ++k) {
                        const QdcField& f = old->fields[k];
                        const QdcField& moved = record->fields[k < position ? k : k + 1];
                        if (f.vs->numBytesRequired > 0)
                            std::memcpy(to + moved.offset, from + f.offset, f.vs->numBytesRequired);
                    }
                }
                // Only the added field's texts are the new block's own until it replaces the old one.
                try {
                    qdcCopyValue(to + added.offset, value->data, added.vs);
                } catch (...) {
                    for (std::int32_t done = 0; done <= r; ++done)
                        qdcFreeValueTexts(added.vs, qdcBytes(block) + std::int64_t{done} * record->numBytesRequired + added.offset);
                    throw;
                }
            }
        } catch (...) {
            sc_free(block);
            qdcReleaseDesc(desc);
            throw;
        }
        takeRecord(qdc, desc, block);
        return 0;
    });
}

namespace {

// Whether the record scalar's descriptor layout ends, after its first n fields, in fields
// of these names and of the values' descriptors, the same objects.
bool layoutEndsIn(const VS* layout, int16_t n, int16_t count, const QDC* const* values, const char* const* names) {
    if (!layout || layout->kind != QEL_RECORD || layout->curNumPairs != n + count) return false;
    for (int k = 0; k < count; ++k) {
        const QdcField& f = layout->fields[n + k];
        if (!values[k] || !names[k] || f.vs != values[k]->vs || std::strcmp(f.name, names[k]) != 0) return false;
    }
    return true;
}

// Whether layout is the record scalar's descriptor followed by those fields: a record
// may then share it.
bool layoutExtends(const VS* layout, const VS* old, int16_t count, const QDC* const* values, const char* const* names) {
    if (old->kind != QEL_RECORD || !layoutEndsIn(layout, old->curNumPairs, count, values, names)) return false;
    for (int i = 0; i < old->curNumPairs; ++i)
        if (layout->fields[i].vs != old->fields[i].vs || std::strcmp(layout->fields[i].name, old->fields[i].name) != 0)
            return false;
    return true;
}

// *layout becomes desc, holding a reference of its own.
void keepLayout(VS** layout, VS* desc) {
    if (desc == *layout) return;
    ++desc->refCount;
    if (*layout) qdcReleaseDesc(*layout);
    *layout = desc;
}

// The record's descriptor with the fields appended, after the checks of qdcAddFieldAt.
VS* appendedDesc(const QDC* qdc, int16_t count, const QDC* const* values, const char* const* names) {
    const VS* old = recordOf(qdc->vs);
    for (int k = 0; k < count; ++k) {
        if (!names || !names[k] || !*names[k]) errNumberWithStr(628, "''");
        bool taken = qdcFieldIndex(old, names[k]) >= 0;
        for (int j = 0; j < k && !taken; ++j) taken = sc_strieq(names[j], names[k]);
        if (taken) errNumberWithStrStr(621, "-- addition of existing record name not allowed: ", names[k]);
        fieldValue(values ? values[k] : nullptr);
    }
    VS* desc = qdcCopyDesc(qdc->vs);
    try {
        for (int k = 0; k < count; ++k) appendField(recordOf(desc), names[k], values[k]->vs);
        qdcLayoutRecord(desc);
    } catch (...) {
        qdcReleaseDesc(desc);
        throw;
    }
    return desc;
}

// Whether a record scalar's own block has room for a record of the descriptor: a record
// refilled run after run then keeps its block.
bool fillsInPlace(const QDC* qdc, const VS* desc) {
    return qdc->vs->kind == QEL_RECORD && desc->kind == QEL_RECORD && qdc->bytesMalloced > 0 &&
           qdc->bytesMalloced >= desc->numBytesRequired;
}

// The values become fields n.. of the record scalar in its own block; its descriptor
// becomes desc, whose reference it takes.
void appendInPlace(QDC* qdc, VS* desc, int16_t n, int16_t count, const QDC* const* values) {
    unsigned char* bytes = qdcBytes(qdc->data);
    const std::int32_t from = desc->fields[n].offset;
    // The room past a record's fields is zero; the padding of the last one may not be.
    std::memset(bytes + from, 0, static_cast<std::size_t>(desc->numBytesRequired - from));
    try {
        for (int k = 0; k < count; ++k)
            qdcCopyValue(bytes + desc->fields[n + k].offset, values[k]->data, desc->fields[n + k].vs);
    } catch (...) {
        for (int k = 0; k < count; ++k) qdcFreeValueTexts(desc->fields[n + k].vs, bytes + desc->fields[n + k].offset);
        std::memset(bytes + from, 0, static_cast<std::size_t>(desc->numBytesRequired - from));
        qdcReleaseDesc(desc);
        throw;
    }
    qdcReleaseDesc(qdc->vs);
    qdc->vs = desc;
}

}  // namespace

int32_t qdcAppendFields(QDC* qdc, int16_t count, const QDC* const* values, const char* const* names, VS** layout) {
    return qdcStatus([&] {
        const VS* old = requireRecord(qdc, NamedError::notRecord);
        if (count <= 0) return 0;
        VS* desc = nullptr;
        if (layout && values && names && layoutExtends(*layout, qdc->vs, count, values, names)) {
            desc = *layout;
            ++desc->refCount;
        } else {
            desc = appendedDesc(qdc, count, values, names);
        }
        qdcDropPendingValue(qdc);
        const VS* record = recordOf(desc);
        const int16_t n = old->curNumPairs;
        if (fillsInPlace(qdc, desc)) {
            appendInPlace(qdc, desc, n, count, values);
            if (layout) keepLayout(layout, desc);
            return 0;
        }
        void* block = nullptr;
        try {
            block = sc_calloc(1, desc->numBytesRequired);
            for (std::int32_t r = 0; r < recordCount(qdc); ++r) {
                unsigned char* to = qdcBytes(block) + std::int64_t{r} * record->numBytesRequired;
                if (old->numBytesRequired > 0) std::memcpy(to, recordAt(qdc, r, old), old->numBytesRequired);
                for (int k = 0; k < count; ++k)
                    qdcCopyValue(to + record->fields[n + k].offset, values[k]->data, record->fields[n + k].vs);
            }
        } catch (...) {
            // Only the added fields' texts are the block's own; those not copied yet are null.
            for (std::int32_t r = 0; block && r < recordCount(qdc); ++r)
                for (int k = 0; k < count; ++k)
                    qdcFreeValueTexts(record->fields[n + k].vs,
                                      qdcBytes(block) + std::int64_t{r} * record->numBytesRequired + record->fields[n + k].offset);
            sc_free(block);
            qdcReleaseDesc(desc);
            throw;
        }
        if (layout && desc->kind == QEL_RECORD) keepLayout(layout, desc);
        takeRecord(qdc, desc, block);
        return 0;
    });
}

QDC* qdcCreateRecordShared(int16_t count, const QDC* const* values, const char* const* names, VS** layout) {
    return qdcEntry<QDC*>(nullptr, [&] {
        if (!layout || !values || !names || !layoutEndsIn(*layout, 0, count, values, names)) {
            // It only reads the values.
            QDC* made = qdcCreateRecord(count, const_cast<QDC* const*>(values), names);
            if (made && layout) keepLayout(layout, made->vs);
            return made;
        }
        ++(*layout)->refCount;
        QdcPtr qdc = qdcNewBare(*layout);
        const VS* record = qdc->vs;
        qdc->data = sc_calloc(1, record->numBytesRequired);
        qdc->bytesMalloced = record->numBytesRequired;
        for (int k = 0; k < count; ++k)
            qdcCopyValue(qdcBytes(qdc->data) + record->fields[k].offset, values[k]->data, record->fields[k].vs);
        return qdc.release();
    });
}

int32_t qdcRefillRecord(QDC* qdc, int16_t count, const QDC* const* values, const char* const* names, VS** layout) {
    return qdcEntry<int32_t>(0, [&] {
        const VS* old = qdcRequire(qdc)->vs;
        if (!layout || !values || !names || !layoutEndsIn(*layout, 0, count, values, names) ||
            !fillsInPlace(qdc, *layout) || old->curNumPairs < count)
            return 0;
        VS* record = *layout;
        for (int k = 0; k < count; ++k)
            if (old->fields[k].vs != record->fields[k].vs || std::strcmp(old->fields[k].name, names[k]) != 0) return 0;
        unsigned char* bytes = qdcBytes(qdc->data);
        for (int k = count; k < old->curNumPairs; ++k) qdcFreeValueTexts(old->fields[k].vs, bytes + old->fields[k].offset);
        const QdcField* last = count > 0 ? &record->fields[count - 1] : nullptr;
        const std::int32_t end = last ? last->offset + last->vs->numBytesRequired : 0;
        std::memset(bytes + end, 0, static_cast<std::size_t>(qdc->bytesMalloced - end));
        ++record->refCount;
        qdcReleaseDesc(qdc->vs);
        qdc->vs = *layout;
        for (int k = 0; k < count; ++k) {
            const QdcField& f = record->fields[k];
            // The same text again, as a test's name mostly is, stays.
            if (f.vs->kind == QEL_STRING) {
                const char* was = qdcLoadText(bytes + f.offset);
                const char* now = qdcLoadText(values[k]->data);
                if (was && now && std::strcmp(was, now) == 0) continue;
            }
            qdcFreeValueTexts(f.vs, bytes + f.offset);
            // A copy that raises leaves its texts null, as a record being built has them.
            std::memset(bytes + f.offset, 0, static_cast<std::size_t>(f.vs->numBytesRequired));
            qdcCopyValue(bytes + f.offset, values[k]->data, f.vs);
        }
        return 1;
    });
}

int32_t qdcDeleteField(QDC* qdc, const char* name) {
    return qdcStatus([&] {
        if (!name || !*name) errNumberWithStr(628, "''");
        const VS* old = requireRecord(qdc, NamedError::notRecord);
        const int16_t index = qdcFieldIndex(old, name);
        if (index < 0) errNamed(NamedError::deleteOfUnknownField, name);
        qdcDropPendingValue(qdc);

        VS* desc = qdcCopyDesc(qdc->vs);
        VS* record = recordOf(desc);
        const QdcField removed = record->fields[index];
        std::copy(record->fields + index + 1, record->fields + record->curNumPairs, record->fields + index);
        --record->curNumPairs;
        record->fields[record->curNumPairs] = QdcField{};
        sc_free(removed.name);
        qdcLayoutRecord(desc);
        // Records only shrink and fields only move down: moving in order never overwrites
        // what is still to be moved.
        for (std::int32_t r = 0; r < recordCount(qdc); ++r) {
            unsigned char* from = recordAt(qdc, r, old);
            unsigned char* to = qdcBytes(qdc->data) + std::int64_t{r} * record->numBytesRequired;
            qdcFreeValueTexts(removed.vs, from + old->fields[index].offset);
            for (int k = 0; k < old->curNumPairs; ++k) {
                if (k == index) continue;
                const QdcField& f = old->fields[k];
                if (f.vs->numBytesRequired > 0)
                    std::memmove(to + record->fields[k < index ? k : k - 1].offset, from + f.offset, f.vs->numBytesRequired);
            }
        }
        if (qdc->bytesMalloced > desc->numBytesRequired)
            std::memset(qdcBytes(qdc->data) + desc->numBytesRequired, 0, qdc->bytesMalloced - desc->numBytesRequired);
        qdcReleaseDesc(qdc->vs);
        qdc->vs = desc;
        qdcReleaseDesc(removed.vs);
        return 0;
    });
}

QDC* qdcSelectFields(const QDC* qdc, const char* const* names, int16_t count) {
    return qdcEntry<QDC*>(nullptr, [&] {
        const VS* source = requireRecord(qdc, NamedError::notRecord);
        count = std::max<int16_t>(count, 0);
        QdcPtr result = qdcNewBare(qdcNewRecordDesc(8));
        VS* record = result->vs;
        std::vector<int16_t> picked;
        for (int i = 0; i < count; ++i) {
            const char* name = names ? names[i] : nullptr;
            const int16_t index = qdcFieldIndex(source, name);
            if (index < 0) errNumberWithStr(628, name ? name : "''");
            if (qdcFieldIndex(record, name) >= 0) errNumberWithStr(626, name);
            appendField(record, source->fields[index].name, source->fields[index].vs);
            picked.push_back(index);
        }
        qdcLayoutRecord(record);
        result->data = sc_calloc(1, record->numBytesRequired);
        result->bytesMalloced = record->numBytesRequired;
        if (qdcIsArrayDesc(qdc->vs)) {
            qdcSetNumDims(result.get(), qdc->vs->numDims);
            qdcSetDimSizes(result.get(), qdc->vs->dimSizes);
        }
        for (std::int32_t r = 0; r < recordCount(qdc); ++r)
            for (int i = 0; i < count; ++i)
                qdcCopyValue(recordAt(result.get(), r, record) + record->fields[i].offset,
                             recordAt(qdc, r, source) + source->fields[picked[i]].offset, record->fields[i].vs);
        return result.release();
    });
}
