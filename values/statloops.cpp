/*
 * Computes simple statistics over a block of elements without changing it. The minimum and maximum
 * scan the block directly, while the median and mode work on a sorted copy. Sums, variances and
 * root mean squares all run through checkedSum, which takes each term from a lambda and goes over
 * the terms a second time only when a named sum ends infinite or NaN. Integer variances and root
 * mean squares then pass inRange.
 */
#include "values/statloops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "runtime/object.h"
#include "values/valuesort.h"

namespace qel {

namespace {

void sortAscending(double* x, std::int32_t n) { sortReals(x, n, 0); }
void sortAscending(std::int32_t* x, std::int32_t n) { sortLongs(x, n, 0); }
void sortAscending(std::int16_t* x, std::int32_t n) { sortShorts(x, n, 0); }

template <class T>
std::vector<T> sortedCopy(const T* x, std::int32_t n) {
    std::vector<T> copy(x, x + n);
    sortAscending(copy.data(), n);
    return copy;
}

// A term of a sum and whether what it was formed from is finite.
struct Term {
    double value;
    // Kept apart from value because finite inputs can give an infinite term: 1e200 squared is
    // infinity with finiteInputs true.
    bool finiteInputs;
};

// The running sum of term(0) ... term(n - 1). With a name, a sum that ends beyond the
// double range is summed again testing each step: a term or a running sum of finite
// inputs that leaves the range raises 516, while infinities and NaNs among the inputs
// pass as IEEE arithmetic has them.
template <class TermAt>
double checkedSum(std::int32_t n, TermAt term, const Object* source, const char* name) {
    double s = 0;
    for (std::int32_t i = 0; i < n; ++i) s += term(i).value;
    // An infinite or NaN running sum never becomes finite again, so a finite end proves that no
    // step left the range.
    if (!name || std::isfinite(s)) return s;
    s = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const Term t = term(i);
        const double r = s + t.value;
        // For 1e308 and 1e308 the second step takes a finite s to infinity and raises. After an
        // infinite element s is no longer finite, so later steps pass.
        if (t.finiteInputs && std::isfinite(s) && !std::isfinite(r)) source->errorNumberWithStr(516, name);
        s = r;
    }
    return s;
}

// T must be an integer type: for double, min() is the smallest positive normal value, not the
// lowest. The fraction counts, so 32767.5 is refused for Int16.
template <class T>
double inRange(double v, const Object* source, const char* type) {
    if (v > std::numeric_limits<T>::max() || v < std::numeric_limits<T>::min()) source->errorNumberWithStr(403, type);
    return v;
}

}  // namespace

template <class T>
T statMinimum(const T* x, std::int32_t n) {
    T best = x[0];
    for (std::int32_t i = 1; i < n; ++i)
        if (x[i] < best) best = x[i];
    return best;
}

template <class T>
T statMaximum(const T* x, std::int32_t n) {
    T best = x[0];
    for (std::int32_t i = 1; i < n; ++i)
        if (x[i] > best) best = x[i];
    return best;
}

template <class T>
double statMedian(const T* x, std::int32_t n) {
    const std::vector<T> sorted = sortedCopy(x, n);
    // For 7, 1, 4, 2 the sorted copy is 1, 2, 4, 7 and m is 2, so elements 1 and 2 give (2 + 4) /
    // 2 = 3.
    const std::int32_t m = n / 2;
    if (n % 2) return static_cast<double>(sorted[m]);
    // Converted before adding, so that two large Int32 values cannot overflow and 1 and 2 give
    // 1.5.
    return (static_cast<double>(sorted[m - 1]) + static_cast<double>(sorted[m])) / 2;
}

template <class T>
T statMode(const T* x, std::int32_t n) {
    const std::vector<T> sorted = sortedCopy(x, n);
    T best = x[0];
    // Starting at 1 lets only a run of two or more replace x[0]: 5, 3, 9 answers 5.
    std::int32_t bestRun = 1;
    for (std::int32_t i = 0; i < n;) {
        // Starting past i guarantees progress even for a NaN, which is unequal to itself.
        std::int32_t j = i + 1;
        while (j < n && sorted[j] == sorted[i]) ++j;
        // Strictly longer, so in 4, 2, 4, 2 the run of 2s, met first in the sorted copy, wins the
        // tie.
        if (j - i > bestRun) {
            bestRun = j - i;
            best = sorted[i];
        }
        i = j;
    }
    return best;
}

