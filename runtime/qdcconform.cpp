/*
 * Decides whether two descriptors agree in dimensions, subtype, mappings and sizes, reshapes a
 * container after a model, and turns indices into element addresses. qdcConforms combines
 * qdcSameSubtype and qdcSameMappings according to the level asked for. For access, qdcLinearIndex
 * turns one index per dimension into the element number that qdcElementAddress and qdcSetElement
 * take. Dimension numbers count from 1, element indices from 0.
 */
#include "runtime/qdcconform.h"

#include <cstring>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

using namespace qel;

namespace {

// A scalar counts as 0 dimensions, so scalars and arrays can be compared by one expression and
// loops over dimensions skip scalars.
int16_t numDimsOf(const VS* vs) { return qdcIsArrayDesc(vs) ? vs->numDims : 0; }

// Looks through plain arrays only; a waveform or spectrum stands for itself.
const VS* subtypeOf(const VS* vs) { return vs && vs->kind == QEL_ARRAY ? vs->element : vs; }

// Equal limits mean unmapped, whatever the type says, so a zeroed table entry counts as unmapped.
bool mappedDim(const QdcMapping& m) { return m.lowerLimit != m.upperLimit; }

// The mapping of dimension n of an array, or null without a table; 431 outside 1..numDims.
const QdcMapping* mappingOf(const QDC* qdc, int16_t n) {
    if (!qdc || !qdcIsArrayDesc(qdc->vs) || !qdc->vs->mappings) return nullptr;
    if (n < 1 || n > qdc->vs->numDims) errNumber(431);
    return &qdc->vs->mappings[n - 1];
}

[[noreturn]] void indexOutOfRange(long index, long high, const char* info) {
    if (info) errAddInfo(info);
    // The reported range is 0 to high; for an empty dimension high is -1.
    errNumberWithIntIntInt(431, index, 0, high);
}

}  // namespace

// When the first subtype is neither Coord nor Enum the answer is yes. Coords must agree in their
// number of dimensions, and Enums in every ordinal and string, pair by pair in the same order. Two
// null descriptors agree, one null does not.
bool qdcSameSubtype(const VS* vs1, const VS* vs2) {
    const VS* a = subtypeOf(vs1);
    const VS* b = subtypeOf(vs2);
    if (!a || !b) return a == b;
    if (a->kind == QEL_COORD) return b->kind == QEL_COORD && a->numCoordDims == b->numCoordDims;
    if (a->kind != QEL_ENUM) return true;
    if (b->kind != QEL_ENUM || a->curNumPairs != b->curNumPairs) return false;
    for (int i = 0; i < a->curNumPairs; ++i) {
        if (a->ordinals[i] != b->ordinals[i]) return false;
        // A missing string matches nothing, not even another missing one.
        if (!a->strings[i] || !b->strings[i] || sc_strcmp(a->strings[i], b->strings[i]) != 0) return false;
    }
    return true;
}

bool qdcConforms(const VS* vs1, const VS* vs2, int16_t level) {
    return qdcEntry(false, [&] {
        if (!vs1 || !vs2) return false;
        // Comes before the level is looked at, so one and the same descriptor conforms at whatever
        // level is passed.
        if (vs1 == vs2) return true;
        if (numDimsOf(vs1) != numDimsOf(vs2) || !qdcSameSubtype(vs1, vs2)) return false;
        // Levels fall through from strict to loose: QDC_SAME_KIND tests kind, mappings and sizes,
        // QDC_SAME_MAPPINGS the last two, QDC_SAME_SIZES only sizes. The dimension counts are
        // equal by now, so both size tables can be walked together.
        switch (level) {
        case QDC_SAME_DIMS: return true;
        case QDC_SAME_KIND:
            if (vs1->kind != vs2->kind) return false;
            [[fallthrough]];
        case QDC_SAME_MAPPINGS:
            if (!qdcSameMappings(vs1, vs2)) return false;
            [[fallthrough]];
        case QDC_SAME_SIZES:
            for (int k = 0; k < numDimsOf(vs1); ++k)
                if (vs1->dimSizes[k] != vs2->dimSizes[k]) return false;
            return true;
        default: qdcInternal(NamedError::descriptorConstraintLevelUnknown);
        }
    });
}

