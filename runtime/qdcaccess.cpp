// Queries and the scalar and array accessors of data containers.

#include <cstring>

#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

using namespace qel;

namespace {

// The Coord descriptor of a Coord scalar or of the elements of a Coord array.
const VS* coordDesc(const QDC* qdc) {
    // The checks run from the handle inwards, so a null handle, a handle without a descriptor and
    // an array without an element descriptor all give null instead of being read.
    if (!qdc || !qdc->vs) return nullptr;
    const VS* vs = qdc->vs->kind == QEL_ARRAY ? qdc->vs->element : qdc->vs;
    return vs && vs->kind == QEL_COORD ? vs : nullptr;
}

// The handle when it is a scalar of that kind (Coord: of that many fields, 0 for any).
QDC* scalarOf(const QDC* qdc, qelType kind, const char* kindText, int fields = 0, const char* fieldsText = nullptr) {
    // The descriptor's own kind is compared, so an array of Long, whose kind is QEL_ARRAY, is
    // refused here. The code after this line counts on qdcInvalid not returning, since it reads
    // the descriptor and the callers read data unchecked.
    if (!qdc || !qdc->vs || qdc->vs->kind != kind || !qdc->data) qdcInvalid(kindText);
    // numCoordDims shares its storage with numDims and capacity, so it means a field count only
    // once the kind is known to be QEL_COORD.
    if (fields && qdc->vs->numCoordDims != fields) qdcInvalid(fieldsText);
    // The cast lets getters, which hold a const handle, and setters share one check; only setters
    // write through the result.
    return const_cast<QDC*>(qdc);
}

// Count is in values, not bytes: two doubles copy 16 bytes. Nothing is checked here, so the handle
// must have passed scalarOf with a kind whose value is at least that large.
template <class T>
void store(QDC* qdc, const T* values, int count) {
    std::memcpy(qdc->data, values, count * sizeof(T));
}

// A null out skips the copy, so a getter called that way only tests the kind and still reports
// success.
template <class T>
void load(const QDC* qdc, T* out, int count) {
    if (out) std::memcpy(out, qdc->data, count * sizeof(T));
}

// The elements of an array of that kind (Coord: of that many fields, 0 for any).
template <class T>
T* arrayOf(const QDC* qdc, int32_t* n, qelType kind, const char* kindText, int fields = 0,
           const char* fieldsText = nullptr) {
    // A null handle has type 0, which is no qelType, so it stops here before the lines below
    // dereference it.
    if (qdcType(qdc) != kind) qdcInvalid(kindText);
    // This runs before the array test, so a 3D coord scalar passed to the 2D reader is reported
    // for its fields, not for being a scalar.
    if (fields && coordDesc(qdc)->numCoordDims != fields) qdcInvalid(fieldsText);
    // The kind test alone lets scalars through, because qdcType reports the element kind for an
    // array.
    if (!qdcIsArrayDesc(qdc->vs)) qdcInvalid("QDC is a scalar, not an Array");
    // The number of dimensions is not tested: a 2 by 3 array is accepted and read as 6 elements in
    // a row.
    if (n) *n = qdc->vs->curNumElements;
    // The caller gets the handle's own storage, not a copy, so writes through the pointer change
    // the array.
    return static_cast<T*>(qdc->data);
}

// Waveform and Spectrum descriptors carry their own kind, so the kind is compared directly instead
// of through arrayOf. Each output pointer may be null when the caller does not need that value.
double* mappedArray(const QDC* qdc, qelType kind, const char* kindText, int32_t* n, double* lower, double* upper,
                    int32_t* type) {
    if (!qdc || !qdc->vs || qdc->vs->kind != kind) qdcInvalid(kindText);
    // Stands in when the descriptor has no mapping table: both limits read 0 and the type reads
    // QDC_NOT_MAPPED.
    const QdcMapping none{};
    const QdcMapping& m = qdc->vs->mappings ? qdc->vs->mappings[0] : none;
    if (n) *n = qdc->vs->curNumElements;
    if (lower) *lower = m.lowerLimit;
    if (upper) *upper = m.upperLimit;
    if (type) *type = m.type;
    return static_cast<double*>(qdc->data);
}

// The selected pair of an Enum scalar, -1 when it selects none.
int selectedPair(const QDC* qdc) {
    // An Enum's data holds the 16-bit position of the chosen pair, not its ordinal. With 3 pairs,
    // positions 0 to 2 select one; -1 or 3 gives -1.
    scalarOf(qdc, QEL_ENUM, "QDC is not of type QEL_ENUM");
    std::int16_t index;
    std::memcpy(&index, qdc->data, sizeof index);
    return index >= 0 && index < qdc->vs->curNumPairs ? index : -1;
}

}  // namespace

