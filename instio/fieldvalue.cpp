/*
 * Brings a typed number to a legal value: clamp to the limits, snap to the step, then round to the
 * step's digits. Linear steps form a grid counted from the lower limit, while logarithmic ones
 * follow fixed sequences or even divisions of a decade. Rounding goes through decimal text, which
 * removes binary residue such as 0.30000000000000004.
 */
#include "instio/fieldvalue.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "instio/actiondisplay.h"

namespace qel {

namespace {

// The decimal exponent of x as "%e" writes it, with the digits before it.
int decimalExponent(double x, int digits, char* mantissa) {
    char text[64];
    // With 16 digits, 0.25 prints as 2.500000000000000e-01, giving the digits "2500000000000000"
    // and the exponent -1. The caller's buffer must hold the digits and a NUL.
    std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
    const char* e = std::strchr(text, 'e');
    int at = 0;
    for (const char* p = text; p < e; ++p)
        if (*p >= '0' && *p <= '9') mantissa[at++] = *p;
    mantissa[at] = 0;
    return e ? std::atoi(e + 1) : 0;
}

double linearSnap(double value, double lower, double size) {
    if (size == 0) return value;
    // Adding half a step before the floor picks the nearest one: 0.37 with lower 0 and size 0.25
    // gives floor(1.98) = 1, so 0.25.
    const double k = std::floor((size * 0.5 - lower + value) / size);
    if (k < INT_MIN || k > INT_MAX) return value;
    double r = lower + k * size;
    // A result closer to zero than one step becomes the lower limit if that is positive, else
    // exactly 0. With lower -1 and size 0.3, the value 0 lands on -0.1 and is returned as 0.
    if (std::fabs(r) < size) r = lower > 0 ? lower : 0.0;
    return roundToStepDigits(r, size);
}

double logSnap(double value, double lower, int perDecade, int digits) {
    if (value < 0) return value;
    // Logarithms need positive arguments, so a limit of zero or less, and a value of zero, become
    // the smallest normal double.
    if (lower <= 0) lower = DBL_MIN;
    if (value == 0) value = DBL_MIN;
    if (digits == 1 && perDecade >= 1 && perDecade <= 3) {
        const double m = std::floor(std::log10(value));
        const double decade = std::pow(10.0, m);
        const double q = value / decade;
        if (perDecade == 1) {
            // One step per decade repeats the lower limit's leading digits: lower 0.002 turns 420
            // into 200.
            const double l = std::log10(lower);
            return decade * std::pow(10.0, l - std::floor(l));
        }
        if (perDecade == 2) return decade * (q <= 2.0 ? 1 : q >= 6.5 ? 10 : 3);
        // The 1-2-5 sequence: 420 has q = 4.2, which picks 5 and gives 500.
        return decade * (q <= 1.5 ? 1 : q >= 7.5 ? 10 : q >= 3.5 ? 5 : 2);
    }
    // Takes the step at or below the value: lower 1, ten per decade and value 5 give floor(6.99) =
    // 6, so about 3.98.
    const double steps = std::floor((std::log10(value) - std::log10(lower)) * perDecade);
    return lower * std::pow(10.0, steps / perDecade);
}

}  // namespace

double roundSignificant(double x, int n) {
    if (n < 1) return 0.0;
    if (n > 15) return x;
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", n - 1, x);
    return std::strtod(text, nullptr);
}

double roundToStepDigits(double x, double step) {
    char digits[32];
    const int e = decimalExponent(step, 16, digits);
    int last = 0;
    for (int i = 0; digits[i]; ++i)
        if (digits[i] != '0') last = i;
    char ignored[32];
    // Step 0.25 has its last nonzero digit at index 1 and exponent -1, hence two decimals; x near
    // 1.25 has exponent 0 and so keeps 2 + 0 + 1 = 3 digits. An x too small for that place becomes
    // 0.
    return roundSignificant(x, last - e + decimalExponent(x, 16, ignored) + 1);
}

double snapToStep(const StepSpec& step, double value, double lower) {
    if (!step.log) return linearSnap(value, lower, step.first);
    // The step holds digits first and steps per decade second; logSnap takes them the other way
    // round.
    return logSnap(value, lower, static_cast<int>(step.second), static_cast<int>(step.first));
}

double coerceFieldValue(bool componentStep, const StepSpec& step, double value, double lower, double upper) {
    // Written as a negation so that a NaN limit also leaves the value alone.
    if (!(upper >= lower) || value == actionAuto || value == actionInfinite) return value;
    value = std::min(std::max(value, lower), upper);
    if (componentStep) value = snapToStep(step, value, lower);
    // Only logarithmic steps round here, since linearSnap has already rounded its own result.
    const int digits = step.log ? static_cast<int>(step.first) : 0;
    if (step.log && digits > 0) value = roundSignificant(value, digits);
    return value;
}

}  // namespace qel
