/*
 * Carries out operators, tests, fills, sums, products and the inverse real transform on containers
 * whose elements are pairs of doubles, with the polar flag choosing how a pair is read. An
 * operator with two operands passes from cpxExecute to cpxGeneralForm, which sends a scalar
 * operand on to cpxScalarForm and settles a nil one itself; what remains reaches combine, the loop
 * over the elements. By then the result must have passed requireFamily and been reshaped to the
 * receiver, since combine writes through raw pointers and checks neither. Arithmetic results share
 * the receiver's form, logical ones are integers 0 or 1.
 */
#include "values/cpxops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/cpxarith.h"
#include "values/cpxcontainers.h"
#include "values/cpxparts.h"
#include "values/equaltolerance.h"
#include "values/exprop.h"
#include "values/fftroutines.h"
#include "values/real.h"

namespace qel {

namespace {

using std::numbers::pi;

double* partsOf(Container* value) { return static_cast<double*>(value->writableBits()); }
const double* partsOf(const Container* value) { return static_cast<const double*>(value->rawBits()); }
std::int32_t* longsOf(Container* value) { return static_cast<std::int32_t*>(value->writableBits()); }

std::int16_t typeOf(bool polar) { return polar ? EVAL_PCOMPLEX : EVAL_COMPLEX; }
ClassRecord* classOf(bool polar) { return Container::classForType(typeOf(polar)); }

bool isLogicalOp(CpxOp op) { return op == CpxOp::LogicalAnd || op == CpxOp::LogicalOr || op == CpxOp::LogicalXor; }

// NaN compares unequal to 0 and would pass as true without the second test; -0 is false as well.
bool partTrue(double x) { return x != 0 && !std::isnan(x); }

// An element's truth and zero tests look at both stored fields, a polar phase included.
bool truth(const double* z) { return partTrue(z[0]) || partTrue(z[1]); }

bool isZeroElement(const double* z) { return z[0] == 0 && z[1] == 0; }

// A scalar operand counts as zero by its magnitude alone.
bool isZeroOperand(bool polar, const double* w) { return polar ? w[0] == 0 : isZeroElement(w); }

void requireFamily(const Container* self, bool polar, bool logical, const Container* result) {
    if (logical) {
        if (!result || !result->isLongInt()) raiseNamed(self, NamedError::targetNotInteger);
    } else if (!result || (polar ? !result->isPComplex() : !result->isComplex())) {
        raiseNamed(self, polar ? NamedError::targetNotPComplex : NamedError::targetNotComplex);
    }
}

// The operand must not be null: cpxGeneralForm deals with nil before it calls this. An operand
// that cannot take the receiver's form raises 464.
Container* converted(Container* self, bool polar, Container* operand) {
    Container* c = operand->as(classOf(polar));
    if (!c) self->errorNumberWithStrWithStr(464, "operand", self->typeStr());
    return c;
}

// One arithmetic element; out may alias z or w.
void arithmetic(const Container* self, bool polar, CpxOp op, const double* z, const double* w, double* out) {
    if (polar) {
        // Both operands are copied before out is written, which is what lets cpxProduct pass its
        // running total as z and out at once.
        const PolarPair a{z[0], z[1]}, b{w[0], w[1]};
        PolarPair r{};
        switch (op) {
        case CpxOp::Add: r = pcxAdd(a, b); break;
        case CpxOp::Subtract: r = pcxSubtract(a, b); break;
        case CpxOp::Multiply: r = pcxMultiply(a, b); break;
        case CpxOp::Divide: r = pcxDivide(a, b); break;
        default: r = pcxPower(a, b); break;
        }
        // Sum, difference and power are stored just as their functions return them; only these two
        // are normalised here.
        if (op == CpxOp::Multiply || op == CpxOp::Divide) pcxNormalize(r.mag, r.phase);
        out[0] = r.mag;
        out[1] = r.phase;
        return;
    }
    const Cpx a{z[0], z[1]}, b{w[0], w[1]};
    Cpx r;
    switch (op) {
    case CpxOp::Add: r = cpxAdd(a, b); break;
    case CpxOp::Subtract: r = cpxSubtract(a, b); break;
    case CpxOp::Multiply: r = cpxMultiply(a, b); break;
    case CpxOp::Divide: r = cpxDivide(a, b); break;
    default: r = cpxPower(a, b); break;
    }
    // Traps are off: a finite pair whose product or quotient overflows is the fault
    // that ends the loop.
    const auto finite = [](Cpx c) { return std::isfinite(c.real()) && std::isfinite(c.imag()); };
    // Infinite or NaN operands carry through without an error: (1e200, 0) times itself raises 403,
    // while (inf, 0) times (1, 0) does not.
    if ((op == CpxOp::Multiply || op == CpxOp::Divide) && finite(a) && finite(b) && !finite(r))
        self->errorNumber(op == CpxOp::Multiply ? 403 : 511);
    out[0] = r.real();
    out[1] = r.imag();
}

bool logical(CpxOp op, const double* z, const double* w) {
    const bool a = truth(z), b = truth(w);
    switch (op) {
    case CpxOp::LogicalAnd: return a && b;
    case CpxOp::LogicalOr: return a || b;
    default: return a != b;
    }
}

// The rectangular sum, difference and product inline: the hot loops of the operators.
template <CpxOp op>
void rectangularLoop(const Container* self, const double* x, const double* w, int step, double* out, std::int32_t n) {
    // With step 0 every element meets the same pair w[0], w[1]; with step 1 element i meets pair
    // i. All four inputs are read before out is written, so out may be x, or w when step is 1.
    // With step 0 the pair is read again on each turn and must lie outside out.
    for (std::int32_t i = 0; i < n; ++i) {
        const double zr = x[2 * i], zi = x[2 * i + 1];
        const double wr = w[2 * i * step], wi = w[2 * i * step + 1];
        double rr, ri;
        if constexpr (op == CpxOp::Add) {
            rr = zr + wr, ri = zi + wi;
        } else if constexpr (op == CpxOp::Subtract) {
            rr = zr - wr, ri = zi - wi;
        } else {
            rr = zr * wr - zi * wi, ri = wr * zi + zr * wi;
            // Traps are off: a finite pair whose product overflows is the fault that ends
            // the loop.
            const auto finite = [](double a, double b) { return std::isfinite(a) && std::isfinite(b); };
            if (!finite(rr, ri) && finite(zr, zi) && finite(wr, wi)) self->errorNumber(403);
        }
        out[2 * i] = rr;
        out[2 * i + 1] = ri;
    }
}

// result[i] = x[i] op w[i * step].
void combine(Container* self, bool polar, CpxOp op, const double* w, int step, Container* result) {
    const std::int32_t n = self->curNumElements();
    const double* x = partsOf(self);
    if (isLogicalOp(op)) {
        std::int32_t* out = longsOf(result);
        for (std::int32_t i = 0; i < n; ++i) out[i] = logical(op, x + 2 * i, w + 2 * i * step) ? 1 : 0;
        return;
    }
    double* out = partsOf(result);
    if (!polar) {
        switch (op) {
        case CpxOp::Add: return rectangularLoop<CpxOp::Add>(self, x, w, step, out, n);
        case CpxOp::Subtract: return rectangularLoop<CpxOp::Subtract>(self, x, w, step, out, n);
        case CpxOp::Multiply: return rectangularLoop<CpxOp::Multiply>(self, x, w, step, out, n);
        default: break;
        }
    }
    // Polar arithmetic and rectangular division and power come here, one element at a time.
    for (std::int32_t i = 0; i < n; ++i) {
        double z[2] = {x[2 * i], x[2 * i + 1]};
        double v[2] = {w[2 * i * step], w[2 * i * step + 1]};
        arithmetic(self, polar, op, z, v, out + 2 * i);
    }
}

// The result must already have the receiver's shape; each element takes 16 bytes, two doubles.
void copyInto(Container* self, Container* result) {
    if (result != self)
        std::memcpy(result->writableBits(), self->writableBits(), 16 * static_cast<std::size_t>(self->curNumElements()));
}

void fillOnes(Container* result, std::int32_t n) {
    double* out = partsOf(result);
    for (std::int32_t i = 0; i < n; ++i) {
        // The pair (1, 0) is one in both forms: real part 1, or magnitude 1 at phase 0.
        out[2 * i] = 1;
        out[2 * i + 1] = 0;
    }
}

// A nil operand acts as false for the logical operators: AND gives 0 everywhere, OR and XOR give
// the element's own truth. Add, subtract, multiply and divide hand the elements on unchanged.
void withoutOperand(Container* self, bool polar, CpxOp op, Container* result) {
    const std::int32_t n = self->curNumElements();
    const double* x = partsOf(self);
    switch (op) {
    case CpxOp::Add:
    case CpxOp::Subtract:
    case CpxOp::Multiply:
    case CpxOp::Divide: copyInto(self, result); break;
    case CpxOp::Power:
        if (polar && result != self) fillOnes(result, n);
        break;
    case CpxOp::LogicalAnd: std::fill_n(longsOf(result), n, 0); break;
    default:
        for (std::int32_t i = 0; i < n; ++i) longsOf(result)[i] = truth(x + 2 * i) ? 1 : 0;
        break;
    }
}

}  // namespace

// The receiver is returned, not the result. An empty receiver raises 400 before the result is
// touched, and a null result is passed on for requireFamily to report.
Container* cpxExecute(Container* self, bool polar, ExprOp op, Container* operand, Container* result) {
    if (self->curNumElements() == 0) self->errorNumber(400);
    if (result) result->conformTo(self);
    switch (op) {
    case ExprOp::LNOT: cpxLogicalNot(self, polar, result); break;
    case ExprOp::OR: cpxGeneralForm(self, polar, CpxOp::LogicalOr, operand, result); break;
    case ExprOp::XOR: cpxGeneralForm(self, polar, CpxOp::LogicalXor, operand, result); break;
    case ExprOp::AND: cpxGeneralForm(self, polar, CpxOp::LogicalAnd, operand, result); break;
    case ExprOp::ADD: cpxGeneralForm(self, polar, CpxOp::Add, operand, result); break;
    case ExprOp::SUBTRACT: cpxGeneralForm(self, polar, CpxOp::Subtract, operand, result); break;
    case ExprOp::MULTIPLY: cpxGeneralForm(self, polar, CpxOp::Multiply, operand, result); break;
    case ExprOp::DIVIDE: cpxGeneralForm(self, polar, CpxOp::Divide, operand, result); break;
    case ExprOp::EXPON: cpxGeneralForm(self, polar, CpxOp::Power, operand, result); break;
    default: self->errorNumberWithStr(440, self->typeStr());
    }
    return self;
}

void cpxGeneralForm(Container* self, bool polar, CpxOp op, Container* operand, Container* result) {
    const bool logic = isLogicalOp(op);
    requireFamily(self, polar, logic, result);
    if (operand && operand->isScalar()) {
        const double* w = partsOf(converted(self, polar, operand));
        // The pair is copied out because the operand may be the result itself, which cpxScalarForm
        // reshapes and overwrites while the pair is still needed.
        const double pair[2] = {w[0], w[1]};
        return cpxScalarForm(self, polar, op, pair, result);
    }
    result->conformTo(self);
    if (!operand) return withoutOperand(self, polar, op, result);
    Container* other = converted(self, polar, operand);
    if (!self->conformsToDegree(other, logic ? 2 : 3)) self->errorNumber(416);
    combine(self, polar, op, partsOf(other), 1, result);
}

void cpxScalarForm(Container* self, bool polar, CpxOp op, const double* w, Container* result) {
    if (self->curNumElements() == 0) self->errorNumber(400);
    requireFamily(self, polar, isLogicalOp(op), result);
    result->conformTo(self);
    // Neutral operands leave the elements bit for bit, -0 parts included.
    if ((op == CpxOp::Add || op == CpxOp::Subtract) && isZeroOperand(polar, w)) return copyInto(self, result);
    // Anything to the power zero becomes one, a zero element included. A polar exponent of
    // magnitude 0 counts as zero whatever its phase.
    if (op == CpxOp::Power && (polar ? w[0] == 0 : cpxMagnitude(w[0], w[1]) == 0))
        return fillOnes(result, self->curNumElements());
    combine(self, polar, op, w, 0, result);
}

// The exact opposite of truth: (0, 0) and (NaN, 0) give 1, (0, 2) gives 0.
void cpxLogicalNot(Container* self, bool polar, Container* result) {
    requireFamily(self, polar, true, result);
    result->conformTo(self);
    const double* x = partsOf(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) longsOf(result)[i] = truth(x + 2 * i) ? 0 : 1;
}

int cpxCompare(bool polar, const void* a, const void* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    double x[2], y[2];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    // Past this test equal magnitudes give 1, as for (3, 4) against (5, 0) in either order. A NaN
    // magnitude fails the comparison below and gives -1.
    if (x[0] == y[0] && x[1] == y[1]) return 0;
    const double mx = polar ? x[0] : cpxMagnitude(x[0], x[1]);
    const double my = polar ? y[0] : cpxMagnitude(y[0], y[1]);
    return mx >= my ? 1 : -1;
}

bool cpxAlmostEqual(bool polar, const void* a, const void* b) {
    if (!a) return !b;
    if (!b) return false;
    double x[2], y[2];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    double m = 0;
    // The magnitude has to be saved before x is overwritten with its rectangular parts. Comparing
    // those parts lets phases a full turn apart match.
    if (polar) {
        m = x[0];
        const Cpx p = pcxToRect({x[0], x[1]}), q = pcxToRect({y[0], y[1]});
        x[0] = p.real(), x[1] = p.imag(), y[0] = q.real(), y[1] = q.imag();
    } else {
        m = cpxMagnitude(x[0], x[1]);
    }
    for (int k = 0; k < 2; ++k) {
        // The tolerance is stretched from the part to the whole magnitude: a = (3, 4) has m = 5,
        // so the factors are 5/3 and 5/4, and a small part is not held to a tighter limit than a
        // large one. A zero part cannot be divided by and takes the plain tolerance.
        const double t = x[k] != 0 ? std::fabs(m / x[k] * equalTolerance) : equalTolerance;
        if (!numAlmostEqual(x[k], y[k], t)) return false;
    }
    return true;
}

// Both stored fields count, so the pair (0, 1) is not zero in either form. An empty container
// answers true here and in cpxIsNonZero; one with zero and non-zero elements answers false to
// both.
bool cpxIsZero(const Container* self, bool polar) {
    const double* x = partsOf(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i)
        if (!isZeroElement(x + 2 * i)) return false;
    return true;
}

bool cpxIsNonZero(const Container* self, bool polar) {
    const double* x = partsOf(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i)
        if (isZeroElement(x + 2 * i)) return false;
    return true;
}

Container* cpxRelationOperand(Container* self, bool polar, Container* other) {
    if (!other) return nullptr;
    Container* c = other->as(classOf(polar));
    if (!c) self->errorNumberWithStrWithStr(464, other->typeStr(), self->typeStr());
    return c;
}

void cpxInitWith(Container* self, bool polar, Container* source) {
    // A null source ends in the same error 402 as one that cannot be converted.
    Container* c = source ? source->as(classOf(polar)) : nullptr;
    if (!c) self->errorNumberWithStrWithStr(402, "Init", self->typeStr());
    if (c->isScalar()) {
        const double pair[2] = {partsOf(c)[0], partsOf(c)[1]};
        return cpxFill(self, pair);
    }
    self->conformTo(c);
    if (c != self) std::memcpy(self->writableBits(), c->writableBits(), 16 * static_cast<std::size_t>(self->curNumElements()));
}

void cpxFill(Container* self, const double* pair) {
    double* x = partsOf(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        x[2 * i] = pair[0];
        x[2 * i + 1] = pair[1];
    }
}

Container* cpxSum(Container* self, bool polar) {
    const std::int32_t n = self->curNumElements();
    if (n == 0) self->errorNumber(400);
    const double* x = partsOf(self);
    if (polar) {
        PolarPair total{0, 0};
        for (std::int32_t i = 0; i < n; ++i) total = pcxAdd(total, {x[2 * i], x[2 * i + 1]});
        // The running total is normalised once, after the last addition.
        pcxNormalize(total.mag, total.phase);
        return newCpxScalar(true, total.mag, total.phase);
    }
    Cpx total{0, 0};
    for (std::int32_t i = 0; i < n; ++i) total = cpxAdd(total, {x[2 * i], x[2 * i + 1]});
    return newCpxScalar(false, total.real(), total.imag());
}

Container* cpxProduct(Container* self, bool polar) {
    const std::int32_t n = self->curNumElements();
    if (n == 0) return newCpxScalar(polar, 1, 0);
    // Starting from element 0 instead of from 1 returns a single rectangular element bit for bit.
    // A single polar one is still normalised, so (-2, 0) gives (2, pi).
    double total[2] = {partsOf(self)[0], partsOf(self)[1]};
    for (std::int32_t i = 1; i < n; ++i) {
        const double w[2] = {partsOf(self)[2 * i], partsOf(self)[2 * i + 1]};
        if (polar) {
            const PolarPair r = pcxMultiply({total[0], total[1]}, {w[0], w[1]});
            total[0] = r.mag, total[1] = r.phase;
        } else {
            arithmetic(self, false, CpxOp::Multiply, total, w, total);
        }
    }
    if (polar) pcxNormalize(total[0], total[1]);
    return newCpxScalar(polar, total[0], total[1]);
}

Container* cpxIfftInto(Container* self, bool polar, Container* target) {
    if (!self->isVector() || !target || !target->isVector()) self->errorNumberWithInt(413, 1);
    if (!target->isReal()) raiseNamed(self, NamedError::targetNotReal);
    const std::int32_t n = self->curNumElements();
    // With fewer than two elements the target stays as it was and no error is raised; cpxIfft
    // answers nullptr in that case.
    if (n <= 1) return target;
    const double* last = partsOf(self) + 2 * (n - 1);
    const double p = std::fabs(last[1]);
    // A polar bin is real at phase 0 and at pi of either sign, where its value is negative; pi has
    // no exact double, hence the tolerance. Five bins give 2 * 5 - 2 = 8 values when the last is
    // real, otherwise 9.
    const bool realLast = polar ? p == 0 || numAlmostEqual(p, pi, 1e-7) : last[1] == 0;
    const std::int32_t m = realLast ? 2 * n - 2 : 2 * n - 1;
    target->curNumElements(m);
    double* out = static_cast<double*>(target->writableBits());
    if (polar)
        ifftPolarToReal(m, out, partsOf(self));
    else
        ifftComplexToReal(m, out, partsOf(self));
    return target;
}

Container* cpxIfft(Container* self, bool polar) {
    if (self->curNumElements() < 2) return nullptr;
    Owned<Container> target(Real::new_());
    // cpxIfftInto accepts only vectors, so the new Real is made one-dimensional first. Owned holds
    // it while that call may raise, and release hands it to the caller.
    target->numDims(1);
    cpxIfftInto(self, polar, target.get());
    return target.release();
}

}  // namespace qel
