// Built-in functions of arrays, waveforms and spectra, and array elements. Results are
// built aside and put into the destination last, so an error leaves it as it was.

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/valueinstr.h"
#include "runtime/num.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "values/fftroutines.h"
#include "values/statloops.h"
#include "values/trigmode.h"
#include "values/valuesort.h"

namespace qel {

using namespace valueinstr;

namespace {

// The doubles of a Real array, waveform or Real scalar (one element).
Elements realElements(QDC* qdc) {
    // A scalar is handed out as one element over its own data, so the loops and statistics below
    // need no separate scalar case.
    if (qdc && qdc->vs->kind == QEL_DOUBLE) return {qdc->data, 1};
    return elementsOf(qdc, QEL_DOUBLE, "array of Real");
}

double* doubles(const Elements& e) { return static_cast<double*>(e.data); }

// A count or bound argument: an Int32 or a Real scalar.
double numberOf(QDC* qdc) {
    // An Int32 converts to a double exactly; whatever else the register holds, nil included, is
    // left to realOf.
    if (qdc && qdc->vs->kind == QEL_LONG) return *static_cast<std::int32_t*>(qdc->data);
    return realOf(qdc);
}

std::int32_t countOf(QDC* qdc) {
    const double n = numberOf(qdc);
    // The test is written as a negated range so that NaN fails it too. The bounds lie half a unit
    // outside Int32 because rounding comes after: 2147483647.4 still gives 2147483647, while
    // 2147483647.5 would round up to 2147483648 and is refused.
    if (!(n > -2147483648.5 && n < 2147483647.5)) raiseIntRange();
    return static_cast<std::int32_t>(std::round(n));
}

// A scalar result goes into the destination's Real in place when it is private.
void valueinstrarraysPutReal(QDC*& slot, double value) {
    // The call takes the slot by reference and may put another container there, so data is read
    // only afterwards. The value is already computed by then, which lets the destination be the
    // operand's own register.
    createScalarSlow(slot, QEL_DOUBLE);
    *static_cast<double*>(slot->data) = value;
}

QdcPtr ramp(std::int32_t n, double first, double last) {
    if (n < 0) source()->errorNumber(404);
    QdcPtr result(qdcCreateDouble1DArray(n, nullptr));
    // Both ends are included, so n points have n - 1 gaps: 5 points from 0 to 1 step by 0.25. With
    // fewer than 2 points the step is 0, which avoids a division by zero and makes a single point
    // equal to first.
    const double step = n < 2 || first == last ? 0 : (last - first) / (n - 1);
    auto* x = static_cast<double*>(result->data);
    // Each point is computed from its index, not from the one before, so rounding errors do not
    // add up along the ramp.
    for (std::int32_t i = 0; i < n; ++i) x[i] = first + i * step;
    return result;
}

// Mean, variance, its root and the root mean square; 516 names the statistic whose
// sum overflows. An empty value has none of them.
double statistic(PCodeWord op, const double* x, std::int32_t n) {
    // This comes before the switch because the mean and the rms divide by n.
    if (n == 0) source()->errorNumber(400);
    switch (op) {
    case 65: return statMinimum(x, n);
    case 66: return statMaximum(x, n);
    case 67: return statMedian(x, n);
    case 68: return statMode(x, n);
    case 69: return statSum(x, n, source(), "mean") / n;
    case 70: return statRealVariance(x, n, source());
    case 71: return std::sqrt(statRealVariance(x, n, source()));
    // Callers pass 65 to 72, so this is 72, the rms: for 3 and 4 the squares sum to 25, and the
    // root of 25 / 2 is about 3.54.
    default: return std::sqrt(statSumOfSquares(x, n, source(), "rms") / n);
    }
}

// A sorted copy: ascending, or for the two-argument form descending when the second
// argument is 0. The copy keeps the argument's mappings.
QdcPtr sortedCopy(const PCodeWord* ip, RegisterFiles& regs, std::int32_t elementKind) {
    // Three instructions share this function and have the same layout, so the words are read by
    // position: function at 1, argument at 3, sort direction at 4.
    QDC* arg = regs.qdcs[ip[3]];
    const Elements e = elementKind == QEL_DOUBLE ? realElements(arg) : elementsOf(arg, QEL_LONG, "array of Int32");
    // Only function 84 has a word at ip[4], so the function is tested before that word is read.
    // Register 0 there means no direction was given and the order stays ascending.
    const bool descending = ip[1] == 84 && ip[4] != 0 && numberOf(regs.qdcs[ip[4]]) == 0;
    // The kind was checked above, before anything is copied. The sort works on the copy because
    // the argument's container may be shared with other registers.
    QdcPtr copy(qdcCopy(arg));
    if (elementKind == QEL_DOUBLE)
        sortReals(static_cast<double*>(copy->data), e.count, descending);
    else
        sortLongs(static_cast<std::int32_t*>(copy->data), e.count, descending);
    return copy;
}

// Without mappings the span is 0, which requireUsableSpan then turns into error 450. Only the
// first mapping is used.
double rangeOf(const QDC* qdc) {
    const QdcMapping* m = qdc->vs->mappings;
    return m ? m->upperLimit - m->lowerLimit : 0;
}

// A span the frequency or time axis can be computed from.
void requireUsableSpan(double span) {
    // Both callers divide by the span; the negated form refuses NaN along with zero, negative and
    // infinite spans.
    if (!(span > 0 && std::isfinite(span))) source()->errorNumber(450);
}

// The element the index registers (ending with register 0, or n of them) address.
std::int32_t elementOffset(const QDC* array, const PCodeWord* indexRegs, std::int32_t n, RegisterFiles& regs) {
    const VS* vs = array->vs;
    // There must be one index for each dimension; a shorter list does not select a row.
    if (n != vs->numDims) source()->errorNumberWithStr(432, "");
    std::int32_t offset = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        // A Real index is rounded, not truncated: 1.6 addresses element 2, and -0.4 still
        // addresses element 0.
        const std::int32_t index = countOf(regs.qdcs[indexRegs[k]]);
        const std::int32_t size = vs->dimSizes[k];
        // Indexes start at 0 and each dimension is checked by itself. Otherwise an index too large
        // for its row could still land inside the data, on an element of another row.
        if (index < 0 || index >= size) {
            char line[40];
            std::snprintf(line, sizeof line, "For dimension %d", static_cast<int>(k));
            source()->addErrorInfo(line);
            source()->errorNumberWithIntWithIntWithInt(431, index, size, 0);
        }
        // dimOffsets holds the distance in elements between neighbours along a dimension: with
        // offsets 3 and 1, indexes 1 and 2 give 1 * 3 + 2 * 1 = 5.
        offset += index * vs->dimOffsets[k];
    }
    return offset;
}

// Register 0 ends the list, so it can never serve as an index, and the list must have that ending
// word.
std::int32_t zeroEndedCount(const PCodeWord* regsList) {
    std::int32_t n = 0;
    while (regsList[n] != 0) ++n;
    return n;
}

// The array register's container, made private before an element is written.
QDC* writableArray(QDC*& slot, std::int32_t elementKind, const char* wanted) {
    // Called for its check only. The elements it answers are dropped because the copy below may
    // replace the container, so callers take the data pointer from the returned one.
    elementsOf(slot, elementKind, wanted);
    if (slot->refCount > 1) put(slot, qdcCopy(slot));
    return slot;
}

}  // namespace

