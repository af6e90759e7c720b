// Creating, copying and freeing data containers.

#include "runtime/qdccreate.h"

#include <cstring>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/objectrecord.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

using namespace qel;

namespace {

// A scalar whose value lives in a heap block of its size, as Coords made here do.
QdcPtr newHeapScalar(VS* vs) {
    QdcPtr qdc = qdcNewValue(vs);
    // Allocates only when qdcNewValue left the value without a block. data and bytesMalloced must
    // change together, because qdcFree frees data only when bytesMalloced is above 0.
    if (qdc->bytesMalloced == 0) {
        qdc->data = sc_calloc(1, vs->numBytesRequired);
        qdc->bytesMalloced = vs->numBytesRequired;
    }
    return qdc;
}

// A scalar of two doubles in the value area.
QDC* pairScalar(VS* vs, double first, double second) {
    // Two doubles take 16 bytes, which is the whole value area in front of the handle's data
    // pointer, so no block is needed.
    QdcPtr qdc = qdcNewValue(vs);
    qdc->value.pair[0] = first;
    qdc->value.pair[1] = second;
    return qdc.release();
}

// A numFields outside 2 to 10 is refused by qdcCoordDesc before a handle is made. Null values
// leave the Coord unfilled, which is how the array functions get a scalar to turn into an array.
QdcPtr newCoord(int16_t numFields, const double* values) {
    QdcPtr qdc = newHeapScalar(qdcCoordDesc(numFields));
    if (values) std::memcpy(qdc->data, values, qdc->bytesMalloced);
    return qdc;
}

// A one-dimensional array of n elements of the scalar's kind, filled from values.
QDC* oneDimensional(QdcPtr scalar, int32_t n, const void* values) {
    // The scalar has to become an array before it can be given a size.
    qdcSetNumDims(scalar.get(), 1);
    qdcSetDimSizes(scalar.get(), &n);
    // numBytesRequired is read anew because it now covers the whole array: 3 Complex elements copy
    // 48 bytes, and the caller's buffer must hold as many.
    if (values && n > 0) std::memcpy(scalar->data, values, scalar->vs->numBytesRequired);
    return scalar.release();
}

// Builds a waveform or spectrum directly, with its descriptor, layout, mapping and values, instead
// of reshaping a scalar. Takes over the caller's reference to element.
QDC* mapped(qelType kind, VS* element, int32_t n, double lower, double upper, int32_t type, const void* values) {
    QdcPtr qdc(qdcNewHandle());
    qdc->vs = qdcNewArrayDesc(kind, 1, element);
    // Checked only after the array descriptor has taken over element, so that its reference has an
    // owner when the error is raised.
    if (n < 0) errNumber(404);
    qdc->vs->dimSizes[0] = n;
    // The size set above must be in place for the layout, and the layout must come before the
    // block, which is allocated by numBytesRequired.
    if (!qdcComputeLayout(qdc->vs)) qdcRaiseTooLarge(element->numBytesRequired);
    qdc->vs->mappings = static_cast<QdcMapping*>(sc_calloc(1, sizeof(QdcMapping)));
    *qdc->vs->mappings = QdcMapping{lower, upper, type};
    qdc->data = sc_calloc(1, qdc->vs->numBytesRequired);
    qdc->bytesMalloced = qdc->vs->numBytesRequired;
    // Null values leave the block zeroed by sc_calloc.
    if (values && n > 0) std::memcpy(qdc->data, values, qdc->bytesMalloced);
    return qdc.release();
}

}  // namespace

// The descriptor is the shared Int32 one with a reference added, and the number is written into
// the handle's own value area.
QDC* qdcCreateLongScalar(int32_t v) {
    return qdcEntry<QDC*>(nullptr, [&] {
        QdcPtr qdc = qdcNewValue(qdcInt32Desc());
        qdc->value.int32 = v;
        return qdc.release();
    });
}