bool qdcSameMappings(const VS* vs1, const VS* vs2) {
    if (!vs1 || !vs2) return false;
    if (vs1 == vs2) return true;
    const int16_t numDims = numDimsOf(vs1);
    if (numDims != numDimsOf(vs2)) return false;
    // Mappings are compared only when both sides have a table; an array without one agrees with
    // any array of as many dimensions.
    if (numDims == 0 || !vs1->mappings || !vs2->mappings) return true;
    for (int k = 0; k < numDims; ++k) {
        const QdcMapping& a = vs1->mappings[k];
        const QdcMapping& b = vs2->mappings[k];
        // Likewise for single dimensions: one left unmapped on either side does not count as a
        // difference.
        if (!mappedDim(a) || !mappedDim(b)) continue;
        if (a.type != b.type || !numAlmostEqual(a.lowerLimit, b.lowerLimit, 1e-7) ||
            !numAlmostEqual(a.upperLimit, b.upperLimit, 1e-7))
            return false;
    }
    return true;
}

bool qdcIsMapped(const VS* vs) {
    if (!qdcIsArrayDesc(vs) || !vs->mappings) return false;
    for (int k = 0; k < vs->numDims; ++k)
        if (!mappedDim(vs->mappings[k])) return false;
    return true;
}

int32_t qdcConformTo(QDC* qdc, const QDC* model) {
    return qdcStatus([&] {
        if (!model || model == qdc) return 0;
        qdcRequire(qdc);
        const int16_t numDims = qdcGetNumDims(model);
        // The number of dimensions comes first, because the mappings and sizes taken from the
        // model are tables with one entry per dimension.
        if (qdcGetNumDims(qdc) != numDims) qdcSetNumDims(qdc, numDims);
        // A model without mappings takes away those the container has, so the two do not merely
        // agree by the lenient rule of qdcSameMappings.
        if (numDims > 0 && model->vs->mappings)
            qdcMakeMappingsSame(qdc, model);
        else if (qdcIsArrayDesc(qdc->vs) && qdc->vs->mappings)
            qdcUnMap(qdc);
        if (numDims > 0) qdcSetDimSizes(qdc, model->vs->dimSizes);
        return 0;
    });
}

int32_t qdcDimSize(const VS* vs, int16_t n) {
    return qdcEntry(0, [&] {
        if (!qdcIsArrayDesc(vs)) {
            // A scalar has only the dimension number 0; for an array, 0 is out of range.
            if (n != 0) qdcInternal(NamedError::arrayDimsOfScalar);
            return 1;
        }
        if (n < 1 || n > vs->numDims) errNumber(431);
        return vs->dimSizes[n - 1];
    });
}

// Adds index times stride over the dimensions: sizes 2 and 3 have offsets 3 and 1, so indices 1, 2
// give 1 * 3 + 2 = 5.
int32_t qdcLinearIndex(const QDC* qdc, const int32_t* indices) {
    return qdcEntry(0, [&] {
        qdcRequire(qdc);
        // Answered before the indices are looked at, so a scalar may be asked with null.
        if (!qdcIsArrayDesc(qdc->vs)) return 0;
        const VS* vs = qdc->vs;
        if (!indices) qdcInvalid("QDC indices are nil");
        std::int64_t index = 0;
        for (int k = 0; k < vs->numDims; ++k) {
            if (indices[k] < 0)
                indexOutOfRange(indices[k], vs->dimSizes[k] - 1,
                                "Array index is less than lower index bound for dimension");
            // An empty dimension has the upper bound -1, so index 0 is refused here as well.
            if (indices[k] > vs->dimSizes[k] - 1)
                indexOutOfRange(indices[k], vs->dimSizes[k] - 1,
                                "Array index is greater than upper index bound for dimension");
            index += static_cast<std::int64_t>(indices[k]) * vs->dimOffsets[k];
        }
        return static_cast<int32_t>(index);
    });
}

