/*
 * Makes, copies, counts and frees the descriptors that say what a container's bytes mean, and
 * answers questions about them. Twelve fixed scalar descriptors are static and only counted, while
 * Enums, records, arrays and larger Coords live on the heap and own their tables and references to
 * nested descriptors. A descriptor handed out by a maker or a copy carries one reference, which
 * qdcReleaseDesc takes back, freeing a heap descriptor when none is left. The functions towards
 * the end only read; several look through an array at its element.
 */
#include "runtime/namederrors.h"
#include "runtime/qdcdesc.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>

#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

// Compiled code reads these records directly: their layout on this platform is fixed.
static_assert(sizeof(void*) == 8, "the record layouts are those of x86-64");
static_assert(offsetof(QDC, value) == 0 && offsetof(QDC, data) == 16 && offsetof(QDC, vs) == 24);
static_assert(offsetof(QDC, bytesMalloced) == 32 && offsetof(QDC, refCount) == 36 && sizeof(QDC) == 40);
static_assert(offsetof(VS, kind) == 0 && offsetof(VS, hasIndirect) == 4 && offsetof(VS, refCount) == 8);
static_assert(offsetof(VS, numBytesRequired) == 12 && offsetof(VS, numDims) == 16);
// These members share storage at offset 16, so kind decides which is valid, and writing one
// overwrites the others. The same holds for the members at offsets 24 and 32 below.
static_assert(offsetof(VS, numCoordDims) == 16 && offsetof(VS, capacity) == 16 && offsetof(VS, curNumPairs) == 18);
static_assert(offsetof(VS, curNumElements) == 24 && offsetof(VS, strings) == 24 && offsetof(VS, fields) == 24);
static_assert(offsetof(VS, dimSizes) == 32 && offsetof(VS, ordinals) == 32 && offsetof(VS, dimOffsets) == 40);
static_assert(offsetof(VS, mappings) == 48 && offsetof(VS, element) == 56 && sizeof(VS) == 64);
static_assert(sizeof(VS::kind) == 4);
static_assert(offsetof(QdcField, name) == 0 && offsetof(QdcField, vs) == 8 && offsetof(QdcField, offset) == 16);
static_assert(sizeof(QdcField) == 24);
static_assert(offsetof(QdcMapping, lowerLimit) == 0 && offsetof(QdcMapping, upperLimit) == 8);
static_assert(offsetof(QdcMapping, type) == 16 && sizeof(QdcMapping) == 24);

using namespace qel;

