/*
 * Computes convolutions and correlations by direct summation and gives the result a matching
 * abscissa. The integer entry point checks and converts its operands, sums into a buffer of its
 * own, then reshapes the result, copies the sums in and sets the mapping. The summing template
 * works on bare arrays and checks nothing, so its callers must pass valid lengths and a large
 * enough output.
 */
#include "values/vectorloops.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "values/container.h"

namespace qel {

void vecRequireVector(const Container* value) {
    if (!value->isVector()) value->errorNumberWithInt(413, 1);
}

double vecMappedStep(const Container* value) {
    // The span is divided by the element count, so the vector must not be empty. A logarithmic
    // range of 1 to 1000 over 3 elements gives (3 - 0) / 3 = 1, one decade a step.
    const double from = value->lowerLimitAtDim(1), thru = value->upperLimitAtDim(1);
    const std::int32_t n = value->curNumElements();
    switch (value->mappingAtDim(1)) {
    case 1: return (thru - from) / n;
    case 2: return (std::log10(thru) - std::log10(from)) / n;
    default: raiseNamed(value, NamedError::unknownDimMapping);
    }
}

void vecConvolutionMapping(const Container* x, const Container* b, Container* r, std::int32_t count) {
    if (!x->isMapped()) {
        r->unMap();
        return;
    }
    const std::int32_t type = x->mappingAtDim(1);
    const double h = vecMappedStep(x);
    if (b->isMapped()) {
        if (b->mappingAtDim(1) != type) x->errorNumber(451);
        if (!numAlmostEqual(vecMappedStep(b), h, 1e-7)) x->errorNumber(452);
    }
    const double from = x->lowerLimitAtDim(1);
    // The start stays and only the end moves. A linear x of 4 elements over 0 to 4 has step 1, so
    // 6 results span 0 to 6; a logarithmic 1 to 100 over 2 elements becomes 1 to 1000 for 3
    // results.
    const double thru = type == 1 ? from + count * h : std::pow(10.0, std::log10(from) + count * h);
    r->atDimPutMapping(1, static_cast<std::int16_t>(type));
    r->atDimPutRange(1, from, thru);
}

template <class T>
void vecConvolveDirect(const T* x, std::int32_t n1, const T* b, std::int32_t n2, T* r, bool correlate) {
    // Integer products and sums wrap in the element width: unsigned 32-bit arithmetic
    // is reduced modulo the width when stored.
    using Sum = std::conditional_t<std::is_floating_point_v<T>, T, std::uint32_t>;
    const std::int32_t count = n1 + n2 - 1;
    for (std::int32_t i = 0; i < count; ++i) {
        Sum s = 0;
        // These bounds keep both k and i - k inside their arrays. With n1 = 4 and n2 = 3, i = 5
        // gives first = 2 and last = 2, leaving the single product of b[2] and x[3].
        const std::int32_t first = i - n1 + 1 > 0 ? i - n1 + 1 : 0;
        const std::int32_t last = i < n2 - 1 ? i : n2 - 1;
        for (std::int32_t k = first; k <= last; ++k) {
            const T filter = correlate ? b[n2 - 1 - k] : b[k];
            s += static_cast<Sum>(filter) * static_cast<Sum>(x[i - k]);
        }
        r[i] = static_cast<T>(s);
    }
}

template <class T>
void vecConvolveInts(Container* x, Container* filter, Container* result, bool correlate, const char* name) {
    if (!filter) x->errorNumber(400);
    vecRequireVector(x);
    vecRequireVector(filter);
    const std::int32_t n1 = x->curNumElements(), n2 = filter->curNumElements();
    if (n1 < n2) {
        x->addErrorInfo("Filter size must be <= signal size");
        x->errorNumberWithStr(500, name);
    }
    Container* b = filter->as(x->class_());
    if (!b) x->errorNumberWithStrWithStr(464, filter->typeStr(), x->typeStr());
    // An empty x with a non-empty filter has already failed the length check with 500, so what
    // arrives here is an empty filter.
    if (n1 == 0 || n2 == 0) x->errorNumber(400);
    // The result's elements are written as T.
    if (!result || result->elementSize() != x->elementSize() || result->evaltype() != x->evaltype())
        raiseNamed(x, NamedError::unknownDatatype);
    const std::int32_t count = n1 + n2 - 1;
    // Summed apart first: the result may be one of the operands.
    std::vector<T> sums(static_cast<std::size_t>(count));
    vecConvolveDirect(static_cast<const T*>(x->rawBits()), n1, static_cast<const T*>(b->rawBits()), n2, sums.data(),
                      correlate);
    // The shape is set before the writable pointer is fetched, so that the copy goes to storage
    // sized for count elements.
    result->numDims(1);
    result->curNumElements(count);
    std::copy(sums.begin(), sums.end(), static_cast<T*>(result->writableBits()));
    vecConvolutionMapping(x, b, result, count);
}

// The template bodies are visible only in this source file, so another element type needs its own
// instantiation here or its callers will not link.
template void vecConvolveInts<std::int32_t>(Container*, Container*, Container*, bool, const char*);
template void vecConvolveInts<std::int16_t>(Container*, Container*, Container*, bool, const char*);

template void vecConvolveDirect(const double*, std::int32_t, const double*, std::int32_t, double*, bool);
template void vecConvolveDirect(const std::int32_t*, std::int32_t, const std::int32_t*, std::int32_t, std::int32_t*,
                                bool);
template void vecConvolveDirect(const std::int16_t*, std::int32_t, const std::int16_t*, std::int32_t, std::int16_t*,
                                bool);

}  // namespace qel
