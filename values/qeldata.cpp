/*
 * Translates between Container values and the plain C record that compiled user code works with.
 * Packing builds a record from a value, either with its own copy of the data or pointing into the
 * value; unpacking checks a record and builds a new value from it. freeDTQeldata releases a record
 * and what hangs from it, and relies on the type and dimensions still describing the data. The
 * extern "C" functions at the end wrap these steps for user code and use copying records, because
 * their temporary values are gone when they return.
 */
#include "values/qeldata.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdcconform.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/functable.h"
#include "values/hal.h"

// Compiled user code reads these offsets; they follow the 32-bit order with
// pointer-sized pointers.
static_assert(sizeof(qeldata) == 56 && offsetof(qeldata, numDims) == 2 && offsetof(qeldata, dimSizes) == 8 &&
              offsetof(qeldata, mapped) == 16 && offsetof(qeldata, mappings) == 24 &&
              offsetof(qeldata, numExplicitFields) == 32 && offsetof(qeldata, numEnumStrings) == 34 &&
              offsetof(qeldata, enumStrings) == 40 && offsetof(qeldata, value) == 48);
static_assert(sizeof(QeldataMapping) == 24 && offsetof(QeldataMapping, to) == 8 &&
              offsetof(QeldataMapping, type) == 16);

namespace qel {

namespace {

struct TypePair {
    std::int16_t external;
    std::int16_t evaltype;
};

// Read in both directions, so a type must appear only once on either side. The lookups answer 0
// for a type that is not listed, which is why 0 cannot serve as a type here.
constexpr TypePair typePairs[] = {
    {QELDATA_INT32, EVAL_INT32},   {QELDATA_REAL, EVAL_REAL},         {QELDATA_COORD, EVAL_COORD},
    {QELDATA_COMPLEX, EVAL_COMPLEX}, {QELDATA_PCOMPLEX, EVAL_PCOMPLEX}, {QELDATA_WAVEFORM, EVAL_WAVEFORM},
    {QELDATA_SPECTRUM, EVAL_SPECTRUM}, {QELDATA_ENUM, EVAL_ENUM},     {QELDATA_TEXT, EVAL_TEXT},
};

// Lets a record under construction be freed when its scope is left before release() hands it over.
struct RecordFree {
    void operator()(qeldata* record) const noexcept { Container::freeDTQeldata(record); }
};
using OwnedRecord = std::unique_ptr<qeldata, RecordFree>;

// Elements of a record's dimensions; -1 when a size is negative or the product passes
// what a container can hold.
std::int64_t elementCount(const qeldata* r) {
    std::int64_t n = 1;
    for (int i = 0; i < r->numDims; ++i) {
        if (r->dimSizes[i] < 0) return -1;
        n *= r->dimSizes[i];
        // Tested after each factor, so the 64-bit product cannot overflow: both factors stay below
        // 2^31. Sizes 65536 and 65536 reach 2^32 and answer -1. With no dimensions the loop is
        // skipped and a scalar counts as 1.
        if (n > INT32_MAX) return -1;
    }
    return n;
}

// The ordinals stay behind: user code sees the texts in pair order.
void packEnumTexts(qeldata* r, const Enum* value) {
    const std::int16_t n = value->numEnumPairs();
    if (n <= 0) return;
    r->enumStrings = static_cast<char**>(sc_calloc(n, sizeof(char*)));
    // Set once the array exists, so the record does not claim texts without having a place for
    // them.
    r->numEnumStrings = n;
    for (std::int16_t i = 0; i < n; ++i) r->enumStrings[i] = sc_strdup(value->enumStrAt(i));
}

// What user code hands back is checked before anything is read through it.
void checkRecord(const qeldata* r, const Container* source) {
    // The order of these tests matters: the dimension count limits the loops, and dimSizes must be
    // known to exist before elementCount reads it.
    if (r->numDims < 0 || r->numDims > QDC_MAX_DIMS)
        raiseNamed(source, NamedError::qeldataBadDimCount, r->numDims);
    if (r->numDims > 0 && !r->dimSizes) raiseNamed(source, NamedError::qeldataNoDimSizes);
    if (r->numDims > 0 && elementCount(r) < 0) raiseNamed(source, NamedError::qeldataBadDimSizes);
    if (r->mapped && r->numDims > 0 && !r->mappings) raiseNamed(source, NamedError::qeldataNoMappings);
    for (int i = 0; r->mapped && i < r->numDims; ++i)
        if (r->mappings[i].type != QDC_LINEAR && r->mappings[i].type != QDC_LOG)
            raiseNamed(source, NamedError::qeldataBadMappingType, r->mappings[i].type);
    if (r->numEnumStrings < 0 || (r->numEnumStrings > 0 && !r->enumStrings))
        raiseNamed(source, NamedError::qeldataBadEnumTexts);
    for (int i = 0; i < r->numEnumStrings; ++i)
        if (!r->enumStrings[i]) raiseNamed(source, NamedError::qeldataBadEnumTexts);
    // A null value is accepted only for an array with no elements, such as one dimension of size
    // 0; a scalar must have one.
    if (!r->value && (r->numDims == 0 || elementCount(r) > 0))
        raiseNamed(source, NamedError::qeldataNoValue);
}

}  // namespace

// The zeroed memory matters: a fresh record has no dimensions, texts or data, so it can be freed
// at once or filled in part.
qeldata* Container::allocDTQeldataStruct() { return static_cast<qeldata*>(sc_calloc(1, sizeof(qeldata))); }

std::int16_t Container::externalTypeToInternalType(std::int16_t type) {
    for (const TypePair& p : typePairs)
        if (p.external == type) return p.evaltype;
    return 0;
}

std::int16_t Container::internalTypeToExternalType(std::int16_t evaltype) {
    for (const TypePair& p : typePairs)
        if (p.evaltype == evaltype) return p.external;
    return 0;
}

// Only copy == 1 gives the record its own data. Otherwise value points into the container, so the
// record must not outlive it, and must not go to freeDTQeldata, which would free the container's
// storage.
qeldata* Container::packDTQeldataCopyRawbits(Container* value, std::int16_t copy) {
    OwnedRecord r(allocDTQeldataStruct());
    const VS* vs = value->vsp();
    r->type = internalTypeToExternalType(value->evaltype());
    const std::int16_t dims = value->numDims();
    if (dims > 0) {
        r->dimSizes = static_cast<std::int32_t*>(sc_calloc(dims, sizeof(std::int32_t)));
        r->numDims = dims;
        // Containers number their dimensions from 1, the record's arrays from 0.
        for (std::int16_t i = 0; i < dims; ++i) r->dimSizes[i] = value->dimSizeAt(i + 1);
        if (value->isMapped()) {
            r->mappings = static_cast<QeldataMapping*>(sc_calloc(dims, sizeof(QeldataMapping)));
            r->mapped = 1;
            for (std::int16_t i = 0; i < dims; ++i) {
                const double* range = value->rangeAtDim(i + 1);
                r->mappings[i].from = range[0];
                r->mappings[i].to = range[1];
                r->mappings[i].type = static_cast<std::int8_t>(value->mappingAtDim(i + 1));
            }
        }
    }
    if (value->isCoord()) r->numExplicitFields = value->numExplicitFields();
    if (value->isEnum()) packEnumTexts(r.get(), static_cast<const Enum*>(value));

    // A scalar text is the special case: the container stores a pointer to the characters, and the
    // record's value is that pointer itself. In a text array, value points to a row of such
    // pointers.
    const bool textScalar = r->type == QELDATA_TEXT && dims == 0;
    if (copy != 1) {
        r->value = textScalar ? *static_cast<char**>(value->writableBits()) : value->writableBits();
    } else if (textScalar) {
        r->value = sc_strdup(*static_cast<char* const*>(value->rawBits()));
    } else if (r->type != 0 || !vs->hasIndirect) {
        // The texts inside a value of no type (a Record) would have no owner: it goes without data.
        r->value = value->copyRawbits();
    }
    return r.release();
}

// Answers null for a null record or a type without a container class, but raises for a malformed
// record. The number of dimensions is set before the sizes, since dimSizes is passed only a
// pointer, and the sizes before the ranges and mappings that refer to those dimensions.
Container* Container::unpackDTQeldata(const qeldata* record) {
    if (!record) return nullptr;
    const std::int16_t evaltype = externalTypeToInternalType(record->type);
    if (evaltype == 0) return nullptr;
    Owned<Container> v(ofType(evaltype));
    if (!v) return nullptr;
    // Must stay ahead of the reads below, which index the record's arrays without tests of their
    // own. It comes after the value is made because the errors are raised on that value.
    checkRecord(record, v.get());
    v->numDims(record->numDims);
    if (evaltype == EVAL_COORD) v->numExplicitFields(record->numExplicitFields);
    // Pairs are numbered afresh, so ordinal i is the i-th text.
    for (int i = 0; i < record->numEnumStrings && evaltype == EVAL_ENUM; ++i)
        static_cast<Enum*>(v.get())->addEnumStrValue(record->enumStrings[i], i);
    if (record->numDims > 0) {
        v->dimSizes(record->dimSizes);
        for (std::int16_t i = 0; i < record->numDims && record->mapped; ++i) {
            v->atDimPutRange(i + 1, record->mappings[i].from, record->mappings[i].to);
            v->atDimPutMapping(i + 1, record->mappings[i].type);
        }
        // Texts are copied, so the value owns its own and the record keeps its.
        if (v->curNumElements() > 0) qdcCopyValue(v->writableBits(), record->value, v->vsp());
    } else if (evaltype == EVAL_TEXT) {
        // The address of the field is passed because a text element is itself a pointer; other
        // scalars are passed by the address of their data.
        v->scalarValue(&record->value);
    } else {
        v->scalarValue(record->value);
    }
    return v.release();
}

// Accepts null. The separate texts go before the array that holds them, and that array before
// dimSizes, which gives their number. A count of -1 makes the loop do nothing. A scalar text needs
// no loop, as value is the text itself.
void Container::freeDTQeldata(qeldata* record) {
    if (!record) return;
    if (record->type == QELDATA_TEXT && record->numDims > 0 && record->value && record->dimSizes) {
        const std::int64_t n = elementCount(record);
        for (std::int64_t i = 0; i < n; ++i) sc_free(static_cast<char**>(record->value)[i]);
    }
    sc_free(record->value);
    if (record->numDims != 0) sc_free(record->dimSizes);
    sc_free(record->mappings);
    if (record->type == QELDATA_ENUM && record->numEnumStrings > 0 && record->enumStrings)
        for (int i = 0; i < record->numEnumStrings; ++i) sc_free(record->enumStrings[i]);
    sc_free(record->enumStrings);
    sc_free(record);
}

}  // namespace qel