namespace {

// Values are indexes into the table of sharedDescs, so both must keep the same order.
enum Shared { Int16, Int32, Float, Real, Complex, PComplex, Text, ObjectRef, Nil, NoPing, LibraryRef, Coord2D, SharedCount };

VS scalarDesc(qelType kind, std::int32_t bytes) {
    VS d{};
    d.kind = kind;
    d.hasIndirect = kind == QEL_STRING;
    d.refCount = 1;  // its own, so that releasing never frees it
    d.numBytesRequired = bytes;
    // Set only for a Coord, because the field overlaps numDims and capacity. The shared Coord is
    // the 2D one.
    if (kind == QEL_COORD) d.numCoordDims = 2;
    return d;
}

// A local static is built on first use, so other static initialisers may already ask for a
// descriptor.
std::array<VS, SharedCount>& sharedDescs() {
    static std::array<VS, SharedCount> descs = {
        scalarDesc(QEL_SHORT, 2),          scalarDesc(QEL_LONG, 4),
        scalarDesc(QEL_FLOAT, 4),          scalarDesc(QEL_DOUBLE, 8),
        scalarDesc(QEL_COMPLEX, 16),       scalarDesc(QEL_PCOMPLEX, 16),
        scalarDesc(QEL_STRING, sizeof(char*)), scalarDesc(QEL_OBJECT, sizeof(void*)),
        scalarDesc(QEL_NIL, 0),            scalarDesc(QEL_NOPING, 0),
        scalarDesc(QEL_LIBRARY, sizeof(void*)), scalarDesc(QEL_COORD, 16)};
    return descs;
}

VS* shared(Shared which) {
    VS* d = &sharedDescs()[which];
    // The reference belongs to the caller. It comes on top of the descriptor's own, so balanced
    // releases bring the count back to 1 and not to 0.
    ++d->refCount;
    return d;
}

// std::less orders pointers into unrelated objects reliably; the built-in comparison leaves that
// result unspecified.
bool isShared(const VS* vs) {
    const auto& descs = sharedDescs();
    return !std::less<const VS*>()(vs, descs.data()) && std::less<const VS*>()(vs, descs.data() + descs.size());
}

// Entries past count stay zero; capacity must be at least count.
template <class T>
T* copyTable(const T* table, std::size_t count, std::size_t capacity) {
    T* copy = static_cast<T*>(sc_calloc(capacity, sizeof(T)));
    if (count) std::copy(table, table + count, copy);
    return copy;
}

VS* copyEnumDesc(const VS* vs) {
    // The copy is sized by the pairs in use, not by the source's capacity, with a minimum of 8.
    VS* d = qdcNewEnumDesc(vs->curNumPairs);
    try {
        for (int i = 0; i < vs->curNumPairs; ++i) {
            d->strings[i] = sc_strdup(vs->strings[i]);
            d->ordinals[i] = vs->ordinals[i];
            // Raised pair by pair, so that after a failure the release below frees just the
            // strings copied so far.
            d->curNumPairs = static_cast<std::int16_t>(i + 1);
        }
    } catch (...) {
        qdcReleaseDesc(d);
        throw;
    }
    return d;
}

VS* copyRecordDesc(const VS* vs) {
    VS* d = qdcNewRecordDesc(vs->curNumPairs);
    try {
        for (int i = 0; i < vs->curNumPairs; ++i) {
            QdcField& f = d->fields[i];
            f.name = sc_strdup(vs->fields[i].name);
            f.offset = vs->fields[i].offset;
            // Raised before the nested descriptor is copied, because the name already needs
            // freeing. If that copy fails, f.vs is still null, which qdcReleaseDesc ignores.
            d->curNumPairs = static_cast<std::int16_t>(i + 1);
            f.vs = qdcCopyDesc(vs->fields[i].vs);
        }
    } catch (...) {
        qdcReleaseDesc(d);
        throw;
    }
    d->numBytesRequired = vs->numBytesRequired;
    d->hasIndirect = vs->hasIndirect;
    return d;
}

VS* copyArrayDesc(const VS* vs) {
    VS* d = qdcNewDesc();
    try {
        // Set before anything that can fail: freeDesc goes by the kind to find the tables. Those
        // not yet made are null, since the descriptor starts zeroed.
        d->kind = vs->kind;
        d->hasIndirect = vs->hasIndirect;
        d->numBytesRequired = vs->numBytesRequired;
        d->numDims = vs->numDims;
        d->curNumElements = vs->curNumElements;
        d->dimSizes = copyTable(vs->dimSizes, vs->numDims, vs->numDims);
        d->dimOffsets = copyTable(vs->dimOffsets, vs->numDims, vs->numDims);
        // Null is kept as null, since an array without a table counts as unmapped.
        if (vs->mappings) d->mappings = copyTable(vs->mappings, vs->numDims, vs->numDims);
        d->element = qdcCopyDesc(vs->element);
    } catch (...) {
        qdcReleaseDesc(d);
        throw;
    }
    return d;
}

// Frees a descriptor with all it owns; only qdcReleaseDesc calls it, once the count has reached 0.
// Nested descriptors are released rather than freed, since others may hold them or they may be
// static.
void freeDesc(VS* vs) {
    switch (vs->kind) {
    case QEL_ENUM:
        for (int i = 0; i < vs->curNumPairs; ++i) sc_free(vs->strings[i]);
        sc_free(vs->strings);
        sc_free(vs->ordinals);
        break;
    case QEL_RECORD:
        for (int i = 0; i < vs->curNumPairs; ++i) {
            sc_free(vs->fields[i].name);
            qdcReleaseDesc(vs->fields[i].vs);
        }
        sc_free(vs->fields);
        sc_free(vs->dimOffsets);
        break;
    case QEL_ARRAY:
    case QEL_WAVEFORM:
    case QEL_SPECTRUM:
        sc_free(vs->dimSizes);
        sc_free(vs->dimOffsets);
        sc_free(vs->mappings);
        qdcReleaseDesc(vs->element);
        break;
    default:
        break;
    }
    sc_free(vs);
}

}  // namespace

