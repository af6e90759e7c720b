/*
 * Draws pseudo-random numbers, compares reals by relative difference, names powers of ten and
 * replaces reals that are not normal. The draws step one shared state, so a new seed changes what
 * later callers get. Both comparisons end in the same relative test and differ in how they prepare
 * its operands.
 */
#include "runtime/num.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "runtime/errors.h"

namespace qel {

namespace {

std::uint32_t randomState = 1;

constexpr double L = 1.7976931348623156e306;
constexpr double M = 1.7976931348623157e308;

// The difference is measured against a alone, so order matters: with tolerance 0.095, 100 and 110
// differ (10/100), while 110 and 100 agree (10/110). With a zero on either side d must be exactly
// 0.
bool sameWithin(double a, double b, double d, double tolerance) {
    if (a != 0 && b != 0) return !(d / std::fabs(a) > tolerance);
    return d == 0;
}

}  // namespace

void numSeedRandom(int seed) { randomState = static_cast<std::uint32_t>(seed); }

int numRandom() {
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024, which yields
    // 41.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

double numRandomUnit() { return numRandom() / 32768.0; }

int numRandomHigh() { return numRandom() << 16; }

int numRandomSigned() { return 2 * numRandom() - 32768; }

double numAbsDiff(double a, double b) {
    if (a > L) return b <= -L ? M : a - b;
    if (a < -L) return b >= L ? M : b - a;
    if (b > L) return a < b - M ? M : b - a;
    if (b < -L) return a > b + L ? M : a - b;
    return std::fabs(a - b);
}

bool numAlmostEqual(double a, double b, double tolerance) {
    return sameWithin(a, b, std::fabs(numAbsDiff(a, b)), tolerance);
}

bool numAlmostEqualFloor(double a, double b, double floor, double tolerance) {
    if (std::fabs(a) < floor) a = 0;
    if (std::fabs(b) < floor) b = 0;
    return sameWithin(a, b, std::fabs(a - b), tolerance);
}

double numFmodSafe(double a, double b) { return b == 0 ? a : std::fmod(a, b); }

double numPow10(double x) { return std::pow(10.0, x); }

double numMaxDouble() { return M; }

double numMinDouble() { return std::numeric_limits<double>::min(); }

int numBitWidth(int n) {
    if (n < 1 || n >= (1 << 30)) return 0;
    return 31 - __builtin_clz(static_cast<unsigned>(n));
}

const char* numSIPrefix(int exponent) {
    // Shared by calls with an unlisted exponent: 4 gives "E4", which holds until the next such
    // call.
    static char buffer[16];
    switch (exponent) {
    case 0: return "";
    case 3: return "k";
    case 6: return "M";
    case 9: return "G";
    case 12: return "T";
    case 15: return "P";
    case -3: return "m";
    case -6: return "u";
    case -9: return "n";
    case -12: return "p";
    case -15: return "f";
    default: break;
    }
    std::snprintf(buffer, sizeof buffer, "E%hd", static_cast<short>(exponent));
    return buffer;
}

double numCheckedFloat(float value) {
    // Classified before widening: 1e-40f is subnormal as a float but would pass as a normal
    // double.
    const int kind = std::fpclassify(value);
    return kind == FP_NORMAL || kind == FP_ZERO ? value : numInvalidValue;
}

double numCheckedDouble(double value) {
    const int kind = std::fpclassify(value);
    return kind == FP_NORMAL || kind == FP_ZERO ? value : numInvalidValue;
}

void numCheckFloatingPoint() {
    constexpr int faults = FE_DIVBYZERO | FE_OVERFLOW;
    if (!std::fetestexcept(faults)) return;
    // Cleared before the raise, so that the same fault is not reported again at the next check.
    std::feclearexcept(faults);
    errNumber(911);
}

}  // namespace qel