using qel::Container;

extern "C" {

qeldata* qeldataAlloc(void) { return Container::allocDTQeldataStruct(); }
void qeldataFree(qeldata* record) { Container::freeDTQeldata(record); }
int16_t qeldataTypeToEvaltype(int16_t type) { return Container::externalTypeToInternalType(type); }
int16_t qeldataTypeOfEvaltype(int16_t evaltype) { return Container::internalTypeToExternalType(evaltype); }

// The wrapper takes over the copy, so the caller's QDC is left alone. If no wrapper can be made,
// the copy still belongs to this function and is freed here.
qeldata* qeldataFromQDC(const QDC* qdc) {
    QDC* copy = qdcCopy(qdc);
    qel::Owned<Container> v(Container::makeContainerWrapperFor(copy));
    if (!v) {
        qdcFree(copy);
        return nullptr;
    }
    return v->packDTQeldataCopyRawbits(v.get(), 1);
}

QDC* qeldataToQDC(const qeldata* record) {
    qel::Owned<Container> v(Container::unpackDTQeldata(record));
    // Copied because the container frees its own data on return; the caller owns the copy.
    return v ? qdcCopy(v->qdp()) : nullptr;
}

// Answers null for an unknown function name, missing records, a type that cannot be unpacked or a
// function without a result. A malformed record raises instead, through unpackDTQeldata.
qeldata* applyFunctionToQeldata(qeldata* const* records, int count, const char* name) {
    const qel::FuncTableRow* row = qel::funcRowNamed(name);
    if (!row || !records || count < 1) return nullptr;
    qel::Owned<Container> v(Container::unpackDTQeldata(records[0]));
    if (!v) return nullptr;
    Container* result = qel::Hal::applyTo(row->funcCode, v.get());
    // The answer may be the value itself or an alternate it owns (whose free does nothing).
    qel::Owned<Container> own(result == v.get() ? v.release() : result);
    if (!own) return nullptr;
    return own->packDTQeldataCopyRawbits(own.get(), 1);
}

}  // extern "C"
