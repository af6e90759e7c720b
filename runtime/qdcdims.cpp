// Dimensions, mappings and Coord fields of data containers.

#include <algorithm>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdc.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"

using namespace qel;

namespace {

// The scalar's descriptor becomes the element descriptor of a new array. The data is not touched,
// so the old value stays in qdc->data although the array has zero sizes and counts no elements
// until qdcSetDimSizes.
void toArray(QDC* qdc, int16_t numDims) {
    VS* scalar = qdc->vs;
    switch (scalar->kind) {
    case QEL_NIL: case QEL_NOPING: case QEL_OBJECT: case QEL_LIBRARY:
        // Their data is no value that could become an element.
        errNumberWithStr(433, "0");
    default: break;
    }
    ++scalar->refCount;  // the array's, taken by qdcNewArrayDesc
    VS* array = qdcNewArrayDesc(QEL_ARRAY, numDims, scalar);
    qdc->vs = array;
    // This drops the handle's own reference; the one added above keeps the descriptor alive as the
    // array's element.
    qdcReleaseDesc(scalar);
}

// The first element survives as the scalar's value, and the others are discarded.
void toScalar(QDC* qdc) {
    VS* array = qdc->vs;
    VS* element = array->element;
    const int32_t size = element->numBytesRequired;
    // The texts of the elements after the first must be freed before the block shrinks, because
    // their pointers are lost with it.
    if (array->curNumElements > 1) qdcFreeElementTexts(array, qdc->data, 1, array->curNumElements - 1);
    if (qdc->bytesMalloced > 0) {
        qdc->data = size > 0 ? sc_realloc(qdc->data, size) : sc_free(qdc->data);
        qdc->bytesMalloced = size;
    } else if (!qdc->data) {
        // An empty array without a block: the scalar is zero.
        if (size <= static_cast<int32_t>(sizeof qdc->value) && element->kind != QEL_RECORD) {
            // A small value lives inside the handle, with bytesMalloced left at 0; a record gets a
            // block whatever its size.
            qdc->data = &qdc->value;
        } else {
            qdc->data = sc_calloc(1, size);
            qdc->bytesMalloced = size;
        }
    }
    // The reference is added before the array is released, since the array may hold the only one.
    ++element->refCount;
    qdc->vs = element;
    qdcReleaseDesc(array);
}

// Another number of dimensions over the same elements: the sizes stay consistent with
// the element count (new dimensions of size 1, dropped ones folded into the last kept
// one) until qdcSetDimSizes gives the intended sizes.
void reshape(QDC* qdc, int16_t numDims) {
    VS* vs = qdcOwnDesc(qdc);
    const int16_t old = vs->numDims;
    // All allocations come before the first change to the descriptor, so a raise leaves the old
    // shape intact. The mappings are allocated last and therefore need no freeing in the handler.
    auto* sizes = static_cast<int32_t*>(sc_calloc(numDims, sizeof(int32_t)));
    int32_t* offsets = nullptr;
    QdcMapping* mappings = nullptr;
    try {
        offsets = static_cast<int32_t*>(sc_calloc(numDims, sizeof(int32_t)));
        if (vs->mappings) mappings = static_cast<QdcMapping*>(sc_calloc(numDims, sizeof(QdcMapping)));
    } catch (...) {
        sc_free(sizes);
        sc_free(offsets);
        throw;
    }
    if (vs->curNumElements > 0) {
        // Sizes 2, 3, 4 cut to two dimensions become 2, 12; extended to four they become 2, 3, 4,
        // 1. The product stays 24 both times. An empty array gets zeros throughout.
        for (int k = 0; k < numDims; ++k) sizes[k] = k < old ? vs->dimSizes[k] : 1;
        for (int k = numDims; k < old; ++k) sizes[numDims - 1] *= vs->dimSizes[k];
    }
    // Kept dimensions keep their mappings, and added ones start zeroed from sc_calloc.
    if (mappings) std::copy(vs->mappings, vs->mappings + std::min(old, numDims), mappings);
    sc_free(vs->dimSizes);
    sc_free(vs->dimOffsets);
    sc_free(vs->mappings);
    vs->dimSizes = sizes;
    vs->dimOffsets = offsets;
    vs->mappings = mappings;
    vs->numDims = numDims;
    // The new offsets are still zeros here, so the layout has to be computed from the new sizes.
    qdcComputeLayout(vs);
}

// Checks a dimension number (from 1) of an array container before it is changed.
VS* changeableArray(QDC* qdc, int32_t dim) {
    qdcRequire(qdc);
    if (!qdcIsArrayDesc(qdc->vs)) qdcInternal(NamedError::arrayDimsOfScalar);
    if (dim < 1 || dim > qdc->vs->numDims) errNumber(431);
    // The descriptor is made the handle's own only after the checks, so a rejected call leaves it
    // shared.
    return qdcOwnDesc(qdc);
}

// The reference points into the handle's own descriptor and must not be kept across reshape or
// qdcUnMap, which free the mappings.
QdcMapping& changeableMapping(QDC* qdc, int32_t dim) {
    changeableArray(qdc, dim);
    return *qdcMappingAt(qdc, static_cast<int16_t>(dim));
}

// Sets the limits given; an unmapped dimension becomes LINEAR.
int32_t putLimits(QDC* qdc, int32_t dim, const double* lower, const double* upper) {
    return qdcStatus([&] {
        QdcMapping& m = changeableMapping(qdc, dim);
        // A null pointer leaves that limit as it is, which the two single-limit functions rely on.
        if (lower) m.lowerLimit = *lower;
        if (upper) m.upperLimit = *upper;
        if (m.type == QDC_NOT_MAPPED) m.type = QDC_LINEAR;
        return 0;
    });
}

}  // namespace