QDC* qdcCreateDoubleScalar(double v) {
    return qdcEntry<QDC*>(nullptr, [&] {
        QdcPtr qdc = qdcNewValue(qdcRealDesc());
        qdc->value.real64 = v;
        return qdc.release();
    });
}

QDC* qdcCreateStringScalar(const char* text) {
    return qdcEntry<QDC*>(nullptr, [&] {
        QdcPtr qdc = qdcNewValue(qdcTextDesc());
        // The container owns a duplicate, which qdcFree releases; the caller keeps its own text.
        qdc->value.text = sc_strdup(text);
        return qdc.release();
    });
}

QDC* qdcCreateComplexScalar(double real, double imaginary) {
    return qdcEntry<QDC*>(nullptr, [&] { return pairScalar(qdcComplexDesc(), real, imaginary); });
}

QDC* qdcCreatePComplexScalar(double magnitude, double phase) {
    return qdcEntry<QDC*>(nullptr, [&] { return pairScalar(qdcPComplexDesc(), magnitude, phase); });
}

QDC* qdcCreate2DCoordScalar(double x, double y) {
    return qdcEntry<QDC*>(nullptr, [&] { return pairScalar(qdcCoord2DDesc(), x, y); });
}

QDC* qdcCreate3DCoordScalar(double x, double y, double z) {
    return qdcEntry<QDC*>(nullptr, [&] {
        // Three doubles are 24 bytes, more than the 16 of the value area, hence the heap block
        // that a 2D Coord does without.
        const double values[3] = {x, y, z};
        return newCoord(3, values).release();
    });
}

QDC* qdcCreateCoordScalar(int16_t numFields, const double* values) {
    return qdcEntry<QDC*>(nullptr, [&] { return newCoord(numFields, values).release(); });
}

QDC* qdcCreateEnumScalar(int16_t capacity) {
    // Unlike the other scalars here, an Enum gets a descriptor of its own, which starts without
    // pairs and has room for at least 8.
    return qdcEntry<QDC*>(nullptr, [&] { return qdcNewValue(qdcNewEnumDesc(capacity)).release(); });
}

QDC* qdcCreateShortScalar(int16_t v) {
    return qdcEntry<QDC*>(nullptr, [&] {
        QdcPtr qdc = qdcNewValue(qdcInt16Desc());
        qdc->value.int16 = v;
        return qdc.release();
    });
}

QDC* qdcCreateFloatScalar(float v) {
    return qdcEntry<QDC*>(nullptr, [&] {
        QdcPtr qdc = qdcNewValue(qdcFloatDesc());
        qdc->value.real32 = v;
        return qdc.release();
    });
}

QDC* qdcCreateObjectScalar(void) {
    return qdcEntry<QDC*>(nullptr, [&] {
        QdcPtr qdc = qdcNewValue(qdcObjectDesc());
        // The record comes from the object hooks and goes back through them in qdcFree, not
        // through sc_free.
        qdc->data = objectRecordHooks().make();
        return qdc.release();
    });
}

QDC* qdcCreateLibraryScalar(void) {
    return qdcEntry<QDC*>(nullptr, [&] {
        // qdcFree does not free what is later stored in data; a library object outlives its
        // container.
        QdcPtr qdc = qdcNewValue(qdcLibraryDesc());
        return qdc.release();
    });
}

QDC* qdcCreateNil(void) {
    return qdcEntry<QDC*>(nullptr, [&] {
        QdcPtr qdc = qdcNewValue(qdcNilDesc());
        return qdc.release();
    });
}

QDC* qdcCreateNoPing(void) {
    return qdcEntry<QDC*>(nullptr, [&] {
        QdcPtr qdc = qdcNewValue(qdcNoPingDesc());
        return qdc.release();
    });
}

// Every reference added here needs its own qdcFree, which counts down until one holder is left and
// frees on the last call. Null passes through.
QDC* qdcRetain(QDC* qdc) {
    if (qdc) ++qdc->refCount;
    return qdc;
}

