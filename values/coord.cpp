/*
 * Stores tuples of doubles back to back, so field f of element i sits at index i * fields + f, for
 * a lone tuple and a one-dimensional array alike. Values of other kinds reach this layout in two
 * steps: updateAltFrom sets the shape and writes the abscissae, then an updateFrom method puts the
 * source's numbers in the fields behind them. The last field is the dependent value, which
 * realValue, evalRealAt and the Real branch of initWith work on. Methods that write fetch the
 * writable block after any change of shape or field count, since the layout depends on both.
 */
#include "values/coord.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/printfformat.h"
#include "runtime/qdccheck.h"
#include "runtime/qdchandle.h"
#include "runtime/stream.h"
#include "runtime/msgruntime.h"
#include "runtime/num.h"
#include "runtime/qdcconform.h"
#include "runtime/qdctext.h"
#include "values/cpxparts.h"
#include "values/equaltolerance.h"
#include "values/hal.h"
#include "values/real.h"

namespace qel {

// The selectors are matched as text, so a spelling here has to agree with the one passed to
// msgSend. Waveform shares the Real method and Spectrum the Complex one, because their elements
// are read the same way.
QEL_DEFINE_CLASS(Coord, nullptr, QEL_METHOD("updateFromShortInt:", &Coord::updateFromShortInt),
                 QEL_METHOD("updateFromLongInt:", &Coord::updateFromLongInt),
                 QEL_METHOD("updateFromReal:", &Coord::updateFromReal),
                 QEL_METHOD("updateFromWaveform:", &Coord::updateFromReal),
                 QEL_METHOD("updateFromComplex:", &Coord::updateFromComplex),
                 QEL_METHOD("updateFromSpectrum:", &Coord::updateFromComplex),
                 QEL_METHOD("updateFromPComplex:", &Coord::updateFromPComplex),
                 QEL_METHOD("updateFromCString:", &Coord::updateFromCString),
                 QEL_METHOD("updateAlternate:", &Coord::updateAlternate), QEL_METHOD("initWith:", &Coord::initWith),
                 QEL_METHOD("isNonZero", &Coord::isNonZero), QEL_METHOD("isMonotonic", &Coord::isMonotonic),
                 QEL_METHOD("isStrictMonotonic", &Coord::isStrictMonotonic),
                 QEL_CLASS_METHOD("evaltype", &Coord::evaltypeClass));

namespace {

// Steps from an array to its element descriptor, so callers treat scalars and arrays alike. Null
// passes through, and checkQD relies on that.
const VS* coordDesc(const VS* vs) { return vs && vs->kind == QEL_ARRAY ? vs->element : vs; }

// Element i of a numeric source as a double.
double numberAt(const Container* source, std::int32_t i) {
    const void* p = source->scalarValueAtOffset(i);
    // Any kind other than the two integers is read as a double, so the source must be an integer
    // or a real one.
    switch (coordDesc(source->vsp())->kind) {
    case QEL_SHORT: {
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case QEL_LONG: {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

// Writes each element's values into the fields after the source's implicit ones.
template <class Values>
void fillAfterImplicit(Coord* coord, const Container* source, int count, Values values) {
    // The callback fills at most two numbers, so count may be 1 or 2. For a complex array, first
    // is 1 and count 2, which needs three fields: the abscissa in field 0, the parts in 1 and 2.
    const int fields = coord->numExplicitFields();
    const int first = source->numImplicitFields();
    if (first + count > fields) raiseNamed(coord, NamedError::coordTooFewDims, fields);
    auto* data = static_cast<double*>(coord->writableBits());
    // Stops at the shorter of the two, so a source longer than the receiver cannot write past its
    // block.
    for (std::int32_t i = 0; i < source->curNumElements() && i < coord->curNumElements(); ++i) {
        double v[2] = {0, 0};
        values(i, v);
        // The index is widened to 64 bits before the multiplication, as elements times fields may
        // exceed 32 bits.
        for (int k = 0; k < count; ++k) data[std::int64_t{i} * fields + first + k] = v[k];
    }
    coord->noteChange();
}

}  // namespace

Object* Coord::initialize() {
    // A handle that is already there is kept; the default is made only for a container without
    // one.
    if (!handle_) {
        const double zero[2] = {0, 0};
        handle_ = qdcCreateCoordScalar(2, zero);
    }
    return super::initialize();
}

Container* Coord::checkQD() {
    super::checkQD();
    const VS* e = coordDesc(vsp());
    // The later casts to double tuples and the unchecked use of the descriptor in
    // numExplicitFields depend on this test.
    if (!e || e->kind != QEL_COORD) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

std::int16_t Coord::numExplicitFields() const { return coordDesc(vsp())->numCoordDims; }

Container* Coord::numExplicitFields(std::int16_t n) {
    if (n < 2 || n > mostCoordFields) boundsErrorRange(n, 2, mostCoordFields);
    // An unchanged count leaves the descriptor alone and does not ask for a writable handle.
    if (n != numExplicitFields()) qdcCoordSetNumCoordDims(writableQdp(), n);
    return this;
}

void Coord::requireScalar() const {
    if (!isScalar()) errorNumber(410);
}

// The result points at numExplicitFields() consecutive doubles inside the container's own data.
const double* Coord::tupleAt(std::int32_t i) const { return static_cast<const double*>(scalarValueAtOffset(i)); }

const double* Coord::coordValue() {
    requireScalar();
    return tupleAt(0);
}

double Coord::realValue() {
    requireScalar();
    return tupleAt(0)[numExplicitFields() - 1];
}

// The caller's tuple must hold as many doubles as the receiver has fields; the field count itself
// does not change.
Coord* Coord::coordValue(const double* tuple) {
    if (isAlternate()) raiseNamed(this, NamedError::containerLocked);
    requireScalar();
    std::memcpy(writableBits(), tuple, sizeof(double) * static_cast<std::size_t>(numExplicitFields()));
    return this;
}

Container* Coord::scalarValue(const void* value) {
    requireScalar();
    qdcSetCoordScalar(writableQdp(), numExplicitFields(), static_cast<const double*>(value));
    return this;
}

Container* Coord::initWithScalarValue(const void*) {
    errorNumberWithStrWithStr(464, "a Scalar Coord", "a Coord Array");
}

Coord* Coord::buildCoordCount(Container** values, int n) {
    if (n < 2 || n > mostCoordFields) classRecord()->boundsErrorRange(n, 2, mostCoordFields);
    // After this call the values share one shape, so the first one's shape and element count stand
    // for all of them.
    Hal::makeConformalCount(values, n);
    const bool array = !values[0]->isScalar();
    const std::int32_t count = values[0]->curNumElements();
    std::vector<double> tuples(static_cast<std::size_t>(count) * static_cast<std::size_t>(n));
    // Turns columns into rows: value i supplies field i of every tuple. With n = 2, the values 1 2
    // 3 and 4 5 6 are stored as 1 4 2 5 3 6.
    for (int i = 0; i < n; ++i) {
        Container* real = values[i]->as(Real::classRecord());
        if (!real) classRecord()->errorNumberWithStrWithStrWithInt(405, "real data", "from parameter ", i + 1);
        for (std::int32_t k = 0; k < count; ++k)
            tuples[static_cast<std::size_t>(k) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)] =
                static_cast<const double*>(real->rawBits())[k];
    }
    // The choice follows the shape and not the count, so an array of one element still gives an
    // array.
    QDC* made = array ? qdcCreateCoord1DArray(count, static_cast<std::int16_t>(n), tuples.data())
                      : qdcCreateCoordScalar(static_cast<std::int16_t>(n), tuples.data());
    return static_cast<Coord*>(makeContainerWrapperFor(made));
}

// Conversions

Container* Coord::as(ClassRecord* cls) { return cls == classRecord() ? this : super::as(cls); }

bool Coord::canBe(ClassRecord* cls) const { return cls == classRecord() || super::canBe(cls); }

// The order matters: the alternate must have its shape and field count before the message has it
// take over the values.
Container* Coord::updateAlternate(Container* alternate) {
    alternate->updateAltFrom(this);
    msgSend(alternate, "updateFromCoord:", reinterpret_cast<Word>(this));
    return this;
}

Container* Coord::updateAltFrom(const Container* owner) {
    if (!owner) return this;
    const std::int16_t implicit = owner->numImplicitFields();
    if (implicit > 1) errorNumberWithInt(413, 1);
    // An array of reals has one implicit and one explicit field, giving 2; an array of complex
    // numbers gives 3. The clamp keeps the result within what a coordinate may hold.
    const auto fields = static_cast<std::int16_t>(std::clamp(implicit + owner->numExplicitFields(), 2, mostCoordFields));
    const std::int32_t n = owner->curNumElements();
    // An alternate refuses the usual setters: its shape is set on the container itself.
    QDC* qdc = writableQdp();
    qdcCoordSetNumCoordDims(qdc, fields);
    if (qdcGetNumDims(qdc) != implicit) qdcSetNumDims(qdc, implicit);
    if (implicit == 0) return this;
    qdcSetDimSizes(qdc, &n);
    // These defaults make the linear formula yield the element's index: 0 + k * (n - 0) / n = k.
    double lower = 0;
    double upper = n;
    int mapping = QDC_LINEAR;
    if (owner->isMapped()) {
        lower = owner->lowerLimitAtDim(1);
        upper = owner->upperLimitAtDim(1);
        mapping = owner->mappingAtDim(1);
    }
    auto* data = static_cast<double*>(writableBits());
    for (std::int32_t k = 0; k < n; ++k) {
        double x = 0;
        if (mapping == QDC_LINEAR) {
            // The step is the span divided by n, so the upper limit itself is not reached: 4
            // elements from 0 to 2 lie at 0, 0.5, 1 and 1.5.
            x = lower + k * (upper - lower) / n;
        } else if (mapping == QDC_LOG) {
            if (lower <= 0) errorNumber(520);
            // Equal steps in the exponent: 2 elements from 1 to 100 lie at 1 and 10. The lower
            // limit has to be positive for its logarithm to exist.
            x = std::pow(10.0, std::log10(lower) + k * (std::log10(upper) - std::log10(lower)) / n);
        } else {
            raiseNamed(this, NamedError::unknownDomainMapping);
        }
        // Only field 0 is written here; the remaining fields are left to the updateFrom method
        // that follows.
        data[std::int64_t{k} * fields] = x;
    }
    return this;
}

Coord* Coord::updateFromShortInt(Container* source) { return updateFromReal(source); }
Coord* Coord::updateFromLongInt(Container* source) { return updateFromReal(source); }

Coord* Coord::updateFromReal(Container* source) {
    fillAfterImplicit(this, source, 1, [&](std::int32_t i, double* v) { v[0] = numberAt(source, i); });
    return this;
}

Coord* Coord::updateFromComplex(Container* source) {
    fillAfterImplicit(this, source, 2, [&](std::int32_t i, double* v) {
        std::memcpy(v, source->scalarValueAtOffset(i), 2 * sizeof(double));
    });
    return this;
}

Coord* Coord::updateFromPComplex(Container* source) {
    fillAfterImplicit(this, source, 2, [&](std::int32_t i, double* v) {
        const auto* polar = static_cast<const double*>(source->scalarValueAtOffset(i));
        // Elements arrive as polar pairs and are stored as real and imaginary parts, so the result
        // has the same form as that of updateFromComplex.
        v[0] = pcxRealPart(polar[0], polar[1]);
        v[1] = pcxImagPart(polar[0], polar[1]);
    });
    return this;
}

Coord* Coord::updateFromCString(Container* source) {
    const std::int32_t n = source->curNumElements();
    std::int16_t fields = 0;
    std::vector<double> tuples;
    // All texts are parsed into a separate vector first, so a text with a differing count raises
    // 434 while the receiver is still unchanged.
    for (std::int32_t i = 0; i < n; ++i) {
        const char* text = qdcLoadText(source->scalarValueAtOffset(i));
        std::int16_t count = 0;
        const double* values = deformatCoord(text ? text : "", &count);
        if (i == 0) fields = count;
        if (count != fields) errorNumberWithInt(434, count);
        tuples.insert(tuples.end(), values, values + count);
    }
    QDC* qdc = writableQdp();
    // Without any text there is no count to adopt, so the present field count stays.
    if (n > 0) qdcCoordSetNumCoordDims(qdc, fields);
    const std::int16_t dims = source->isScalar() ? 0 : 1;
    if (qdcGetNumDims(qdc) != dims) qdcSetNumDims(qdc, dims);
    if (dims == 1) qdcSetDimSizes(qdc, &n);
    if (!tuples.empty()) std::memcpy(writableBits(), tuples.data(), sizeof(double) * tuples.size());
    return this;
}

Container* Coord::initWith(Container* source) {
    if (!source) return this;
    // A mapped value is taken as a Coord so that its abscissae come along; an unmapped one goes
    // down the Real path and supplies dependent values only.
    Container* coord = source->isCoord() ? source : source->isMapped() ? source->as(classRecord()) : nullptr;
    const int fields = numExplicitFields();
    if (coord) {
        if (coord->numExplicitFields() != fields) errorNumber(435);
        if (coord->isScalar()) {
            const double* tuple = static_cast<const double*>(coord->rawBits());
            // The tuple is copied out before the writable block is requested and filled, because
            // the source may be the receiver itself.
            std::vector<double> kept(tuple, tuple + fields);
            auto* data = static_cast<double*>(writableBits());
            for (std::int32_t i = 0; i < curNumElements(); ++i)
                std::copy(kept.begin(), kept.end(), data + std::int64_t{i} * fields);
        } else if (coord != this) {
            // The shape must match before the copy, as the byte count is computed from the
            // source's elements.
            conformTo(coord);
            std::memcpy(writableBits(), coord->rawBits(),
                        sizeof(double) * static_cast<std::size_t>(fields) * static_cast<std::size_t>(coord->curNumElements()));
        }
        updateAlternates();
        return this;
    }
    Container* real = source->as(Real::classRecord());
    if (!real) errorNumberWithStrWithStr(464, source->typeStr(), "Real");
    // A scalar fits any size, but an array must have exactly as many elements as the receiver.
    // Setting 7 and 8 on (1, 0) (2, 0) gives (1, 7) (2, 8).
    if (!real->isScalar() && real->curNumElements() != curNumElements()) errorNumberWithStrWithStrWithStr(416, "", "", "");
    const auto* values = static_cast<const double*>(real->rawBits());
    auto* data = static_cast<double*>(writableBits());
    for (std::int32_t i = 0; i < curNumElements(); ++i)
        data[std::int64_t{i} * fields + fields - 1] = values[real->isScalar() ? 0 : i];
    updateAlternates();
    return this;
}

Container* Coord::conformTo(const Container* other) {
    super::conformTo(other);
    // The field count is taken over only from another Coord; other values affect just what the
    // base class conforms.
    if (other && other != this && other->isCoord()) numExplicitFields(other->numExplicitFields());
    return this;
}

bool Coord::conformsToDegree(const Container* other, std::int16_t level) const {
    if (!other) return false;
    if (other == this) return true;
    // A conversion is cached with the other value, which stays as it was.
    Container* coord = const_cast<Container*>(other)->as(classRecord());
    if (!coord) errorNumberWithStrWithStr(464, other->typeStr(), typeStr());
    const int fields = numExplicitFields();
    if (coord->numExplicitFields() != fields) return false;
    if (!Container::conformsToDegree(coord, level)) return false;
    // Below this level the field count and the base class's shape test decide, and the independent
    // fields are not compared.
    if (level < QDC_SAME_MAPPINGS) return true;
    if (level != QDC_SAME_MAPPINGS) raiseNamed(this, NamedError::unknownConstraintLevel);
    // A one-element array does not match a scalar here, even when their tuples agree.
    if (isScalar() != coord->isScalar()) return false;
    const auto* theirs = static_cast<const Coord*>(coord);
    for (std::int32_t i = 0; i < curNumElements(); ++i)
        for (int k = 0; k < fields - 1; ++k)
            if (!numAlmostEqual(tupleAt(i)[k], theirs->tupleAt(i)[k], equalTolerance)) return false;
    return true;
}

// Interpolation and sorting

double Coord::evalRealAt(const double* tuple) {
    const std::int32_t count = curNumElements();
    const int fields = numExplicitFields();
    const double x = tuple[0];
    // The first and last elements serve as the range, and the search below stops at the first
    // element not below x, so the elements must ascend by their first field; sortField(0, 0) puts
    // them in that order.
    if (count < 1 || x < tupleAt(0)[0] || x > tupleAt(count - 1)[0]) errorNumberWithStr(403, "domain arg");
    std::int32_t at = 0;
    while (at < count - 1 && tupleAt(at)[0] < x) ++at;
    const double* e = tupleAt(at);
    auto mismatch = [&] {
        addErrorInfo("Values of independent vars must match for coords with > 2 fields");
        errorNumber(451);
    };
    // An exact hit needs no interpolation. With equal first fields the search has stopped at the
    // earliest of them, and its other independent fields alone are compared.
    if (e[0] == x) {
        for (int k = 1; k < fields - 1; ++k)
            if (e[k] != tuple[k]) mismatch();
        return e[fields - 1];
    }
    // Between two elements, interpolation runs along one independent variable, so tuples with more
    // fields are refused.
    if (fields > 2) mismatch();
    const double* before = tupleAt(at - 1);
    // Straight line through both neighbours: for (1, 10) and (3, 20) at x = 2 this is 10 + 10 / 2
    // * 1 = 15.
    return before[1] + (e[1] - before[1]) / (e[0] - before[0]) * (x - before[0]);
}

Coord* Coord::sortField(int direction, std::int16_t field) {
    const int fields = numExplicitFields();
    // The field is counted from 0, so a two-field Coord accepts 0 and 1.
    if (field < 0 || field >= fields) boundsErrorRange(field, 0, fields - 1);
    const std::int32_t count = curNumElements();
    if (!isArray() || count < 2) return this;
    auto* data = static_cast<double*>(writableBits());
    std::vector<std::vector<double>> tuples;
    for (std::int32_t i = 0; i < count; ++i) tuples.emplace_back(data + std::int64_t{i} * fields, data + std::int64_t{i + 1} * fields);
    // Whole tuples move, ties keep their order.
    std::stable_sort(tuples.begin(), tuples.end(), [&](const auto& a, const auto& b) {
        // Descending order swaps the operands and keeps the comparison strict, which
        // std::stable_sort requires; equal fields then count as ties in both directions.
        return direction == 0 ? a[field] < b[field] : b[field] < a[field];
    });
    for (std::int32_t i = 0; i < count; ++i) std::copy(tuples[i].begin(), tuples[i].end(), data + std::int64_t{i} * fields);
    return this;
}

// Saved text

void Coord::getFrom(const char* keyword, Stream* reader) {
    // The count goes through the checked setter, so saved text with a count outside 2 to 10 is
    // refused. Other keywords are handed to the base class.
    if (std::strcmp(keyword, "numCoordDims") == 0)
        numExplicitFields(reader->nextInt16());
    else
        super::getFrom(keyword, reader);
}

}  // namespace qel