void* qdcElementAddress(const QDC* qdc, int32_t i) {
    return qdcEntry<void*>(nullptr, [&] {
        const int32_t count = qdcCurNumElements(qdcRequire(qdc));
        if (i < 0 || i >= count) indexOutOfRange(i, count - 1, nullptr);
        // Multiplied in 64 bits, since index times element size can exceed 32 bits.
        return static_cast<void*>(qdcBytes(qdc->data) + static_cast<std::int64_t>(i) * qdcElementSize(qdc->vs));
    });
}

int32_t qdcSetElement(QDC* qdc, const void* value, int32_t i) {
    return qdcStatus([&] {
        // The range is checked here, before any old text is freed.
        void* at = qdcElementAddress(qdc, i);
        const VS* element = qdcIsArrayDesc(qdc->vs) ? qdc->vs->element : qdc->vs;
        if (!value) qdcInvalid("QDC element value is nil");
        // Storing an element onto itself must stop here: the next step would free the texts that
        // the copy then reads.
        if (value == at) return 0;
        // Old texts go before the copy overwrites the pointers to them; the other way round they
        // would leak.
        qdcFreeValueTexts(element, at);
        qdcCopyValue(at, value, element);
        return 0;
    });
}

QdcMapping* qdcMappingAt(QDC* qdc, int16_t n) {
    return qdcEntry<QdcMapping*>(nullptr, [&] {
        qdcRequire(qdc);
        VS* vs = qdc->vs;
        if (!qdcIsArrayDesc(vs)) qdcInternal(NamedError::arrayDimsOfScalar);
        if (n < 1 || n > vs->numDims) errNumber(431);
        // The new table is zeroed, so its dimensions stay unmapped until the caller fills them in.
        // The descriptor owns it, and freeing the descriptor frees it.
        if (!vs->mappings) vs->mappings = static_cast<QdcMapping*>(sc_calloc(vs->numDims, sizeof(QdcMapping)));
        return &vs->mappings[n - 1];
    });
}

int32_t qdcMappingTypeAtDim(const QDC* qdc, int16_t n) {
    return qdcStatus([&] {
        // Without a table the answer is 0 even for an n outside the dimensions; n is checked only
        // when a table exists.
        const QdcMapping* m = mappingOf(qdc, n);
        return m ? m->type : 0;
    });
}

double qdcLowerLimitAtDim(const QDC* qdc, int16_t n) {
    return qdcEntry(0.0, [&] {
        const QdcMapping* m = mappingOf(qdc, n);
        return m ? m->lowerLimit : 0.0;
    });
}

double qdcUpperLimitAtDim(const QDC* qdc, int16_t n) {
    return qdcEntry(0.0, [&] {
        const QdcMapping* m = mappingOf(qdc, n);
        return m ? m->upperLimit : 0.0;
    });
}

double* qdcRangeAtDim(const QDC* qdc, int16_t n) {
    static double range[2];
    return qdcEntry<double*>(nullptr, [&] {
        // Looked up before the static pair is written, so a refused n leaves the previous range
        // untouched.
        const QdcMapping* m = mappingOf(qdc, n);
        range[0] = m ? m->lowerLimit : 0.0;
        range[1] = m ? m->upperLimit : 0.0;
        return range;
    });
}

int32_t qdcTransposeMappings(QDC* qdc) {
    return qdcStatus([&] {
        if (qdcGetNumDims(qdcRequire(qdc)) != 2) errNumber(420);
        // Two unmapped dimensions have nothing to exchange, so qdcOwnDesc is not called for them.
        if (!qdc->vs->mappings) return 0;
        VS* vs = qdcOwnDesc(qdc);
        std::swap(vs->mappings[0], vs->mappings[1]);
        return 0;
    });
}