// A handle is made and freed with nearly every value a formula answers: from the
// small-block heap, as the value objects themselves.
QDC* qdcNewHandle(void) {
    auto* qdc = static_cast<QDC*>(sc_smallalloc(sizeof(QDC)));
    qdc->refCount = 1;
    return qdc;
}

// Starts zeroed with one reference, so a half-built descriptor can be released: its tables are
// null and its count of pairs is 0.
VS* qdcNewDesc(void) {
    auto* vs = static_cast<VS*>(sc_calloc(1, sizeof(VS)));
    vs->refCount = 1;
    return vs;
}

// This and the next eleven functions add a reference to a static descriptor, so its members must
// not be changed by those who receive it.
VS* qdcInt16Desc(void) { return shared(Int16); }
VS* qdcInt32Desc(void) { return shared(Int32); }
VS* qdcFloatDesc(void) { return shared(Float); }
VS* qdcRealDesc(void) { return shared(Real); }
VS* qdcComplexDesc(void) { return shared(Complex); }
VS* qdcPComplexDesc(void) { return shared(PComplex); }
VS* qdcTextDesc(void) { return shared(Text); }
VS* qdcObjectDesc(void) { return shared(ObjectRef); }
VS* qdcNilDesc(void) { return shared(Nil); }
VS* qdcNoPingDesc(void) { return shared(NoPing); }
VS* qdcLibraryDesc(void) { return shared(LibraryRef); }
VS* qdcCoord2DDesc(void) { return shared(Coord2D); }

VS* qdcCoordDesc(int16_t numFields) {
    return qdcEntry<VS*>(nullptr, [&] {
        if (numFields < 2 || numFields > 10) errNumberWithIntIntInt(401, numFields, 2, 10);
        // Only the 2D Coord is shared; others get a descriptor of 8 bytes per field, so 3 fields
        // need 24.
        if (numFields == 2) return qdcCoord2DDesc();
        VS* vs = qdcNewDesc();
        vs->kind = QEL_COORD;
        vs->numCoordDims = numFields;
        vs->numBytesRequired = 8 * numFields;
        return vs;
    });
}

VS* qdcNewEnumDesc(int16_t capacity) {
    return qdcEntry<VS*>(nullptr, [&] {
        VS* vs = qdcNewDesc();
        vs->kind = QEL_ENUM;
        vs->numBytesRequired = 2;
        // At least 8, so that a capacity of 0 or less still yields usable tables.
        vs->capacity = std::max<std::int16_t>(capacity, 8);
        try {
            vs->strings = static_cast<char**>(sc_calloc(vs->capacity, sizeof(char*)));
            vs->ordinals = static_cast<std::int32_t*>(sc_calloc(vs->capacity, sizeof(std::int32_t)));
        } catch (...) {
            // The kind is already set, so the release also frees the first table when only the
            // second one failed.
            qdcReleaseDesc(vs);
            throw;
        }
        return vs;
    });
}

// Starts without fields and with 0 bytes; whoever adds fields must also set their offsets,
// curNumPairs, numBytesRequired and hasIndirect.
VS* qdcNewRecordDesc(int16_t capacity) {
    return qdcEntry<VS*>(nullptr, [&] {
        VS* vs = qdcNewDesc();
        vs->kind = QEL_RECORD;
        vs->capacity = std::max<std::int16_t>(capacity, 8);
        try {
            vs->fields = static_cast<QdcField*>(sc_calloc(vs->capacity, sizeof(QdcField)));
        } catch (...) {
            qdcReleaseDesc(vs);
            throw;
        }
        return vs;
    });
}