int32_t qdcType(const QDC* qdc) { return qdc ? qdcDescKind(qdc->vs) : 0; }

int32_t qdcShape(const QDC* qdc) {
    if (!qdc || !qdcIsArrayDesc(qdc->vs)) return 0;
    const int n = qdc->vs->numDims;
    // Shapes 1 to 3 are the number of dimensions and 4 covers the rest, so an array of 5
    // dimensions answers 4. Scalars have already answered 0.
    return n >= 1 && n <= 3 ? n : 4;
}

int16_t qdcGetNumDims(const QDC* qdc) { return qdc && qdcIsArrayDesc(qdc->vs) ? qdc->vs->numDims : 0; }

int32_t qdcCurNumElements(const QDC* qdc) { return qdc ? qdcDescCurNumElements(qdc->vs) : 0; }

int32_t* qdcGetDimSizes(const QDC* qdc) {
    static int32_t sizes[QDC_MAX_DIMS];
    if (!qdc || !qdcIsArrayDesc(qdc->vs)) return nullptr;
    // Unused places are set to 0, which clears sizes left by an earlier call: a 2 by 3 array gives
    // 2, 3 and eight zeros.
    for (int k = 0; k < QDC_MAX_DIMS; ++k) sizes[k] = k < qdc->vs->numDims ? qdc->vs->dimSizes[k] : 0;
    return sizes;
}

int16_t qdcNumCoordDims(const QDC* qdc) {
    return qdcEntry<int16_t>(0, [&] {
        const VS* coord = coordDesc(qdc);
        if (!coord) qdcInvalid("QDC argument not a coord");
        return coord->numCoordDims;
    });
}

void* qdcGetValue(const QDC* qdc) { return qdc ? qdc->data : nullptr; }

// A failed check leaves before the store, so the old value stays. The kind must match exactly; no
// number is converted.
int32_t qdcSetLongScalar(QDC* qdc, int32_t v) {
    return qdcStatus([&] {
        store(scalarOf(qdc, QEL_LONG, "QDC is not of type QEL_LONG"), &v, 1);
        return 0;
    });
}

int32_t qdcGetLongScalarValue(const QDC* qdc, int32_t* out) {
    return qdcStatus([&] {
        load(scalarOf(qdc, QEL_LONG, "QDC is not of type QEL_LONG"), out, 1);
        return 0;
    });
}

int32_t qdcSetDoubleScalar(QDC* qdc, double v) {
    return qdcStatus([&] {
        store(scalarOf(qdc, QEL_DOUBLE, "QDC is not of type QEL_DOUBLE"), &v, 1);
        return 0;
    });
}

int32_t qdcGetDoubleScalarValue(const QDC* qdc, double* out) {
    return qdcStatus([&] {
        load(scalarOf(qdc, QEL_DOUBLE, "QDC is not of type QEL_DOUBLE"), out, 1);
        return 0;
    });
}

int32_t qdcSetStringScalar(QDC* qdc, const char* text) {
    return qdcStatus([&] {
        QDC* target = scalarOf(qdc, QEL_STRING, "QDC is not of type QEL_STRING");
        // The copy is made before the old text is freed, because the caller may pass the very
        // pointer that qdcGetStringScalarValue returned for this handle. Freeing also ends the
        // life of such pointers.
        char* copy = sc_strdup(text);
        sc_free(qdcLoadText(target->data));
        qdcStoreText(target->data, copy);
        return 0;
    });
}

// Returns the text the handle owns: the caller must not free it, and it lasts only until the next
// qdcSetStringScalar on the handle.
char* qdcGetStringScalarValue(const QDC* qdc) {
    return qdcEntry<char*>(nullptr,
                           [&] { return qdcLoadText(scalarOf(qdc, QEL_STRING, "QDC is not of type QEL_STRING")->data); });
}