void funcRealArray(const PCodeWord* ip, RegisterFiles& regs, int trigMode) {
    const PCodeWord op = operand<PCodeOp::func_real_array, 0>(ip);
    QDC*& dest = slot(regs, operand<PCodeOp::func_real_array, 1>(ip));
    switch (op) {
    case 35: {
        QDC* arg = regs.qdcs[operand<PCodeOp::func_real_array, 2>(ip)];
        // Checks the kind before the copy is made; the elements themselves are taken again from
        // the copy.
        realElements(arg);
        QdcPtr result(qdcCopy(arg));
        const Elements e = realElements(result.get());
        // The factor is fetched once for the whole array. With a factor of pi / 180, an element of
        // 90 becomes sin(pi / 2) = 1.
        const double toRadians = trigFactorToRadians(trigMode);
        for (std::int32_t i = 0; i < e.count; ++i) doubles(e)[i] = std::sin(doubles(e)[i] * toRadians);
        put(dest, result.release());
        return;
    }
    case 47: put(dest, ramp(countOf(regs.qdcs[operand<PCodeOp::func_real_array, 2>(ip)]), 0, 1).release()); return;
    case 48: {
        const std::int32_t n = countOf(regs.qdcs[operand<PCodeOp::func_real_array, 2>(ip)]);
        put(dest, ramp(n, numberOf(regs.qdcs[ip[4]]), numberOf(regs.qdcs[ip[5]])).release());
        return;
    }
    case 63: case 64: {
        const Elements e = realElements(regs.qdcs[operand<PCodeOp::func_real_array, 2>(ip)]);
        // The start value is also the answer for an empty array: 0 for the sum and 1 for the
        // product, where the statistics below raise an error.
        double r = op == 63 ? 0 : 1;
        for (std::int32_t i = 0; i < e.count; ++i) r = op == 63 ? r + doubles(e)[i] : r * doubles(e)[i];
        valueinstrarraysPutReal(dest, r);
        return;
    }
    case 65: case 66: case 67: case 68: case 69: case 70: case 71: case 72: {
        const Elements e = realElements(regs.qdcs[operand<PCodeOp::func_real_array, 2>(ip)]);
        valueinstrarraysPutReal(dest, statistic(op, doubles(e), e.count));
        return;
    }
    case 83: case 84: put(dest, sortedCopy(ip, regs, QEL_DOUBLE).release()); return;
    default: return;
    }
}