VS* qdcNewArrayDesc(qelType kind, int16_t numDims, VS* element) {
    return qdcEntry<VS*>(nullptr, [&] {
        // Stays null until the descriptor exists. The handler below uses this to tell whether the
        // element already belongs to the array or has to be released by itself.
        VS* vs = nullptr;
        try {
            vs = qdcNewDesc();
            vs->kind = kind;
            vs->numDims = numDims;
            vs->element = element;
            vs->dimSizes = static_cast<std::int32_t*>(sc_calloc(numDims, sizeof(std::int32_t)));
            vs->dimOffsets = static_cast<std::int32_t*>(sc_calloc(numDims, sizeof(std::int32_t)));
        } catch (...) {
            // The element's reference is taken in every case.
            qdcReleaseDesc(vs ? vs : element);
            throw;
        }
        // Neighbours along the last dimension are one element apart. Sizes and the other strides
        // stay 0 until the layout is computed.
        if (numDims > 0) vs->dimOffsets[numDims - 1] = 1;
        vs->hasIndirect = qdcHoldsText(element);
        return vs;
    });
}

VS* qdcCopyDesc(const VS* vs) {
    return qdcEntry<VS*>(nullptr, [&]() -> VS* {
        if (!vs) return nullptr;
        switch (vs->kind) {
        case QEL_SHORT: case QEL_LONG: case QEL_FLOAT: case QEL_DOUBLE: case QEL_COMPLEX: case QEL_PCOMPLEX:
        case QEL_STRING: case QEL_NIL: case QEL_NOPING: case QEL_OBJECT: case QEL_LIBRARY: {
            // Scalar kinds have no tables that could differ, so the copy is the same descriptor
            // with one more holder; the cast is there only to count it.
            VS* same = const_cast<VS*>(vs);
            ++same->refCount;
            return same;
        }
        // Copied in full even when the source is the shared 2D descriptor, so the result is a heap
        // descriptor of its own.
        case QEL_COORD: {
            VS* d = qdcNewDesc();
            d->kind = QEL_COORD;
            d->numCoordDims = vs->numCoordDims;
            d->numBytesRequired = vs->numBytesRequired;
            return d;
        }
        case QEL_ENUM: return copyEnumDesc(vs);
        case QEL_RECORD: return copyRecordDesc(vs);
        case QEL_ARRAY: case QEL_WAVEFORM: case QEL_SPECTRUM: return copyArrayDesc(vs);
        default: qdcInternal(NamedError::unknownDescriptorType);
        }
    });
}

void qdcReleaseDesc(VS* vs) {
    qdcEntry(0, [&] {
        if (!vs) return 0;
        // A static descriptor handed out once goes from 2 to 1 and stops here. A heap descriptor
        // with one holder goes to 0 and is freed below.
        if (--vs->refCount > 0) return 0;
        if (vs->refCount < 0 || isShared(vs)) {
            // Released once too often: the shared ones keep a reference of their own.
            ++vs->refCount;
            qdcInternal(NamedError::refCountInvalid);
        }
        freeDesc(vs);
        return 0;
    });
}

// Looks through plain arrays only: an array of Real answers QEL_DOUBLE, a waveform answers
// QEL_WAVEFORM. An array without an element answers QEL_ARRAY, a null descriptor 0.
int32_t qdcDescKind(const VS* vs) {
    if (!vs) return 0;
    return vs->kind == QEL_ARRAY && vs->element ? vs->element->kind : vs->kind;
}

const char* qdcTypeName(const VS* vs) {
    return qdcEntry<const char*>(nullptr, [&]() -> const char* {
        // Indexed by kind, so the order must follow the qelType numbers. The gaps at 0, 8, 9 and
        // 13 are kinds without a name and raise an error.
        static const char* const names[] = {nullptr, "Int16", "Int32",  "Float",    "Real",     "Complex",
                                            "PComplex", "Text", nullptr, nullptr,   "Coord",    "Enum",
                                            "Record", nullptr, "Waveform", "Spectrum", "Object", "Library"};
        const std::int32_t kind = qdcDescKind(vs);
        if (kind < 1 || kind > QEL_LIBRARY || !names[kind]) qdcInternal(NamedError::dataTypeUnknown);
        return names[kind];
    });
}