int32_t qdcSetComplexScalar(QDC* qdc, double real, double imaginary) {
    return qdcStatus([&] {
        const double pair[2] = {real, imaginary};
        store(scalarOf(qdc, QEL_COMPLEX, "QDC is not of type QEL_COMPLEX"), pair, 2);
        return 0;
    });
}

// out needs room for two doubles, the real part first.
int32_t qdcGetComplexScalarValue(const QDC* qdc, double* out) {
    return qdcStatus([&] {
        load(scalarOf(qdc, QEL_COMPLEX, "QDC is not of type QEL_COMPLEX"), out, 2);
        return 0;
    });
}

int32_t qdcSetPComplexScalar(QDC* qdc, double magnitude, double phase) {
    return qdcStatus([&] {
        const double pair[2] = {magnitude, phase};
        store(scalarOf(qdc, QEL_PCOMPLEX, "QDC is not of type QEL_PCOMPLEX"), pair, 2);
        return 0;
    });
}

// A Complex handle is refused, not converted to magnitude and phase.
int32_t qdcGetPComplexScalarValue(const QDC* qdc, double* out) {
    return qdcStatus([&] {
        load(scalarOf(qdc, QEL_PCOMPLEX, "QDC is not of type QEL_PCOMPLEX"), out, 2);
        return 0;
    });
}

int32_t qdcSet2DCoordScalar(QDC* qdc, double x, double y) {
    return qdcStatus([&] {
        const double values[2] = {x, y};
        store(scalarOf(qdc, QEL_COORD, "QDC is not of type QEL_COORD", 2, "QDC is not a 2D coord"), values, 2);
        return 0;
    });
}

int32_t qdcGet2DCoordScalarValue(const QDC* qdc, double* out) {
    return qdcStatus([&] {
        load(scalarOf(qdc, QEL_COORD, "QDC is not of type QEL_COORD", 2, "QDC is not a 2D coord"), out, 2);
        return 0;
    });
}

// Three doubles take 24 bytes, more than the 16-byte value area in the handle, so it matters that
// store writes through data.
int32_t qdcSet3DCoordScalar(QDC* qdc, double x, double y, double z) {
    return qdcStatus([&] {
        const double values[3] = {x, y, z};
        store(scalarOf(qdc, QEL_COORD, "QDC is not of type QEL_COORD", 3, "QDC is not a 3D coord"), values, 3);
        return 0;
    });
}

int32_t qdcGet3DCoordScalarValue(const QDC* qdc, double* out) {
    return qdcStatus([&] {
        load(scalarOf(qdc, QEL_COORD, "QDC is not of type QEL_COORD", 3, "QDC is not a 3D coord"), out, 3);
        return 0;
    });
}

int32_t qdcSetCoordScalar(QDC* qdc, int16_t numFields, const double* values) {
    return qdcStatus([&] {
        QDC* target = scalarOf(qdc, QEL_COORD, "QDC is not of type QEL_COORD");
        // The count must equal the coord's own, since store copies numFields doubles into a block
        // that is not resized here.
        if (numFields != target->vs->numCoordDims || !values) qdcInvalid("QDC contains wrong number of fields");
        store(target, values, numFields);
        return 0;
    });
}

double* qdcGetCoordScalarValue(const QDC* qdc, int16_t* numFields) {
    return qdcEntry<double*>(nullptr, [&] {
        QDC* coord = scalarOf(qdc, QEL_COORD, "QDC is not of type QEL_COORD");
        if (numFields) *numFields = coord->vs->numCoordDims;
        return static_cast<double*>(coord->data);
    });
}

int32_t qdcSetEnumScalar(QDC* qdc, int32_t ordinal) {
    return qdcStatus([&] {
        QDC* target = scalarOf(qdc, QEL_ENUM, "QDC is not of type QEL_ENUM");
        const VS* vs = target->vs;
        // Looks the ordinal up and stores the position of its pair: with ordinals 10, 20, 30,
        // setting 20 stores 1. If an ordinal occurs twice, the first pair wins.
        for (std::int16_t i = 0; i < vs->curNumPairs; ++i) {
            if (vs->ordinals[i] == ordinal) {
                std::memcpy(target->data, &i, sizeof i);
                return 0;
            }
        }
        // Reached when no pair has the ordinal; the earlier selection is kept. The lambda returns
        // nothing after this call, so errNumberWithStr must not come back.
        errNumberWithStr(405, "Ordinal value");
    });
}