int32_t qdcSetNumDims(QDC* qdc, int16_t numDims) {
    return qdcStatus([&] {
        qdcRequire(qdc);
        // A negative number counts as 0, so it turns an array into a scalar and leaves a scalar
        // alone.
        numDims = std::max<int16_t>(numDims, 0);
        if (numDims > QDC_MAX_DIMS) errNumberWithStr(433, "10");
        const int16_t current = qdcGetNumDims(qdc);
        if (numDims == current) return 0;
        if (current == 0)
            toArray(qdc, numDims);
        else if (numDims == 0)
            toScalar(qdc);
        else
            reshape(qdc, numDims);
        return 0;
    });
}

// The caller must pass at least numDims sizes, as the array carries no length of its own.
int32_t qdcSetDimSizes(QDC* qdc, const int32_t* sizes) {
    return qdcStatus([&] {
        qdcRequire(qdc);
        if (!qdcIsArrayDesc(qdc->vs)) qdcInternal(NamedError::dimsOfScalar);
        if (!sizes) qdcInvalid("QDC dimension sizes are nil");
        VS* vs = qdcOwnDesc(qdc);
        bool changed = false;
        for (int k = 0; k < vs->numDims; ++k) {
            // Sizes are stored one by one, so an error can come midway: 5, -1 given to a 2 by 3
            // array leaves it 5 by 3 and raises 404.
            if (sizes[k] < 0) {
                // The sizes stored so far stay, laid out so that the data matches them.
                if (changed || qdc->bytesMalloced > 0) qdcApplyDimSizes(qdc);
                errNumber(404);
            }
            changed = changed || vs->dimSizes[k] != sizes[k];
            vs->dimSizes[k] = sizes[k];
        }
        // Equal sizes skip this step only when the handle owns no block.
        if (changed || qdc->bytesMalloced > 0) qdcApplyDimSizes(qdc);
        return 0;
    });
}

