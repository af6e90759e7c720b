#include "values/intarith.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "runtime/errors.h"
#include "runtime/object.h"
#include "values/cpuavx2.h"

namespace qel {

namespace {

template <class T>
struct Element {
    static constexpr std::int64_t low = std::numeric_limits<T>::min();
    static constexpr std::int64_t high = std::numeric_limits<T>::max();
    static constexpr int bits = std::numeric_limits<T>::digits + 1;

    const Object* source;

    T checked(std::int64_t wide, const char* symbol) const {
        if (wide < low || wide > high) source->errorNumberWithStr(514, symbol);
        return static_cast<T>(wide);
    }
    void nonZero(T v) const {
        if (v == 0) source->errorNumber(511);
    }

    T add(T x, T v) const { return checked(std::int64_t{x} + v, "+"); }
    T subtract(T x, T v) const { return checked(std::int64_t{x} - v, "-"); }
    T multiply(T x, T v) const { return checked(std::int64_t{x} * v, "*"); }
    // The one quotient that does not fit, the most negative element over -1, is an overflow.
    T divide(T x, T v) const {
        nonZero(v);
        return checked(std::int64_t{x} / v, "/");
    }
    T modulo(T x, T v) const {
        nonZero(v);
        return static_cast<T>(std::int64_t{x} % v);
    }
    T power(T x, T e) const {
        if (x == 0 && e < 0) source->errorNumberWithInt(513, e);
        const double p = std::pow(static_cast<double>(x), static_cast<double>(e));
        if (std::isinf(p)) {
            // Reported here: the flag must not reach a later floating-point check.
            std::feclearexcept(FE_OVERFLOW);
            errMathError(MathErrorKind::Overflow, "pow");
        }
        if constexpr (bits == 32) {
            if (!(p < 2147483647.5 && p >= -2147483648.5)) source->errorNumberWithStr(403, "Int32");
            return static_cast<T>(std::round(p));
        } else {
            if (!(p <= high && p >= low)) source->errorNumberWithStr(514, "^");
            return static_cast<T>(std::trunc(p));
        }
    }
    T leftShift(T x, T v) const {
        shiftCount(v);
        if (v >= bits) return 0;
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(static_cast<U>(x) << v));
    }
    T rightShift(T x, T v) const {
        shiftCount(v);
        return static_cast<T>(x >> (v >= bits ? bits - 1 : v));
    }
    void shiftCount(T v) const {
        if (v < 0) {
            source->addErrorInfo("Shift value must be positive");
            source->errorNumber(404);
        }
    }
};

template <class T, class R, class F>
void each(const T* x, const T* operand, int step, R* result, std::int32_t n, F f) {
    for (std::int32_t i = 0; i < n; ++i) result[i] = f(x[i], operand[i * step]);
}

template <class T>
using Unsigned = std::make_unsigned_t<T>;

// x + v or x - v as the wrapped bits, and those bits with the sign bit set when the
// true result left the range: a sum overflows when both inputs differ in sign from it,
// a difference when the inputs differ in sign and the result differs from x.
template <class T>
struct WrappedAdd {
    static T value(T x, T v) { return static_cast<T>(static_cast<Unsigned<T>>(x) + static_cast<Unsigned<T>>(v)); }
    static T flag(T x, T v, T r) { return static_cast<T>((x ^ r) & (v ^ r)); }
};

template <class T>
struct WrappedSubtract {
    static T value(T x, T v) { return static_cast<T>(static_cast<Unsigned<T>>(x) - static_cast<Unsigned<T>>(v)); }
    static T flag(T x, T v, T r) { return static_cast<T>((x ^ v) & (x ^ r)); }
};

// x * v as the wrapped bits, and those bits with the sign bit set when the true
// product left the range: the exact product, shifted so the range starts at 0, has
// bits above the element width only then, and those turn the top of the flag on.
template <class T>
struct WrappedMultiply {
    // Int16 products are exact in 32 bits.
    using Wide = std::conditional_t<sizeof(T) < 4, std::int32_t, std::int64_t>;
    using UnsignedWide = std::make_unsigned_t<Wide>;
    static constexpr int bits = std::numeric_limits<T>::digits + 1;
    static constexpr int wideBits = std::numeric_limits<UnsignedWide>::digits;

    // Unsigned, and not narrower than int, so that the product wraps.
    using Product = std::conditional_t<sizeof(T) < 4, std::uint32_t, Unsigned<T>>;

