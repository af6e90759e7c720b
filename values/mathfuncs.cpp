/*
 * Supplies the special functions behind the numeric built-ins. Some wrap the standard library or
 * Boost, while erf, erfc and log gamma use the polynomial tables below, each over a limited range
 * to which the argument is first reduced. Boost runs under a policy that never throws, and
 * reported turns its NaN or infinity into a call of the error hook. Log gamma picks its substitute
 * value through mathReportError, and mathIntProduct raises numbered errors on the RealMath class
 * instead.
 */
#include "values/mathfuncs.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/airy.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/binomial.hpp>
#include <boost/math/special_functions/factorials.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/errors.h"
#include "runtime/classrecord.h"
#include "values/functable.h"
#include "values/realmath.h"

namespace qel {

namespace {

// Boost answers instead of throwing: NaN for a domain error, infinity for overflow,
// zero for underflow; the wrappers turn the first two into hook reports.
using Quiet = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::denorm_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::rounding_error<boost::math::policies::ignore_error>,
    boost::math::policies::indeterminate_result_error<boost::math::policies::ignore_error>>;

// Stands in for infinity in mathAcot and mathCoth and is the overflow limit in mathIntProduct.
constexpr double largest = DBL_MAX;
using std::numbers::pi;

double reported(double result, const char* name) {
    // The hook is only told: if it returns, the NaN or infinity still goes to the caller.
    // Underflow arrives as an ordinary zero and is not reported.
    if (std::isnan(result)) errMathError(MathErrorKind::Domain, name);
    else if (std::isinf(result)) errMathError(MathErrorKind::Overflow, name);
    return result;
}

// Horner's scheme from the highest coefficient down.
template <std::size_t N>
double horner(const double (&c)[N], double x) {
    double s = c[N - 1];
    // Coefficients are stored constant term first. For 1 2 3 at x = 2, s goes 3, 8, 17. The
    // decrement inside the test makes N - 2 the first index used and ends after 0 without the
    // unsigned index wrapping in the body.
    for (std::size_t i = N - 1; i-- > 0;) s = s * x + c[i];
    return s;
}

// Polynomials in x squared. Both begin with the same constant, so their ratio is 1 at x = 0.
constexpr double erfP[] = {80437.36309608402, 7404.071427101515, 3017.827885365076, 38.0140318123903,
                           14.33838421917482, -0x1.27bc88ace4c57p-2, 0.007547728033418632};
constexpr double erfQ[] = {80437.36309608402, 34216.52579246285, 6379.600173244283, 658.0701554592405,
                           38.01907139519394, 1.0, 0.0};
// Polynomials in x, to be multiplied by exp(-x * x); the equal first terms make erfc(0) exactly 1.
constexpr double erfcP[] = {1826.3348842295113, 2898.0293292167657, 2320.4395902516353, 0x1.1dd0c5c4339b9p+10,
                            368.5196154710011,  77.08161730368428,  9.675807882987266,  0.5641877825507398,
                            0.0};
constexpr double erfcQ[] = {1826.3348842295113, 4958.82756472114,  6089.542423272444,
                            4429.612803883682,  2094.3843677895397, 0x1.4ade39341552ap+9,
                            137.12559605006223, 17.14980943627608, 1.0};

// Polynomials in x - 2 for x from 2 to 3; the equal first terms give gamma(2) = 1.
constexpr double gammaN[] = {-42353.68950974409, -20886.861789269886, -8762.710297852149, -2008.5274013072792,
                             -439.3304440600257, -50.10869375297095,  -6.744950724592529, 0.0};
constexpr double gammaD[] = {-42353.68950974409, -0x1.748c54a1857bdp+11, 9940.30741508277,  -1528.607273779522,
                             -499.028526621439,  189.498234157028,       -23.081551524580124, 1.0};
constexpr double stirling[] = {0.0833333333333331,  -0.00277777777735865, 0.000793650576493454,
                               -0.0005951896861197, 0.00083645878922,     -0.001633436431};
constexpr double logSqrtTwoPi = 0x1.d67f1c864beb5p-1;

// gamma(x) on (0, 8].
double gammaPositive(double x) {
    // The recurrence gamma(x + 1) = x * gamma(x) moves x into 2 to 3, where the tables hold. From
    // 0.5 it climbs to 2.5 and divides by 1.5 and 0.5, giving about 1.7725; from 5 it descends to
    // 3, giving 4 * 3 * 2 = 24. x must be above 0.
    if (x < 2) return gammaPositive(x + 1) / x;
    if (x > 3) return (x - 1) * gammaPositive(x - 1);
    const double s = x - 2;
    return horner(gammaN, s) / horner(gammaD, s);
}

// log gamma(x) by the Stirling series, x > 8.
double gammaAsymptotic(double x) {
    // Squaring the reciprocal keeps a large x from overflowing, as x * x would from about 1.3e154.
    const double t = (1 / x) * (1 / x);
    return std::log(x) * (x - 0.5) + horner(stirling, t) / x - x + logSqrtTwoPi;
}

}  // namespace

// These four pass on the library's answer without reported, so acosh(0.5) is simply NaN.
double mathCbrt(double x) { return std::cbrt(x); }
double mathAsinh(double x) { return std::asinh(x); }
double mathAcosh(double x) { return std::acosh(x); }
double mathAtanh(double x) { return std::atanh(x); }

double mathFactorial(std::int32_t n) {
    if (n < 0) return reported(std::numeric_limits<double>::quiet_NaN(), "factorial");
    // 170 is the last factorial that fits a double. Larger arguments are reported as overflow
    // here, so the Boost result below is finite and needs no check.
    if (n > static_cast<std::int32_t>(boost::math::max_factorial<double>::value))
        return reported(std::numeric_limits<double>::infinity(), "factorial");
    return boost::math::factorial<double>(static_cast<unsigned>(n), Quiet());
}

double mathBinom(std::int32_t n, std::int32_t m) {
    // Past this test 0 <= m <= n holds, which also makes the unsigned casts below keep their
    // values.
    if (m < 0 || n < m) return reported(std::numeric_limits<double>::quiet_NaN(), "binomial");
    const double r =
        boost::math::binomial_coefficient<double>(static_cast<unsigned>(n), static_cast<unsigned>(m), Quiet());
    // Rounding removes the fraction left by floating-point work; an infinity stays one, so
    // overflow is still reported.
    return reported(std::round(r), "binomial");
}

double mathBeta(double a, double b) { return reported(boost::math::beta(a, b, Quiet()), "beta"); }
double mathBesselI0(double x) { return reported(boost::math::cyl_bessel_i(0, x, Quiet()), "i0"); }
double mathBesselI1(double x) { return reported(boost::math::cyl_bessel_i(1, x, Quiet()), "i1"); }
double mathBesselK0(double x) { return reported(boost::math::cyl_bessel_k(0, x, Quiet()), "k0"); }
double mathBesselK1(double x) { return reported(boost::math::cyl_bessel_k(1, x, Quiet()), "k1"); }
double mathAiryAi(double x) { return reported(boost::math::airy_ai(x, Quiet()), "Ai"); }
double mathAiryBi(double x) { return reported(boost::math::airy_bi(x, Quiet()), "Bi"); }

double mathAcot(double x) {
    // Avoids dividing by zero. Negative arguments give negative angles, so the result jumps from
    // near -pi/2 to pi/2 at 0.
    if (x == 0) return 1.5707963267948966;
    if (x == largest) return 0;
    return std::atan(1 / x);
}

double mathCoth(double x) {
    const double t = std::tanh(x);
    return t == 0 ? largest : 1 / t;
}

double mathIntProduct(double hi, double lo) {
    // A top of 0 answers 1 whatever lo is, as for 0!. A lo above hi also gives 1, because the loop
    // does not run.
    if (hi == 0) return 1.0;
    const char* name = funcNameForCode(FuncCode::FACTORIAL);
    if (hi < 0) RealMath::classRecord()->errorNumberWithStr(501, name);
    double result = 1.0;
    for (double k = lo; k <= hi; ++k) {
        // Tests before multiplying, so the product never becomes infinite. With lo = 4 and hi = 6
        // it goes 4, 20, 120. At k = 0 the quotient is infinite and the test passes.
        if (largest / k < result) RealMath::classRecord()->errorNumberWithStr(514, name);
        result *= k;
        // A zero factor ends it: nothing after it changes the product.
        if (result == 0) break;
    }
    return result;
}

double mathErf(double x) {
    errno = 0;
    double s = 1;
    if (x < 0) {
        s = -1;
        x = -x;
    }
    // Near 0 the series form is used because 1 - erfc(x) would lose digits. The factor is 2 /
    // sqrt(pi), the slope of erf at 0.
    if (x < 0.5) return s * 1.1283791670955126 * x * horner(erfP, x * x) / horner(erfQ, x * x);
    // From 10 on, erfc is far below the precision of a double next to 1, so the answer is exactly
    // 1 or -1.
    if (x >= 10) return s;
    return s * (1 - mathErfc(x));
}

double mathErfc(double x) {
    errno = 0;
    // Reflection brings a negative argument to the positive side in one step: erfc(-1) = 2 -
    // 0.1573 = 1.8427.
    if (x < 0) return 2 - mathErfc(-x);
    if (x >= 10) return 0;
    return std::exp(-x * x) * horner(erfcP, x) / horner(erfcQ, x);
}

double mathLogGamma(double x, int* sign) {
    int ignored = 0;
    int& gammaSign = sign ? *sign : ignored;
    // Set before the first return, so the error paths leave the sign at 1.
    gammaSign = 1;
    const auto report = [x](int kind, MathErrorKind error) {
        return mathReportError("gamma", x, x, MathPrecision::Double, kind, static_cast<int>(error));
    };
    if (std::isnan(x)) return report(0, MathErrorKind::Domain);
    if (x <= 0) {
        double whole;
        // No fractional part means 0 or a negative integer, where gamma has a pole. Later steps
        // can therefore take the logarithm of a nonzero sine.
        if (std::modf(x, &whole) == 0) return report(3, MathErrorKind::Singularity);
        // Reflection: log|gamma(-y)| = -(log(y * |sin(pi * y)| / pi) + log gamma(y)). For x = -0.5
        // that is -(-1.8379 + 0.5724) = 1.2655. The sine is positive there, so gamma is negative
        // and the sign becomes -1.
        const double y = -x;
        double t = std::sin(pi * y);
        if (t < 0) t = -t;
        else gammaSign = -1;
        const double scaled = std::log(y * t / pi);
        if (y <= 8) return -(scaled + std::log(gammaPositive(y)));
        // Beyond about 9.49e7 the sine term is left out and the series alone gives the answer.
        if (y <= 298156826.0 / pi) return -(scaled + gammaAsymptotic(y));
        return -gammaAsymptotic(y);
    }
    if (x <= 8) return std::log(gammaPositive(x));
    // Must precede the overflow test, which infinity would also meet, so that infinity is reported
    // as a domain error.
    if (std::isinf(x)) return report(2, MathErrorKind::Domain);
    if (x >= 2.556348163871689e305) return report(3, MathErrorKind::Overflow);
    return gammaAsymptotic(x);
}

double mathReportError(const char* name, double arg1, double arg2, MathPrecision precision, int resultKind,
                       int errorType) {
    // The largest-value kinds follow the caller's precision, so a single-precision caller gets a
    // number that still fits a float.
    const double top = precision == MathPrecision::Single ? FLT_MAX : DBL_MAX;
    double proposed;
    switch (static_cast<MathResultKind>(resultKind)) {
    case MathResultKind::NaN: proposed = std::numeric_limits<double>::quiet_NaN(); break;
    case MathResultKind::Zero: proposed = 0; break;
    case MathResultKind::Infinity: proposed = std::numeric_limits<double>::infinity(); break;
    case MathResultKind::Largest: proposed = top; break;
    case MathResultKind::NegativeLargest: proposed = -top; break;
    case MathResultKind::Five: proposed = 5.0; break;
    case MathResultKind::MinusFive: proposed = -5.0; break;
    case MathResultKind::FirstArgument: proposed = arg1; break;
    case MathResultKind::One: proposed = 1.0; break;
    default: proposed = std::numeric_limits<double>::signaling_NaN(); break;
    }
    // An error type below 1 only selects the substitute value and leaves the hook alone.
    if (errorType >= 1) errMathError(static_cast<MathErrorKind>(errorType), name);
    return proposed;
}

}  // namespace qel