int32_t qdcGetEnumOrdinal(const QDC* qdc) {
    return qdcStatus([&] {
        const int pair = selectedPair(qdc);
        // 0 means either no selection or a pair whose ordinal is 0; qdcGetEnumString tells them
        // apart by answering null for no selection.
        return pair < 0 ? 0 : qdc->vs->ordinals[pair];
    });
}

char* qdcGetEnumString(const QDC* qdc) {
    return qdcEntry<char*>(nullptr, [&] {
        const int pair = selectedPair(qdc);
        // The text belongs to the descriptor, so the caller must not free it.
        return pair < 0 ? nullptr : qdc->vs->strings[pair];
    });
}

int32_t* qdcGetLong1DArray(const QDC* qdc, int32_t* n) {
    return qdcEntry<int32_t*>(nullptr, [&] { return arrayOf<int32_t>(qdc, n, QEL_LONG, "QDC is not of type QEL_LONG"); });
}

double* qdcGetDouble1DArray(const QDC* qdc, int32_t* n) {
    return qdcEntry<double*>(nullptr,
                             [&] { return arrayOf<double>(qdc, n, QEL_DOUBLE, "QDC is not of type QEL_DOUBLE"); });
}

char** qdcGetString1DArray(const QDC* qdc, int32_t* n) {
    return qdcEntry<char**>(nullptr, [&] { return arrayOf<char*>(qdc, n, QEL_STRING, "QDC is not of type QEL_STRING"); });
}

// n counts complex values, so the result spans 2 * n doubles.
double* qdcGetComplex1DArray(const QDC* qdc, int32_t* n) {
    return qdcEntry<double*>(nullptr,
                             [&] { return arrayOf<double>(qdc, n, QEL_COMPLEX, "QDC is not of type QEL_COMPLEX"); });
}

double* qdcGetPComplex1DArray(const QDC* qdc, int32_t* n) {
    return qdcEntry<double*>(nullptr,
                             [&] { return arrayOf<double>(qdc, n, QEL_PCOMPLEX, "QDC is not of type QEL_PCOMPLEX"); });
}

double* qdcGet2DCoord1DArray(const QDC* qdc, int32_t* n) {
    return qdcEntry<double*>(nullptr, [&] {
        return arrayOf<double>(qdc, n, QEL_COORD, "QDC is not of type QEL_COORD", 2, "QDC is not a 2D coord");
    });
}

double* qdcGet3DCoord1DArray(const QDC* qdc, int32_t* n) {
    return qdcEntry<double*>(nullptr, [&] {
        return arrayOf<double>(qdc, n, QEL_COORD, "QDC is not of type QEL_COORD", 3, "QDC is not a 3D coord");
    });
}

double* qdcGetCoord1DArray(const QDC* qdc, int32_t* n, int16_t* numFields) {
    return qdcEntry<double*>(nullptr, [&] {
        double* values = arrayOf<double>(qdc, n, QEL_COORD, "QDC is not of type QEL_COORD");
        // arrayOf has already proved the kind, so coordDesc cannot be null here. Field f of
        // element i is values[i * numFields + f].
        if (numFields) *numFields = coordDesc(qdc)->numCoordDims;
        return values;
    });
}

double* qdcGetWaveform(const QDC* qdc, int32_t* n, double* lower, double* upper, int32_t* mappingType) {
    return qdcEntry<double*>(nullptr, [&] {
        return mappedArray(qdc, QEL_WAVEFORM, "QDC is not of type QEL_WAVEFORM", n, lower, upper, mappingType);
    });
}

// The elements are magnitude and phase pairs, so n elements span 2 * n doubles, unlike a
// Waveform's n.
double* qdcGetSpectrum(const QDC* qdc, int32_t* n, double* lower, double* upper, int32_t* mappingType) {
    return qdcEntry<double*>(nullptr, [&] {
        return mappedArray(qdc, QEL_SPECTRUM, "QDC is not of type QEL_SPECTRUM", n, lower, upper, mappingType);
    });
}