template <class T>
double statSum(const T* x, std::int32_t n, const Object* source, const char* name) {
    return checkedSum(
        n,
        [x](std::int32_t i) {
            const auto v = static_cast<double>(x[i]);
            return Term{v, std::isfinite(v)};
        },
        source, name);
}

template <class T>
double statSumOfSquares(const T* x, std::int32_t n, const Object* source, const char* name) {
    return checkedSum(
        n,
        [x](std::int32_t i) {
            const auto v = static_cast<double>(x[i]);
            // The flag tests v and not its square, so that a finite element whose square overflows
            // raises instead of passing as infinity.
            return Term{v * v, std::isfinite(v)};
        },
        source, name);
}

double statRealVariance(const double* x, std::int32_t n, const Object* source) {
    // One element would make the divisor n - 1 zero.
    if (n == 1) return 0;
    const double mean = statSum(x, n, source, "variance") / n;
    const double q = checkedSum(
        n,
        [x, mean](std::int32_t i) {
            const double d = x[i] - mean;
            // An infinite or NaN mean comes only from such an element, since statSum raises
            // otherwise; testing it lets those deviations pass without an error.
            return Term{d * d, std::isfinite(x[i]) && std::isfinite(mean)};
        },
        source, "variance");
    return q / (n - 1);
}

template <class T>
double statIntVariance(const T* x, std::int32_t n, const Object* source, bool checked, const char* type) {
    if (n == 1) return 0;
    const char* name = checked ? "variance" : nullptr;
    const double s = statSum(x, n, source, name);
    const double q = statSumOfSquares(x, n, source, name);
    // Cancellation in the one-pass form can leave a tiny negative for equal elements.
    const double v = std::max(0.0, (q - s * s / n) / (n - 1));
    return inRange<T>(v, source, type);
}

template <class T>
double statIntRms(const T* x, std::int32_t n, const Object* source, bool checked, const char* type) {
    // The range matters even for a mean: Int16 elements that are all -32768 give 32768, one above
    // the maximum, and raise 403.
    return inRange<T>(std::sqrt(statSumOfSquares(x, n, source, checked ? "rms" : nullptr) / n), source, type);
}

// The template bodies are visible only here, so an element type without an instantiation below
// fails to link.
template double statMinimum(const double*, std::int32_t);
template std::int32_t statMinimum(const std::int32_t*, std::int32_t);
template std::int16_t statMinimum(const std::int16_t*, std::int32_t);
template double statMaximum(const double*, std::int32_t);
template std::int32_t statMaximum(const std::int32_t*, std::int32_t);
template std::int16_t statMaximum(const std::int16_t*, std::int32_t);
template double statMedian(const double*, std::int32_t);
template double statMedian(const std::int32_t*, std::int32_t);
template double statMedian(const std::int16_t*, std::int32_t);
template double statMode(const double*, std::int32_t);
template std::int32_t statMode(const std::int32_t*, std::int32_t);
template std::int16_t statMode(const std::int16_t*, std::int32_t);
template double statSum(const double*, std::int32_t, const Object*, const char*);
template double statSum(const std::int32_t*, std::int32_t, const Object*, const char*);
template double statSum(const std::int16_t*, std::int32_t, const Object*, const char*);
template double statSumOfSquares(const double*, std::int32_t, const Object*, const char*);
template double statSumOfSquares(const std::int32_t*, std::int32_t, const Object*, const char*);
template double statSumOfSquares(const std::int16_t*, std::int32_t, const Object*, const char*);

// Integer types only, as inRange requires; the variance of doubles is statRealVariance.
template double statIntVariance(const std::int32_t*, std::int32_t, const Object*, bool, const char*);
template double statIntVariance(const std::int16_t*, std::int32_t, const Object*, bool, const char*);
template double statIntRms(const std::int32_t*, std::int32_t, const Object*, bool, const char*);
template double statIntRms(const std::int16_t*, std::int32_t, const Object*, bool, const char*);

}  // namespace qel
