#include "values/realarith.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "runtime/errors.h"
#include "runtime/object.h"
#include "values/cpuavx2.h"
#include "values/scalararith.h"

namespace qel {

namespace {

// The flags of a reported fault must not raise it a second time at the next check.
void clearFaultFlags() { std::feclearexcept(FE_OVERFLOW | FE_DIVBYZERO); }

struct RealElementOps {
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
void eachOfReals(const double* x, const double* operand, int step, R* result, std::int32_t n, F f) {
    for (std::int32_t i = 0; i < n; ++i) result[i] = f(x[i], operand[i * step]);
}

template <RealOp Op>
double applied(double a, double b) {
    if constexpr (Op == RealOp::Add) return a + b;
    if constexpr (Op == RealOp::Subtract) return a - b;
    return a * b;
}

// Four doubles: one register with AVX2, two without.
using Lanes = double __attribute__((vector_size(32)));
using Int32Lanes = std::int32_t __attribute__((vector_size(16)));
constexpr std::int32_t lanes = 4;
constexpr std::int32_t vectorsPerGroup = realGroupSize / lanes;
static_assert(vectorsPerGroup == 8, "the probe below sums eight vectors");

// Filled through a reference: a vector this wide passed by value has no fixed ABI
// outside AVX code.
template <class X>
[[gnu::always_inline]] inline void loadLanes(Lanes& to, const X* x) {
    if constexpr (std::is_same_v<X, double>) {
        std::memcpy(&to, x, sizeof to);
    } else {
        Int32Lanes w;
        std::memcpy(&w, x, sizeof w);
        to = __builtin_convertvector(w, Lanes);
    }
}

// Add, subtract and multiply on whole groups: a group's results are computed in
// registers, tested against the finite range at once and only then stored; a flagged
// group is redone element by element, so the failing element raises as it would alone,
// with the elements before it written and none after it. Each group is read whole
// before it is written, so the result may be the receiver's block. X is double or
// std::int32_t, whose elements are widened exactly.
template <RealOp Op, int Step, class X>
[[gnu::always_inline]] inline std::int32_t groupedRealRun(const X* x, const double* operand, double* result,
                                                       std::int32_t n) {
    Lanes same = {};  // the one operand of step 0, in every lane
    if constexpr (Step == 0) same += operand[0];
    std::int32_t i = 0;
    for (; i + realGroupSize <= n; i += realGroupSize) {
        Lanes r[vectorsPerGroup];  // kept in registers
#pragma GCC unroll 8
        for (std::int32_t k = 0; k < vectorsPerGroup; ++k) {
            Lanes a;
            loadLanes(a, x + i + lanes * k);
            Lanes v = same;
            if constexpr (Step == 1) loadLanes(v, operand + i + lanes * k);
            if constexpr (Op == RealOp::Add) r[k] = a + v;
            if constexpr (Op == RealOp::Subtract) r[k] = a - v;
            if constexpr (Op == RealOp::Multiply) r[k] = a * v;
        }
        // r * 0 is 0 for a finite r and NaN otherwise (only the invalid flag, which no
        // check reads, records it); summed as a tree so that groups overlap.
        const Lanes probe = ((r[0] * 0.0 + r[1] * 0.0) + (r[2] * 0.0 + r[3] * 0.0)) +
                            ((r[4] * 0.0 + r[5] * 0.0) + (r[6] * 0.0 + r[7] * 0.0));
        if ((probe[0] + probe[1]) + (probe[2] + probe[3]) != 0) break;
#pragma GCC unroll 8
        for (std::int32_t k = 0; k < vectorsPerGroup; ++k)
            std::memcpy(result + i + lanes * k, &r[k], sizeof r[k]);
    }
    return i;
}

template <RealOp Op, int Step, class X>
std::int32_t groupedRealRunBaseline(const X* x, const double* operand, double* result, std::int32_t n) {
    return groupedRealRun<Op, Step>(x, operand, result, n);
}

template <RealOp Op, int Step, class X>
[[gnu::target("avx2")]] std::int32_t groupedRealRunAvx2(const X* x, const double* operand, double* result,
                                                    std::int32_t n) {
    return groupedRealRun<Op, Step>(x, operand, result, n);
}

template <RealOp Op, int Step, class X>
std::int32_t groupedRealRunHere(const X* x, const double* operand, double* result, std::int32_t n) {
    return cpuHasAvx2() ? groupedRealRunAvx2<Op, Step>(x, operand, result, n)
                        : groupedRealRunBaseline<Op, Step>(x, operand, result, n);
}

template <RealOp Op, class X>
void groupedReals(const X* x, const double* operand, int step, double* result, std::int32_t n, const RealElementOps& e) {
    std::int32_t i = 0;
    auto exactUpTo = [&](std::int32_t end) {
        for (; i < end; ++i) {
            const double a = double(x[i]), v = operand[i * step];
            result[i] = e.checked(applied<Op>(a, v), a, v);
        }
    };
    // The first elements alone up to a whole vector of the result: blocks start 16
    // bytes into a line, and a wide vector that straddles two lines costs one more read.
    const auto misplaced = reinterpret_cast<std::uintptr_t>(result) / sizeof(double) % lanes;
    exactUpTo(std::min<std::int32_t>(n, static_cast<std::int32_t>((lanes - misplaced) % lanes)));
    while (i < n) {
        i += step == 0 ? groupedRealRunHere<Op, 0>(x + i, operand, result + i, n - i)
                       : groupedRealRunHere<Op, 1>(x + i, operand + i, result + i, n - i);
        exactUpTo(std::min(n, i + realGroupSize));
    }
}

}  // namespace

void realCombine(RealOp op, const double* x, const double* operand, int step, void* result, std::int32_t n,
                 const Object* source) {
    const RealElementOps e{source};
    auto* r = static_cast<double*>(result);
    auto* truth = static_cast<std::int32_t*>(result);
    switch (op) {
    case RealOp::Add: groupedReals<RealOp::Add>(x, operand, step, r, n, e); break;
    case RealOp::Subtract: groupedReals<RealOp::Subtract>(x, operand, step, r, n, e); break;
    case RealOp::Multiply: groupedReals<RealOp::Multiply>(x, operand, step, r, n, e); break;
    case RealOp::Divide: eachOfReals(x, operand, step, r, n, [&](double a, double b) { return e.divide(a, b); }); break;
    case RealOp::Modulo: eachOfReals(x, operand, step, r, n, [&](double a, double b) { return e.modulo(a, b); }); break;
    case RealOp::Div: eachOfReals(x, operand, step, r, n, [&](double a, double b) { return e.div(a, b); }); break;
    case RealOp::Power: eachOfReals(x, operand, step, r, n, [&](double a, double b) { return e.power(a, b); }); break;
    case RealOp::LogicalAnd:
        eachOfReals(x, operand, step, truth, n, [](double a, double b) { return std::int32_t{a != 0 && b != 0}; });
        break;
    case RealOp::LogicalOr:
        eachOfReals(x, operand, step, truth, n, [](double a, double b) { return std::int32_t{a != 0 || b != 0}; });
        break;
    case RealOp::LogicalXor:
        eachOfReals(x, operand, step, truth, n, [](double a, double b) { return std::int32_t{(a != 0) != (b != 0)}; });
        break;
    }
}

void realCombineInt32(RealOp op, const std::int32_t* x, const double* operand, int step, double* result,
                      std::int32_t n, const Object* source) {
    const RealElementOps e{source};
    switch (op) {
    case RealOp::Add: groupedReals<RealOp::Add>(x, operand, step, result, n, e); break;
    case RealOp::Subtract: groupedReals<RealOp::Subtract>(x, operand, step, result, n, e); break;
    default: groupedReals<RealOp::Multiply>(x, operand, step, result, n, e); break;
    }
}

void realToDb(double* x, std::int32_t n, const double* ref, int refStep, const double* prefix, int prefixStep,
              const Object* source) {
    const RealElementOps e{source};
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
    const RealElementOps e{source};
    for (std::int32_t i = 0; i < n; ++i) {
        const double p = prefix[i * prefixStep];
        e.nonZero(p);
        const double exponent = e.checked(x[i] / p, x[i], p);
        const double r = ref[i * refStep];
        const double scale = RealElementOps::pow(10, exponent);
        x[i] = e.checked(r * scale, r, scale);
    }
}

double realSum(const double* x, std::int32_t n, const Object* source) {
    const RealElementOps e{source};
    double total = 0;
    for (std::int32_t i = 0; i < n; ++i) total = e.checked(total + x[i], total, x[i]);
    return total;
}

double realProduct(const double* x, std::int32_t n, const Object* source) {
    const RealElementOps e{source};
    double total = 1;
    for (std::int32_t i = 0; i < n; ++i) total = e.checked(total * x[i], total, x[i]);
    return total;
}

}  // namespace qel
