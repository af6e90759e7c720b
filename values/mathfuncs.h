#pragma once

// Special functions of doubles for the built-in function switches, and the report of
// a maths error through the runtime's maths-error hook (errMathError). The callers
// check the documented domains first; what is left (overflow of a result that exists,
// a pole or NaN reaching the log-gamma) is reported here.

#include <cstdint>

namespace qel {

double mathCbrt(double x);
double mathAsinh(double x);
double mathAcosh(double x);
double mathAtanh(double x);
// n! for n >= 0; beyond 170! the double overflows (514 naming "factorial").
double mathFactorial(std::int32_t n);
// C(n, m) for 0 <= m <= n; an overflow reports 514 naming "binomial".
double mathBinom(std::int32_t n, std::int32_t m);
// The complete beta function of positive a and b.
double mathBeta(double a, double b);
double mathBesselI0(double x);
double mathBesselI1(double x);
double mathBesselK0(double x);  // x > 0
double mathBesselK1(double x);  // x > 0
double mathAiryAi(double x);
double mathAiryBi(double x);

// pi/2 at 0 and 0 at the largest double; atan(1/x) otherwise.
double mathAcot(double x);
// The largest double where tanh(x) is 0.
double mathCoth(double x);
// lo * (lo+1) * ... * hi, 1 for an empty range or hi = 0. A negative hi raises 501 and
// a product beyond the double range 514, both naming "factorial".
double mathIntProduct(double hi, double lo);
// Rational approximations; both clear errno first.
double mathErf(double x);
double mathErfc(double x);

// log |gamma(x)|, the sign of gamma(x) left in sign when given. NaN and infinite
// arguments, poles (0 and the negative integers) and overflow are reported through
// mathReportError naming "gamma".
double mathLogGamma(double x, int* sign = nullptr);

enum class MathPrecision { Single, Double };
// The value a reported error proposes: 0 a quiet NaN, 1 zero, 2 +infinity, 3 the
// largest finite number of the precision, 4 its negative, 5 +5.0, 6 -5.0, 7 the first
// argument, 8 1.0, others a signalling NaN.
enum class MathResultKind { NaN, Zero, Infinity, Largest, NegativeLargest, Five, MinusFive, FirstArgument, One };
// Hands an error (MathErrorKind's numbers, 1 domain .. 6 partial loss) to the hook,
// which raises unless maths errors are suppressed or it only cautions; answers the
// proposed value. An error type below 1 reports nothing.
double mathReportError(const char* name, double arg1, double arg2, MathPrecision precision, int resultKind,
                       int errorType);

}  // namespace qel
