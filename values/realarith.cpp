#include "values/realarith.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "runtime/errors.h"
#include "runtime/object.h"
#include "values/scalararith.h"

namespace qel {

namespace {

// The flags of a reported fault must not raise it a second time at the next check.
void clearFaultFlags() { std::feclearexcept(FE_OVERFLOW | FE_DIVBYZERO); }

struct Element {
    const Object* source;

    double checked(double r, double x, double v) const { return realScalarChecked(r, x, v, source); }
    void nonZero(double v) const {
        if (v == 0) source->errorNumber(511);
    }

    double divide(double x, double v) const { return realScalarArith(ExprOp::DIVIDE, x, v, source); }
    double modulo(double x, double v) const {
        nonZero(v);
        if (std::isinf(x)) errMathError(MathErrorKind::Domain, "fmod");
        return std::fmod(x, v);
    }
    double div(double x, double v) const {
        nonZero(v);
        return std::trunc(checked(x / v, x, v));
    }
    // The C library's pow, whose overflow the maths error hook reports.
    static double pow(double x, double e) {
        const double p = std::pow(x, e);
        if (std::isinf(p) && std::isfinite(x) && std::isfinite(e)) {
            clearFaultFlags();
            errMathError(MathErrorKind::Overflow, "pow");
        }
        return p;
    }
    double power(double x, double e) const {
        if (e == 0) return 1.0;
        if (x < 0 && std::floor(e) != e) source->errorNumberWithReal(512, e);
        if (x == 0 && e < 0) source->errorNumberWithReal(513, e);
        return pow(x, e);
    }
};

template <class R, class F>
void each(const double* x, const double* operand, int step, R* result, std::int32_t n, F f) {
    for (std::int32_t i = 0; i < n; ++i) result[i] = f(x[i], operand[i * step]);
}

// Add, subtract and multiply on whole groups: a group's results are first tested
// against the finite range at once, then computed again and stored, both loops plain
// enough for the compiler to vectorise; a flagged group is redone element by element,
// so the failing element raises as it would alone, with the elements before it written
// and none after it. X is double or std::int32_t, whose elements are widened exactly.
template <int Step, class X, class F>
std::int32_t groupedRun(const X* x, const double* operand, double* result, std::int32_t n, F f) {
    static_assert(realGroupSize % 4 == 0);
    std::int32_t i = 0;
    for (; i + realGroupSize <= n; i += realGroupSize) {
        // x * 0 is 0 for a finite x and NaN otherwise (only the invalid flag, which no
        // check reads, records it); four lanes let it vectorise.
        double probe[4] = {};
        for (std::int32_t k = 0; k < realGroupSize; k += 4)
            for (std::int32_t j = 0; j < 4; ++j)
                probe[j] += f(double(x[i + k + j]), operand[(i + k + j) * Step]) * 0.0;
        if (probe[0] + probe[1] + probe[2] + probe[3] != 0) break;
        // The result is the receiver's block or apart from it: no element feeds a later one.
#pragma GCC ivdep
        for (std::int32_t k = 0; k < realGroupSize; ++k) result[i + k] = f(double(x[i + k]), operand[(i + k) * Step]);
    }
    return i;
}

template <class X, class F>
void grouped(const X* x, const double* operand, int step, double* result, std::int32_t n, F f, const Element& e) {
    std::int32_t i = 0;
    while (i < n) {
        i += step == 0 ? groupedRun<0>(x + i, operand, result + i, n - i, f)
                       : groupedRun<1>(x + i, operand + i, result + i, n - i, f);
        const std::int32_t exactEnd = std::min(n, i + realGroupSize);
        for (; i < exactEnd; ++i) {
            const double a = double(x[i]), v = operand[i * step];
            result[i] = e.checked(f(a, v), a, v);
        }
    }
}

}  // namespace

void realCombine(RealOp op, const double* x, const double* operand, int step, void* result, std::int32_t n,
                 const Object* source) {
    const Element e{source};
    auto* r = static_cast<double*>(result);
    auto* truth = static_cast<std::int32_t*>(result);
    switch (op) {
    case RealOp::Add: grouped(x, operand, step, r, n, [](double a, double b) { return a + b; }, e); break;
    case RealOp::Subtract: grouped(x, operand, step, r, n, [](double a, double b) { return a - b; }, e); break;
    case RealOp::Multiply: grouped(x, operand, step, r, n, [](double a, double b) { return a * b; }, e); break;
    case RealOp::Divide: each(x, operand, step, r, n, [&](double a, double b) { return e.divide(a, b); }); break;
    case RealOp::Modulo: each(x, operand, step, r, n, [&](double a, double b) { return e.modulo(a, b); }); break;
    case RealOp::Div: each(x, operand, step, r, n, [&](double a, double b) { return e.div(a, b); }); break;
    case RealOp::Power: each(x, operand, step, r, n, [&](double a, double b) { return e.power(a, b); }); break;
    case RealOp::LogicalAnd:
        each(x, operand, step, truth, n, [](double a, double b) { return std::int32_t{a != 0 && b != 0}; });
        break;
    case RealOp::LogicalOr:
        each(x, operand, step, truth, n, [](double a, double b) { return std::int32_t{a != 0 || b != 0}; });
        break;
    case RealOp::LogicalXor:
        each(x, operand, step, truth, n, [](double a, double b) { return std::int32_t{(a != 0) != (b != 0)}; });
        break;
    }
}

void realCombineInt32(RealOp op, const std::int32_t* x, const double* operand, int step, double* result,
                      std::int32_t n, const Object* source) {
    const Element e{source};
    switch (op) {
    case RealOp::Add: grouped(x, operand, step, result, n, [](double a, double b) { return a + b; }, e); break;
    case RealOp::Subtract: grouped(x, operand, step, result, n, [](double a, double b) { return a - b; }, e); break;
    default: grouped(x, operand, step, result, n, [](double a, double b) { return a * b; }, e); break;
    }
}

void realToDb(double* x, std::int32_t n, const double* ref, int refStep, const double* prefix, int prefixStep,
              const Object* source) {
    const Element e{source};
    for (std::int32_t i = 0; i < n; ++i) {
        const double r = ref[i * refStep];
        e.nonZero(r);
        const double ratio = e.checked(x[i] / r, x[i], r);
        if (!(ratio > 0)) source->errorNumber(404);
        x[i] = prefix[i * prefixStep] * std::log10(ratio);
    }
}

void realFromDb(double* x, std::int32_t n, const double* ref, int refStep, const double* prefix, int prefixStep,
                const Object* source) {
    const Element e{source};
    for (std::int32_t i = 0; i < n; ++i) {
        const double p = prefix[i * prefixStep];
        e.nonZero(p);
        const double exponent = e.checked(x[i] / p, x[i], p);
        const double r = ref[i * refStep];
        const double scale = Element::pow(10, exponent);
        x[i] = e.checked(r * scale, r, scale);
    }
}

double realSum(const double* x, std::int32_t n, const Object* source) {
    const Element e{source};
    double total = 0;
    for (std::int32_t i = 0; i < n; ++i) total = e.checked(total + x[i], total, x[i]);
    return total;
}

double realProduct(const double* x, std::int32_t n, const Object* source) {
    const Element e{source};
    double total = 1;
    for (std::int32_t i = 0; i < n; ++i) total = e.checked(total * x[i], total, x[i]);
    return total;
}

}  // namespace qel