// For an array this is the width of one element, not of the whole value; a missing element counts
// as 0 bytes.
int32_t qdcElementSize(const VS* vs) {
    if (!vs) return 0;
    return qdcIsArrayDesc(vs) ? (vs->element ? vs->element->numBytesRequired : 0) : vs->numBytesRequired;
}

int32_t qdcDescCurNumElements(const VS* vs) {
    if (!vs) return 0;
    return qdcIsArrayDesc(vs) ? vs->curNumElements : 1;
}

// Counts what the block has room for, which may be more than the elements in use: 40 bytes of Real
// hold 5.
int32_t qdcCapacity(const QDC* qdc) {
    if (!qdc || !qdc->vs) return 0;
    if (!qdcIsArrayDesc(qdc->vs) && qdcIsInline(qdc)) return 1;
    const std::int32_t size = qdcElementSize(qdc->vs);
    // A size of 0, as for records without fields, must not reach the division.
    return size > 0 ? qdc->bytesMalloced / size : 0;
}

// A scalar answers how many dimensions it may be given: a Coord or record can become a
// one-dimensional array, an Enum cannot become one. For an array the element's kind decides.
int16_t qdcMaxNumDims(const VS* vs) {
    if (!vs) return 0;
    switch (vs->kind) {
    case QEL_COORD: case QEL_RECORD: case QEL_WAVEFORM: case QEL_SPECTRUM: return 1;
    case QEL_ENUM: return 0;
    case QEL_ARRAY:
        switch (qdcDescKind(vs)) {
        case QEL_SHORT: case QEL_LONG: case QEL_DOUBLE: case QEL_COMPLEX: case QEL_PCOMPLEX: case QEL_STRING:
            return QDC_MAX_DIMS;
        case QEL_COORD: case QEL_RECORD: return 1;
        default: return 0;
        }
    default: return QDC_MAX_DIMS;
    }
}

// A waveform or spectrum cannot drop to a scalar; other kinds can have 0 dimensions.
int16_t qdcMinNumDims(const VS* vs) { return vs && (vs->kind == QEL_WAVEFORM || vs->kind == QEL_SPECTRUM) ? 1 : 0; }

bool qdcIsArrayKind(int32_t kind) { return kind == QEL_ARRAY || kind == QEL_WAVEFORM || kind == QEL_SPECTRUM; }

bool qdcIsArrayDesc(const VS* vs) { return vs && qdcIsArrayKind(vs->kind); }

const VS* qdcElementDesc(const VS* vs) { return qdcIsArrayDesc(vs) ? vs->element : vs; }

// An array is judged by its elements. Text is not listed although it is an 8-byte pointer; texts
// inside a value are read and written through qdcLoadText and qdcStoreText.
bool qdcNeedsAlign8(const VS* vs) {
    switch (qdcDescKind(vs)) {
    case QEL_FLOAT: case QEL_DOUBLE: case QEL_COMPLEX: case QEL_PCOMPLEX: case QEL_COORD: case QEL_WAVEFORM:
    case QEL_SPECTRUM:
        return true;
    default:
        return false;
    }
}

bool qdcIsNumeric(const VS* vs) {
    switch (qdcDescKind(vs)) {
    case QEL_SHORT: case QEL_LONG: case QEL_FLOAT: case QEL_DOUBLE: case QEL_COMPLEX: case QEL_PCOMPLEX:
    case QEL_COORD: case QEL_WAVEFORM: case QEL_SPECTRUM:
        return true;
    default:
        return false;
    }
}

// Searches nested records and arrays down to the first text. This is the value hasIndirect has to
// match, so a change here also changes what qdcCheckDesc accepts.
bool qdcHoldsText(const VS* vs) {
    if (!vs) return false;
    if (qdcIsArrayKind(vs->kind)) return qdcHoldsText(vs->element);
    if (vs->kind == QEL_STRING) return true;
    if (vs->kind == QEL_RECORD)
        for (int i = 0; i < vs->curNumPairs; ++i)
            if (qdcHoldsText(vs->fields[i].vs)) return true;
    return false;
}