int32_t qdcAtDimPutMapping(QDC* qdc, int32_t dim, int32_t type) {
    return qdcStatus([&] {
        QdcMapping& m = changeableMapping(qdc, dim);
        m.type = type;
        // A logarithmic axis needs limits above zero. Limits of -5 and 100 become 1 and 100, and 0
        // and 0 become 1 and 10.
        if (type == QDC_LOG) {
            if (m.lowerLimit <= 0) m.lowerLimit = 1.0;
            if (m.upperLimit <= 0) m.upperLimit = 10.0;
        }
        return 0;
    });
}

int32_t qdcAtDimPutLowerLimit(QDC* qdc, int32_t dim, double v) { return putLimits(qdc, dim, &v, nullptr); }

int32_t qdcAtDimPutUpperLimit(QDC* qdc, int32_t dim, double v) { return putLimits(qdc, dim, nullptr, &v); }

int32_t qdcAtDimPutRange(QDC* qdc, int32_t dim, double lower, double upper) {
    return putLimits(qdc, dim, &lower, &upper);
}

int32_t qdcMakeMappingsSame(QDC* dst, const QDC* src) {
    return qdcStatus([&] {
        // A null source or the container itself counts as success, before dst is even checked.
        if (!src || src == dst) return 0;
        qdcRequire(dst);
        const int16_t numDims = qdcGetNumDims(src);
        if (qdcGetNumDims(dst) != numDims) errNumber(415);
        if (numDims == 0) return 0;
        if (!src->vs->mappings) return qdcUnMap(dst);
        // If both handles share a descriptor, the first pass gives dst its own copy while src
        // keeps the old one, so the source mappings stay valid throughout the loop.
        for (int16_t k = 1; k <= numDims; ++k) changeableMapping(dst, k) = src->vs->mappings[k - 1];
        return 0;
    });
}

int32_t qdcUnMap(QDC* qdc) {
    return qdcStatus([&] {
        qdcRequire(qdc);
        // Returning early here also avoids copying a shared descriptor that has nothing to remove.
        if (!qdcIsArrayDesc(qdc->vs) || !qdc->vs->mappings) return 0;
        VS* vs = qdcOwnDesc(qdc);
        vs->mappings = static_cast<QdcMapping*>(sc_free(vs->mappings));
        return 0;
    });
}

int32_t qdcCoordSetNumCoordDims(QDC* qdc, int16_t numFields) {
    return qdcStatus([&] {
        if (numFields < 2 || numFields > 10) errNumberWithIntIntInt(401, numFields, 2, 10);
        qdcNumCoordDims(qdcRequire(qdc));
        const bool array = qdc->vs->kind == QEL_ARRAY;
        const VS* coord = array ? qdc->vs->element : qdc->vs;
        if (coord->numCoordDims == numFields) return 0;
        // A field takes 8 bytes, so 4 elements of 3 fields need 4 * 24 = 96. The block is adjusted
        // before the descriptor, so a failed resize leaves the old field count in place.
        const int32_t required = qdcCheckedBytes(qdcCurNumElements(qdc), 8 * numFields);
        if (qdc->bytesMalloced < required) {
            if (!qdcResizeData(qdc, qdc->bytesMalloced, required)) sc_outofmemory();
        } else if (qdc->bytesMalloced > required) {
            // The block is not shortened. Going from 5 to 3 fields with 4 elements in a 160-byte
            // block clears bytes 96 to 159 and leaves bytesMalloced at 160.
            std::memset(qdcBytes(qdc->data) + required, 0, qdc->bytesMalloced - required);
        }
        VS* vs = qdcOwnDesc(qdc);
        // Owning the array descriptor is not enough: its element descriptor has a count of its own
        // and may serve other containers. The copy is made before the release, so a raise leaves
        // the old element attached.
        if (array && vs->element->refCount > 1) {
            VS* own = qdcCopyDesc(vs->element);
            qdcReleaseDesc(vs->element);
            vs->element = own;
        }
        VS* fields = array ? vs->element : vs;
        fields->numCoordDims = numFields;
        fields->numBytesRequired = 8 * numFields;
        if (array) vs->numBytesRequired = required;
        return 0;
    });
}