void funcIntArray(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord function = operand<PCodeOp::func_int_array, 0>(ip);
    // Only the two sorts are handled here; another function number leaves the destination
    // untouched.
    if (function == 83 || function == 84)
        put(slot(regs, operand<PCodeOp::func_int_array, 1>(ip)), sortedCopy(ip, regs, QEL_LONG).release());
}

void funcWaveform(const PCodeWord* ip, RegisterFiles& regs) {
    QDC*& dest = slot(regs, operand<PCodeOp::func_waveform, 1>(ip));
    if (operand<PCodeOp::func_waveform, 0>(ip) == 83 || operand<PCodeOp::func_waveform, 0>(ip) == 84) {
        put(dest, sortedCopy(ip, regs, QEL_DOUBLE).release());
        return;
    }
    if (operand<PCodeOp::func_waveform, 0>(ip) != 73) return;
    QDC* wave = regs.qdcs[operand<PCodeOp::func_waveform, 2>(ip)];
    if (!wave || wave->vs->kind != QEL_WAVEFORM) raiseWrongKind(wave, "Waveform");
    const std::int32_t n = wave->vs->curNumElements;
    // Fewer than three samples give an empty destination, not an error.
    if (n < 3) {
        release(dest);
        return;
    }
    const double span = rangeOf(wave);
    requireUsableSpan(span);
    // A real signal needs only the bins from 0 up to half the sample rate: 8 samples give 5 bins,
    // 7 give 4.
    const std::int32_t bins = n / 2 + 1;
    // Bins lie 1 / span apart, so the upper limit is one spacing past the last bin: 8 samples over
    // 2 seconds give 5 bins, 0.5 Hz apart, and a limit of 2.5 Hz.
    QdcPtr spectrum(qdcCreateSpectrum(bins, 0, bins / span, QDC_LINEAR, nullptr));
    fftRealToPolar(n, static_cast<const double*>(wave->data), static_cast<double*>(spectrum->data));
    put(dest, spectrum.release());
}