QDC* qdcCreateLong1DArray(int32_t n, const int32_t* values) {
    return qdcEntry<QDC*>(nullptr, [&] { return oneDimensional(qdcNewValue(qdcInt32Desc()), n, values); });
}

QDC* qdcCreateDouble1DArray(int32_t n, const double* values) {
    return qdcEntry<QDC*>(nullptr, [&] { return oneDimensional(qdcNewValue(qdcRealDesc()), n, values); });
}

QDC* qdcCreateString1DArray(int32_t n, const char* const* texts) {
    return qdcEntry<QDC*>(nullptr, [&] {
        // Made without values, because copying the bytes would store the caller's pointers; the
        // loop gives the array duplicates that it can free.
        QdcPtr qdc(oneDimensional(qdcNewValue(qdcTextDesc()), n, nullptr));
        // Null texts skip the loop and leave the elements as they were made.
        for (int32_t i = 0; texts && i < n; ++i)
            qdcStoreText(qdcBytes(qdc->data) + i * sizeof(char*), sc_strdup(texts[i]));
        return qdc.release();
    });
}

QDC* qdcCreateComplex1DArray(int32_t n, const double* pairs) {
    return qdcEntry<QDC*>(nullptr, [&] { return oneDimensional(qdcNewValue(qdcComplexDesc()), n, pairs); });
}

QDC* qdcCreatePComplex1DArray(int32_t n, const double* pairs) {
    return qdcEntry<QDC*>(nullptr, [&] { return oneDimensional(qdcNewValue(qdcPComplexDesc()), n, pairs); });
}

QDC* qdcCreate2DCoord1DArray(int32_t n, const double* values) {
    return qdcEntry<QDC*>(nullptr, [&] { return oneDimensional(qdcNewValue(qdcCoord2DDesc()), n, values); });
}

QDC* qdcCreate3DCoord1DArray(int32_t n, const double* values) {
    return qdcEntry<QDC*>(nullptr, [&] { return oneDimensional(newCoord(3, nullptr), n, values); });
}

QDC* qdcCreateCoord1DArray(int32_t n, int16_t numFields, const double* values) {
    return qdcEntry<QDC*>(nullptr, [&] { return oneDimensional(newCoord(numFields, nullptr), n, values); });
}

QDC* qdcCreateWaveform(int32_t n, double lower, double upper, int32_t mappingType, const double* values) {
    // qdcCheckDesc accepts a mapped waveform only when lower is 0; keeping to that is up to the
    // caller.
    return qdcEntry<QDC*>(nullptr,
                          [&] { return mapped(QEL_WAVEFORM, qdcRealDesc(), n, lower, upper, mappingType, values); });
}

QDC* qdcCreateSpectrum(int32_t n, double lower, double upper, int32_t mappingType, const double* pairs) {
    // Elements are magnitude and phase pairs, so n elements read 2 * n doubles: 4 elements take 64
    // bytes.
    return qdcEntry<QDC*>(nullptr,
                          [&] { return mapped(QEL_SPECTRUM, qdcPComplexDesc(), n, lower, upper, mappingType, pairs); });
}

namespace {

// The bytes of a scalar whose value is all in its block; 0 for any other value.
std::size_t fixedScalarBytes(const QDC* q) {
    // The kinds listed hold no pointers, so copying their bytes copies the whole value.
    switch (q->vs->kind) {
    case QEL_LONG: return sizeof(std::int32_t);
    case QEL_DOUBLE: return sizeof(double);
    case QEL_COMPLEX:
    case QEL_PCOMPLEX: return 2 * sizeof(double);
    default: return 0;
    }
}

}  // namespace

int qdcCopyScalarInPlace(QDC* dest, const QDC* value) {
    // With more than one holder the others would see their value change, so only a sole holder may
    // be written to. Equal kinds ensure that dest has room for the bytes of value. Both containers
    // need a descriptor.
    if (!dest || !value || dest == value || dest->refCount != 1 || dest->vs->kind != value->vs->kind) return 0;
    const std::size_t n = fixedScalarBytes(value);
    if (n == 0) return 0;
    std::memcpy(dest->data, value->data, n);
    return 1;
}