    static T value(T x, T v) { return static_cast<T>(static_cast<Product>(x) * static_cast<Product>(v)); }
    static T flag(T x, T v, T) {
        const Wide exact = Wide{x} * v;
        const UnsignedWide above = static_cast<UnsignedWide>(exact - std::numeric_limits<T>::min()) >> bits;
        return static_cast<T>((UnsignedWide{0} - above) >> (wideBits - bits));
    }
};

// Add, subtract and multiply on whole groups: a group's results are first tested at
// once, in wrapping arithmetic, then computed again and stored, both loops plain enough
// for the compiler to vectorise; a flagged group is redone element by element, so the
// failing element raises as it would alone, with the elements before it written and
// none after it.
template <class W, int Step, class T>
[[gnu::always_inline]] inline std::int32_t groupedRun(const T* x, const T* operand, T* result, std::int32_t n) {
    std::int32_t i = 0;
    for (; i + intGroupSize <= n; i += intGroupSize) {
        T flags = 0;
        for (std::int32_t k = 0; k < intGroupSize; ++k) {
            const T a = x[i + k], b = operand[(i + k) * Step];
            flags = static_cast<T>(flags | W::flag(a, b, W::value(a, b)));
        }
        if (flags < 0) break;
        // The result is the receiver's block or apart from it: no element feeds a later one.
#pragma GCC ivdep
        for (std::int32_t k = 0; k < intGroupSize; ++k) result[i + k] = W::value(x[i + k], operand[(i + k) * Step]);
    }
    return i;
}

template <class W, int Step, class T>
std::int32_t groupedRunBaseline(const T* x, const T* operand, T* result, std::int32_t n) {
    return groupedRun<W, Step>(x, operand, result, n);
}

template <class W, int Step, class T>
[[gnu::target("avx2")]] std::int32_t groupedRunAvx2(const T* x, const T* operand, T* result, std::int32_t n) {
    return groupedRun<W, Step>(x, operand, result, n);
}

template <class W, int Step, class T>
std::int32_t groupedRunHere(const T* x, const T* operand, T* result, std::int32_t n) {
    return cpuHasAvx2() ? groupedRunAvx2<W, Step>(x, operand, result, n)
                        : groupedRunBaseline<W, Step>(x, operand, result, n);
}

template <class W, class T, class Exact>
void grouped(const T* x, const T* operand, int step, T* result, std::int32_t n, Exact exact) {
    std::int32_t i = 0;
    while (i < n) {
        i += step == 0 ? groupedRunHere<W, 0>(x + i, operand, result + i, n - i)
                       : groupedRunHere<W, 1>(x + i, operand + i, result + i, n - i);
        const std::int32_t exactEnd = std::min(n, i + intGroupSize);
        for (; i < exactEnd; ++i) result[i] = exact(x[i], operand[i * step]);
    }
}

}  // namespace

template <class T>
void intCombine(IntOp op, const T* x, const T* operand, int step, void* result, std::int32_t n,
                const Object* source) {
    const Element<T> e{source};
    T* r = static_cast<T*>(result);
    auto* truth = static_cast<std::int32_t*>(result);
    switch (op) {
    case IntOp::Add: grouped<WrappedAdd<T>>(x, operand, step, r, n, [&](T a, T b) { return e.add(a, b); }); break;
    case IntOp::Subtract:
        grouped<WrappedSubtract<T>>(x, operand, step, r, n, [&](T a, T b) { return e.subtract(a, b); });
        break;
    case IntOp::Multiply:
        grouped<WrappedMultiply<T>>(x, operand, step, r, n, [&](T a, T b) { return e.multiply(a, b); });
        break;
    case IntOp::Divide: each(x, operand, step, r, n, [&](T a, T b) { return e.divide(a, b); }); break;
    case IntOp::Modulo: each(x, operand, step, r, n, [&](T a, T b) { return e.modulo(a, b); }); break;
    case IntOp::Power: each(x, operand, step, r, n, [&](T a, T b) { return e.power(a, b); }); break;
    case IntOp::LogicalAnd:
        each(x, operand, step, truth, n, [](T a, T b) { return std::int32_t{a != 0 && b != 0}; });
        break;
    case IntOp::LogicalOr:
        each(x, operand, step, truth, n, [](T a, T b) { return std::int32_t{a != 0 || b != 0}; });
        break;
    case IntOp::LogicalXor:
        each(x, operand, step, truth, n, [](T a, T b) { return std::int32_t{(a != 0) != (b != 0)}; });
        break;
    case IntOp::BitAnd: each(x, operand, step, r, n, [](T a, T b) { return static_cast<T>(a & b); }); break;
    case IntOp::BitInOr: each(x, operand, step, r, n, [](T a, T b) { return static_cast<T>(a | b); }); break;
    case IntOp::BitExOr: each(x, operand, step, r, n, [](T a, T b) { return static_cast<T>(a ^ b); }); break;
    case IntOp::LeftShift: each(x, operand, step, r, n, [&](T a, T b) { return e.leftShift(a, b); }); break;
    case IntOp::RightShift: each(x, operand, step, r, n, [&](T a, T b) { return e.rightShift(a, b); }); break;
    }
}

template void intCombine<std::int16_t>(IntOp, const std::int16_t*, const std::int16_t*, int, void*, std::int32_t,
                                       const Object*);
template void intCombine<std::int32_t>(IntOp, const std::int32_t*, const std::int32_t*, int, void*, std::int32_t,
                                       const Object*);

}  // namespace qel