void funcSpectrum(const PCodeWord* ip, RegisterFiles& regs) {
    if (operand<PCodeOp::func_spectrum, 0>(ip) != 74) return;
    QDC* spectrum = regs.qdcs[operand<PCodeOp::func_spectrum, 2>(ip)];
    if (!spectrum || spectrum->vs->kind != QEL_SPECTRUM) raiseWrongKind(spectrum, "Spectrum");
    const QdcMapping* m = spectrum->vs->mappings;
    if (!m || m->type != QDC_LINEAR || m->lowerLimit != 0.0) {
        source()->addErrorInfo("Need linear scaling and start frequency of 0");
        source()->errorNumberWithStrWithStr(464, "spectrum", "waveform");
    }
    const std::int32_t n = spectrum->vs->curNumElements;
    QDC*& dest = slot(regs, operand<PCodeOp::func_spectrum, 1>(ip));
    if (n < 2) {
        release(dest);
        return;
    }
    const double span = rangeOf(spectrum);
    requireUsableSpan(span);
    const auto* bins = static_cast<const double*>(spectrum->data);
    // Each bin is a magnitude followed by its phase, so this is the phase of the last bin. The
    // sign is dropped because -pi and pi both mean a real value.
    const double lastPhase = std::fabs(bins[2 * (n - 1) + 1]);
    const bool realLast = numAlmostEqual(lastPhase, 0, 1e-7) || numAlmostEqual(lastPhase, std::numbers::pi, 1e-7);
    // Two sample counts lead to the same number of bins, and a real last bin is taken as the sign
    // of an even count: 5 bins give 8 samples if it is real, else 9.
    const std::int32_t samples = realLast ? 2 * n - 2 : 2 * n - 1;
    // Undoes the scaling of funcWaveform: 5 bins up to 2.5 Hz give back a span of 2 seconds.
    QdcPtr wave(qdcCreateWaveform(samples, 0, n / span, QDC_LINEAR, nullptr));
    ifftPolarToReal(samples, static_cast<double*>(wave->data), bins);
    put(dest, wave.release());
}

void intArrayAccess(const PCodeWord* ip, RegisterFiles& regs) {
    QDC* array = regs.qdcs[operand<PCodeOp::int_array_access, 1>(ip)];
    const Elements e = elementsOf(array, QEL_LONG, "array of Int32");
    // The element is copied to a local before the destination is touched. The kind check above
    // must come first, since elementOffset reads the array's description.
    const std::int32_t value = static_cast<std::int32_t*>(e.data)[elementOffset(array, ip + 3, zeroEndedCount(ip + 3), regs)];
    intDest(regs.qdcs[operand<PCodeOp::int_array_access, 0>(ip)]) = value;
}

void realArrayAccess(const PCodeWord* ip, RegisterFiles& regs) {
    QDC* array = regs.qdcs[operand<PCodeOp::real_array_access, 1>(ip)];
    const Elements e = elementsOf(array, QEL_DOUBLE, "array of Real");
    const double value = doubles(e)[elementOffset(array, ip + 3, zeroEndedCount(ip + 3), regs)];
    realDest(regs.qdcs[operand<PCodeOp::real_array_access, 0>(ip)]) = value;
}

void assignRealArray(const PCodeWord* ip, RegisterFiles& regs) {
    const std::int32_t n = operand<PCodeOp::assign_real_array, 2>(ip);
    // The value register follows the n index registers: with two indexes they are at ip[4] and
    // ip[5], and the value is at ip[6]. It is read before the array may be replaced by a private
    // copy.
    const double value = realOf(regs.qdcs[ip[4 + n]]);
    // The result register is checked before the element changes.
    realOf(regs.qdcs[operand<PCodeOp::assign_real_array, 0>(ip)]);
    QDC* array = writableArray(slot(regs, operand<PCodeOp::assign_real_array, 1>(ip)), QEL_DOUBLE, "array of Real");
    // A bad index raises here, before the write; by then the register may already hold its private
    // copy, but with the same contents.
    static_cast<double*>(array->data)[elementOffset(array, ip + 4, n, regs)] = value;
    realDest(regs.qdcs[operand<PCodeOp::assign_real_array, 0>(ip)]) = value;
}

void assignIntArray(const PCodeWord* ip, RegisterFiles& regs) {
    const std::int32_t n = operand<PCodeOp::assign_int_array, 2>(ip);
    const std::int32_t value = intOf(regs.qdcs[ip[4 + n]]);
    // The result register is checked before the element changes.
    intOf(regs.qdcs[operand<PCodeOp::assign_int_array, 0>(ip)]);
    QDC* array = writableArray(slot(regs, operand<PCodeOp::assign_int_array, 1>(ip)), QEL_LONG, "array of Int32");
    static_cast<std::int32_t*>(array->data)[elementOffset(array, ip + 4, n, regs)] = value;
    // The assignment has a value of its own, the one stored, so it can be used inside a larger
    // expression.
    intDest(regs.qdcs[operand<PCodeOp::assign_int_array, 0>(ip)]) = value;
}

}  // namespace qel