QDC* qdcCopy(const QDC* qdc) {
    return qdcEntry<QDC*>(nullptr, [&]() -> QDC* {
        if (!qdc || !qdc->vs) return nullptr;
        const VS* vs = qdc->vs;
        QdcPtr copy;
        switch (vs->kind) {
        // Has no break: qdcInternal does not return.
        case QEL_NIL: case QEL_NOPING: qdcInternal(NamedError::unknownTypeToCreate);
        case QEL_RECORD: case QEL_ARRAY: case QEL_WAVEFORM: case QEL_SPECTRUM:
            copy = qdcNewBare(qdcCopyDesc(vs));
            // Copied by way of the descriptor rather than byte for byte, so that texts inside the
            // value are duplicated and both containers can be freed independently.
            copy->data = qdcCopyValue(nullptr, qdc->data, vs);
            // Set only after the copy has succeeded, since a size above 0 tells qdcFree that there
            // is a block to free. It is the size the descriptor needs, even if the source's block
            // is larger.
            copy->bytesMalloced = vs->numBytesRequired;
            break;
        case QEL_OBJECT:
            copy = qdcNewBare(qdcCopyDesc(vs));
            copy->data = objectRecordHooks().make();
            copy->bytesMalloced = sizeof(void*);
            // The hook fills the new record from the source, so the copy has a record of its own.
            objectRecordHooks().copyData(copy.get(), qdc);
            break;
        case QEL_LIBRARY:
            copy = qdcNewBare(qdcCopyDesc(vs));
            // Both containers point to the same library object, which works because freeing a
            // Library container leaves data alone.
            copy->data = qdc->data;
            break;
        case QEL_STRING:
            copy = qdcNewValue(qdcCopyDesc(vs));
            copy->value.text = qdc->data ? sc_strdup(qdcLoadText(qdc->data)) : nullptr;
            break;
        default:
            copy = qdcNewValue(qdcCopyDesc(vs));
            // Needs numBytesRequired bytes of room behind copy->data, in the handle or in a block.
            if (qdc->data) std::memcpy(copy->data, qdc->data, vs->numBytesRequired);
            break;
        }
        return copy.release();
    });
}

// Answers null, so a caller can assign the result to clear its pointer. Only the last holder's
// call frees anything.
QDC* qdcFree(QDC* qdc) {
    return qdcEntry<QDC*>(nullptr, [&]() -> QDC* {
        if (!qdc) return nullptr;
        if (qdc->refCount >= 2) {
            --qdc->refCount;
            return nullptr;
        }
        // A handle without a descriptor has only itself to free.
        if (VS* vs = qdc->vs) {
            switch (vs->kind) {
            case QEL_OBJECT: objectRecordHooks().freeData(qdc); break;
            case QEL_LIBRARY: break;
            case QEL_STRING:
                // The text is a separate allocation that data merely leads to, so it needs its own
                // sc_free.
                if (qdc->data) sc_free(qdcLoadText(qdc->data));
                break;
            default:
                qdcDropPendingValue(qdc);
                // Texts inside the value go first: the block still holds the pointers to them, and
                // the descriptor still tells where they are.
                if (qdc->bytesMalloced > 0 || qdcIsInline(qdc)) qdcFreeValueTexts(vs, qdc->data);
                break;
            }
            // An inline value has bytesMalloced 0 and lies within the handle, so passing its data
            // to sc_free would corrupt the heap. An object's data was already given back by its
            // hook.
            if (qdc->bytesMalloced > 0 && vs->kind != QEL_OBJECT) sc_free(qdc->data);
            qdcReleaseDesc(vs);
        }
        // The size must be the one qdcNewHandle allocated with.
        sc_smallfree(qdc, sizeof(QDC));
        return nullptr;
    });
}
