/*
 * Checks transforms, windows, convolution, smoothing, derivatives, integrals and vector products
 * on real vectors against defining sums, polynomials with known answers and hand-worked numbers.
 * Operations are reached either by function code through applyArgsCount or directly on RealVMath
 * through the vmath cast. Windows, averages, smoothing and running integrals overwrite the
 * receiver and return it, while convolutions, derivatives of order 1 and 2 and definite integrals
 * give a separate result. Values hold the containers for the length of a test, and errClear resets
 * the error state after each expected error.
 */
#include "values/realvmath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/raised.h"
#include "values/functable.h"
#include "values/real.h"
#include "values/tests/intvalues.h"
#include "values/tests/mathtesting.h"

namespace qel {

// Complex and polar vectors of (re, im) or (magnitude, phase) pairs, standing in for
// the value classes of those types.
class PairVector : public Container {
    QEL_CLASS(PairVector, Container)
public:
    // Starts with a single zero element, so that a transform into it also shows that the target is
    // enlarged. The flag and the kind of array are chosen together, since isComplex and isPComplex
    // must agree with the data held.
    static PairVector* of(bool polar) {
        PairVector* v = new_();
        v->polar_ = polar;
        const double zero[2] = {0, 0};
        v->qdp(polar ? qdcCreatePComplex1DArray(1, zero) : qdcCreateComplex1DArray(1, zero));
        return v;
    }
    bool isComplex() const override { return !polar_; }
    bool isPComplex() const override { return polar_; }

private:
    bool polar_ = false;
};
QEL_DEFINE_CLASS(PairVector, nullptr);

namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pointwise;
using Reals = std::vector<double>;

// The cast is unchecked: the container passed in must really be a RealVMath.
RealVMath* vmath(Container* value) { return static_cast<RealVMath*>(value); }

// Samples of f at 0, 1, ... n - 1, or over a mapped range of n steps of h from 0.
Container* sampled(std::int32_t n, const std::function<double(double)>& f, double h = 0) {
    Reals v;
    // Without a step the sample position is the index itself.
    for (std::int32_t i = 0; i < n; ++i) v.push_back(f(h ? i * h : i));
    Container* c = realVector(v);
    // The range ends one step after the last sample: 8 samples with h = 0.5 span 0 to 4, while the
    // last one sits at 3.5. The step is therefore the range divided by the count, not by the count
    // less one.
    if (h) c->atDimPutRange(1, 0, n * h);
    return c;
}

// Tests whose last check provokes an error rely on this TearDown to reset the error state for the
// next test.
class RealVectorMaths : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(RealVectorMaths, FourierTransformIntoComplexAndPolarTargets) {
    const Reals samples = {1, 2, 0, -1, 3, 5, -2, 0.5};
    // The bins by their defining sums.
    Reals rectangular, polar;
    // Eight real samples have 8 / 2 + 1 = 5 independent bins; the others are complex conjugates of
    // these.
    for (int k = 0; k <= 4; ++k) {
        std::complex<double> s;
        for (int j = 0; j < 8; ++j) s += samples[j] * std::polar(1.0, -6.283185307179586 * j * k / 8);
        rectangular.insert(rectangular.end(), {s.real(), s.imag()});
        polar.insert(polar.end(), {std::abs(s), std::arg(s)});
    }
    Value x(realVector(samples));
    Value z(PairVector::of(false)), p(PairVector::of(true));
    // The return value is the source, not the target that was filled.
    EXPECT_EQ(vmath(x.get())->fftInto(z.get()), x.get());
    vmath(x.get())->fftInto(p.get());
    EXPECT_EQ(z->curNumElements(), 5);
    // Five bins of two doubles each, read straight from the element storage.
    std::vector<double> zs(static_cast<const double*>(z->rawBits()), static_cast<const double*>(z->rawBits()) + 10);
    std::vector<double> ps(static_cast<const double*>(p->rawBits()), static_cast<const double*>(p->rawBits()) + 10);
    EXPECT_THAT(zs, Pointwise(DoubleNear(1e-12), rectangular));
    EXPECT_EQ(zs[1], 0);  // DC and Nyquist bins are real
    EXPECT_EQ(zs[9], 0);
    // The polar result is compared at chosen places. The last bin sums to -4.5, where a rounding
    // error in the imaginary part of the defining sum decides between a phase of +pi and -pi, so
    // its phase is no stable reference.
    EXPECT_NEAR(ps[0], polar[0], 1e-12);
    EXPECT_NEAR(ps[2], polar[2], 1e-12);
    EXPECT_NEAR(ps[3], polar[3], 1e-12);
    EXPECT_EQ(reals(x.get()), samples);

    // Two samples yield two bins, yet a target that already has five elements keeps its count.
    // Callers cannot take the number of bins from a reused target.
    Value pair(realVector({1, 2}));
    vmath(pair.get())->fftz(z.get());
    EXPECT_EQ(z->curNumElements(), 5);
    // fftz wants a rectangular complex target, and fftInto takes a complex or polar one but not a
    // real one. A scalar source is refused with a different code.
    EXPECT_EQ(raisedCode([&] { vmath(x.get())->fftz(p.get()); }), 999);
    errClear();
    EXPECT_EQ(raisedCode([&] { vmath(x.get())->fftInto(x.get()); }), 999);
    errClear();
    Value scalar(realScalar(1));
    EXPECT_EQ(raisedCode([&] { vmath(scalar.get())->fftz(z.get()); }), 413);
}

// Windowing a vector of ones leaves the weights themselves. They are taken at half-sample offsets,
// so the ends are not zero: the first Hanning weight for n = 4 is 0.5 - 0.5 * cos(2 * pi * 0.5 /
// 4) = 0.1464. For n = 2 that formula would give 0.5 twice, but so short a vector is left
// unchanged.
TEST_F(RealVectorMaths, Windows) {
    struct Case {
        FuncCode code;
        Reals weights;  // applied to a vector of ones
    } cases[] = {
        {FuncCode::HANNING, {0.1464466094067262, 0.8535533905932737, 0.8535533905932737, 0.1464466094067262}},
        {FuncCode::HANNING, {0.0954915028125263, 0.6545084971874737, 1, 0.6545084971874737, 0.0954915028125263}},
        {FuncCode::HAMMING, {0.2147308806541881, 0.8652691193458119, 0.8652691193458119, 0.2147308806541881}},
        {FuncCode::BLACKMAN, {0.0664466094067262, 0.7735533905932737, 0.7735533905932737, 0.0664466094067262}},
        {FuncCode::BARTLET, {0.25, 0.75, 0.75, 0.25}},
        {FuncCode::BARTLET, {0.5 / 3, 1.5 / 3, 2.5 / 3, 1.5 / 3, 0.5 / 3}},
        {FuncCode::RECT, {1, 1, 1}},
        {FuncCode::HANNING, {1, 1}},
        {FuncCode::BLACKMAN, {1}},
    };
    for (const Case& c : cases) {
        // The number of expected weights also sets the length of the input.
        Value v(realVector(Reals(c.weights.size(), 1.0)));
        EXPECT_EQ(v->applyArgsCount(c.code, nullptr, 0), v.get());
        EXPECT_THAT(reals(v.get()), Pointwise(DoubleNear(1e-12), c.weights)) << funcNameForCode(c.code);
    }
    Value scalar(realScalar(2));
    EXPECT_EQ(raisedCode([&] { scalar->applyArgsCount(FuncCode::HAMMING, nullptr, 0); }), 413);
}

// The linear convolution by its defining sums.
Reals directConvolution(const Reals& x, const Reals& b) {
    // Full length: 3 samples and a filter of 2 give 4 outputs. At least one operand must be
    // non-empty, as the unsigned size would wrap for two empty ones.
    Reals r(x.size() + b.size() - 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t k = 0; k < b.size(); ++k) r[i + k] += x[i] * b[k];
    return r;
}

// The sizes run from a single product to 300 by 31, with equal lengths and odd sizes among them.
// The filter is never the longer operand, since that is an error.
TEST_F(RealVectorMaths, ConvolutionAndCorrelationAgainstDirectSums) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {5, 3}, {8, 8}, {13, 4}, {64, 7}, {97, 97}, {300, 31}};
    for (const auto& [n1, n2] : sizes) {
        Reals x(n1), b(n2);
        // Neither sequence is symmetric in general, so a filter applied in the wrong direction
        // shows up in the results.
        for (int i = 0; i < n1; ++i) x[i] = std::sin(0.7 * i) + 0.1 * i;
        for (int i = 0; i < n2; ++i) b[i] = std::cos(1.3 * i * i) - 0.2;
        const Reals convolved = directConvolution(x, b);
        // Correlation is convolution with the filter reversed, so its first output is x[0] times
        // the last filter element.
        const Reals correlated = directConvolution(x, Reals(b.rbegin(), b.rend()));
        for (const FuncCode code : {FuncCode::CONVOLVE, FuncCode::XCORRELATE}) {
            Value xv(realVector(x)), bv(realVector(b));
            Container* args[] = {bv.get()};
            Value r(xv->applyArgsCount(code, args, 1));
            EXPECT_EQ(r->class_(), Real::classRecord());
            const Reals& expected = code == FuncCode::CONVOLVE ? convolved : correlated;
            EXPECT_THAT(reals(r.get()), Pointwise(DoubleNear(1e-9), expected))
                << funcNameForCode(code) << " " << n1 << " " << n2;
            // Both operands must come out bit for bit equal, even if the work is done in scratch
            // copies.
            EXPECT_EQ(reals(bv.get()), b);
            EXPECT_EQ(reals(xv.get()), x);
        }
    }
}

// With a filter of two, the NaN at index 1 takes part in outputs 1 and 2 and no others.
// Transforming the whole vector would spread it over every output, so this case limits how
// convolution may be computed.
TEST_F(RealVectorMaths, ANonFiniteSampleReachesOnlyTheOutputsItIsPartOf) {
    Value x(realVector({1, NAN, 0, 0, 0, 2})), b(realVector({1, 1}));
    Container* args[] = {b.get()};
    Value r(x->applyArgsCount(FuncCode::CONVOLVE, args, 1));
    const Reals got = reals(r.get());
    // Stops the test before the indexing below could run past a shorter result.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0], 1);
    EXPECT_TRUE(std::isnan(got[1]) && std::isnan(got[2]));
    EXPECT_THAT(Reals(got.begin() + 3, got.end()), ElementsAre(0, 0, 2, 2));
}

// Three samples over 10 to 16 have a step of 2. The result has four, so the upper limit grows to
// 10 + 4 * 2 = 18 while the lower one stays.
TEST_F(RealVectorMaths, ConvolutionTakesIntegerFiltersAndStretchesTheMapping) {
    Value x(realVector({1, 2, 3})), b(longVector({1, 1}));
    x->atDimPutRange(1, 10, 16);
    Container* args[] = {b.get()};
    Value r(x->applyArgsCount(FuncCode::CONVOLVE, args, 1));
    EXPECT_THAT(reals(r.get()), Pointwise(DoubleNear(1e-12), Reals{1, 3, 5, 3}));
    EXPECT_EQ(r->lowerLimitAtDim(1), 10);
    EXPECT_EQ(r->upperLimitAtDim(1), 18);
}

// The filter may be as long as the signal but not longer. Scalars on either side and an empty
// filter are refused too, each with its own code or message.
TEST_F(RealVectorMaths, ConvolutionErrors) {
    struct Case {
        Container *x, *filter;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {realVector({1, 2}), realVector({1, 2, 3}), 500, "Filter size must be <= signal size"},
        {realScalar(1), realVector({1}), 413, "1 dimensional"},
        {realVector({1, 2}), realScalar(1), 413, "1 dimensional"},
        {realVector({1, 2}), realVector({}), 400, ""},
    };
    for (const Case& c : cases) {
        // The table holds bare containers; each pair passes to Values when its turn comes.
        Value x(c.x), filter(c.filter);
        Container* args[] = {filter.get()};
        const Raised r = raised([&] { x->applyArgsCount(FuncCode::XCORRELATE, args, 1); });
        EXPECT_EQ(r.code, c.code);
        EXPECT_THAT(reported(r), HasSubstr(c.message));
        errClear();
    }
}

// The moving average looks back over the samples so far, up to the given count, so a count above
// the length is fine. Mean smoothing is centred and shrinks its window at the ends: with 5 points
// output 0 averages two samples, output 1 three, and output 2 all five. An even count acts as the
// next odd one, so 2 gives the same as 3.
TEST_F(RealVectorMaths, MovingAverageAndMeanSmoothing) {
    struct Case {
        FuncCode code;
        Reals x;
        std::int32_t points;
        Reals expected;
    } cases[] = {
        {FuncCode::MOVINGAVG, {1, 2, 3, 4}, 3, {1, 1.5, 2, 3}},
        {FuncCode::MOVINGAVG, {1, 2, 3, 4}, 9, {1, 1.5, 2, 2.5}},
        {FuncCode::MOVINGAVG, {1, 2, 3}, 0, {1, 2, 3}},
        {FuncCode::MEANSMOOTH, {1, 2, 4, 8, 16}, 3, {1.5, 7.0 / 3, 14.0 / 3, 28.0 / 3, 12}},
        {FuncCode::MEANSMOOTH, {1, 2, 4, 8, 16}, 2, {1.5, 7.0 / 3, 14.0 / 3, 28.0 / 3, 12}},
        {FuncCode::MEANSMOOTH, {1, 2, 4, 8, 16, 32}, 5, {1.5, 7.0 / 3, 31.0 / 5, 62.0 / 5, 56.0 / 3, 24}},
        {FuncCode::MEANSMOOTH, {3, 1}, 1, {3, 1}},
        // A NaN spoils only the windows that hold it.
        {FuncCode::MOVINGAVG, {1, NAN, 3, 5, 7}, 2, {1, NAN, NAN, 4, 6}},
        {FuncCode::MEANSMOOTH, {1, 2, 3, INFINITY, 5, 6, 7, 8}, 3, {1.5, 2, INFINITY, INFINITY, INFINITY, 6, 7, 7.5}},
    };
    for (const Case& c : cases) {
        Value v(realVector(c.x)), points(longScalar(c.points));
        Container* args[] = {points.get()};
        EXPECT_EQ(v->applyArgsCount(c.code, args, 1), v.get());
        const Reals got = reals(v.get());
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // NaN is not equal to itself, so non-finite results are compared by class. This tells
            // NaN from infinity, which matters because a running sum that subtracts an infinity
            // leaving the window would end up as NaN.
            if (!std::isfinite(c.expected[i]))
                EXPECT_EQ(std::fpclassify(got[i]), std::fpclassify(c.expected[i])) << funcNameForCode(c.code) << " " << i;
            else
                EXPECT_NEAR(got[i], c.expected[i], 1e-12) << funcNameForCode(c.code) << " " << i;
        }
    }

    // Four points act as five, which is more than the four samples, so smoothing refuses them
    // although the count itself equals the length.
    Value four(realVector({1, 2, 3, 4})), p4(longScalar(4)), negative(longScalar(-1)), text(realVector({1, 2}));
    Container* args[] = {p4.get()};
    const Raised wide = raised([&] { four->applyArgsCount(FuncCode::MEANSMOOTH, args, 1); });
    EXPECT_EQ(wide.code, 500);
    EXPECT_THAT(reported(wide), HasSubstr("Sliding mean size must be <= target size"));
    errClear();
    Container* neg[] = {negative.get()};
    EXPECT_EQ(raisedCode([&] { four->applyArgsCount(FuncCode::MOVINGAVG, neg, 1); }), 401);
    errClear();
    // The matrix has enough elements for the average, so its two dimensions are what makes it
    // fail.
    Value matrix(realMatrix(2, 2, {1, 2, 3, 4}));
    Container* three[] = {p4.get()};
    const Raised flat = raised([&] { matrix->applyArgsCount(FuncCode::MOVINGAVG, three, 1); });
    EXPECT_EQ(flat.code, 502);
    EXPECT_THAT(flat.message, HasSubstr("movingAve requires 1D array"));
}

// Ties two separate methods together: the built-in mean smoothing must equal a general filter
// whose rows hold the same averages, including the special rows for both ends.
TEST_F(RealVectorMaths, MeanSmoothingEqualsItsAveragingFilter) {
    // The p x p filter: row i < c averages the first i + 2 samples, row c all p, row
    // j > c the last p - j + 1.
    const std::int32_t p = 5, c = 2;
    Reals f(p * p);
    for (std::int32_t i = 0; i < p; ++i)
        for (std::int32_t j = 0; j < p; ++j) {
            // With p = 5, row 0 has two weights of 1/2 and row 1 three of 1/3.
            if (i < c && j <= i + 1) f[i * p + j] = 1.0 / (i + 2);
            if (i == c) f[i * p + j] = 1.0 / p;
            // Mirrors the first rows: row 3 has three weights of 1/3 starting at column 2, and row
            // 4 two of 1/2 starting at column 3. Each row sums to 1.
            if (i > c && j >= i - 1) f[i * p + j] = 1.0 / (p - i + 1);
        }
    Value filter(realMatrix(p, p, f));
    Value x(sampled(11, [](double t) { return std::sin(t) * t; }));
    // The copies serve as targets of the right length. Smoothing then writes onto its own
    // receiver, while the filter reads x and writes elsewhere.
    Value smoothed(static_cast<Container*>(x->copy())), filtered(static_cast<Container*>(x->copy()));
    vmath(smoothed.get())->meanSmoothResult(p, smoothed.get());
    vmath(x.get())->applyFilterResult(filter.get(), filtered.get());
    EXPECT_THAT(reals(smoothed.get()), Pointwise(DoubleNear(1e-12), reals(filtered.get())));

    // The filter must be square and its side odd, as it needs a middle row; the two faults carry
    // different codes.
    Value even(realMatrix(2, 2, {1, 0, 0, 1})), oblong(realMatrix(3, 1, {1, 1, 1}));
    EXPECT_EQ(raisedCode([&] { vmath(x.get())->applyFilterResult(even.get(), x.get()); }), 422);
    errClear();
    EXPECT_EQ(raisedCode([&] { vmath(x.get())->applyFilterResult(oblong.get(), x.get()); }), 420);
}

// A smoother that fits a quadratic to five neighbours must return a quadratic unchanged, and this
// has to hold at the two samples on either end as well.
TEST_F(RealVectorMaths, PolySmoothKeepsQuadratics) {
    const auto quadratic = [](double t) { return 3 * t * t - 2 * t + 1; };
    Value v(sampled(9, quadratic));
    const Reals before = reals(v.get());
    EXPECT_EQ(v->applyArgsCount(FuncCode::POLYSMOOTH, nullptr, 0), v.get());
    EXPECT_THAT(reals(v.get()), Pointwise(DoubleNear(1e-9), before));

    // The fit's weights have the common denominator 35, so an impulse of 35 shows them as whole
    // numbers. Sample 2 is the centre of its window and gets 17, its neighbours 12. The last two
    // samples are taken from the final window of five, off its centre, which yields 6 and -5
    // instead of the symmetric weights.
    Value noisy(realVector({0, 0, 35, 0, 0, 0}));
    noisy->applyArgsCount(FuncCode::POLYSMOOTH, nullptr, 0);
    EXPECT_THAT(reals(noisy.get()), Pointwise(DoubleNear(1e-12), Reals{-3, 12, 17, 12, 6, -5}));

    Value four(realVector({1, 2, 3, 4}));
    const Raised r = raised([&] { four->applyArgsCount(FuncCode::POLYSMOOTH, nullptr, 0); });
    EXPECT_EQ(r.code, 502);
    EXPECT_THAT(r.message, HasSubstr(">= 5 element"));
}

// The polynomials are of a degree the difference formulas reproduce exactly, so even the end
// samples must match to 1e-9. The mapped cases check the scaling: the first derivative is divided
// by the step, the second by its square.
TEST_F(RealVectorMaths, DerivativesOfPolynomials) {
    struct Case {
        int order;
        double h;  // 0: unmapped
        std::function<double(double)> f, derivative;
    } cases[] = {
        {1, 0, [](double t) { return t * t * t; }, [](double t) { return 3 * t * t; }},
        {2, 0, [](double t) { return t * t * t - t; }, [](double t) { return 6 * t; }},
        {1, 0.5, [](double t) { return t * t; }, [](double t) { return 2 * t; }},
        {2, 0.25, [](double t) { return t * t * t; }, [](double t) { return 6 * t; }},
    };
    for (const Case& c : cases) {
        Value v(sampled(8, c.f, c.h));
        const Reals before = reals(v.get());
        Value order(longScalar(c.order));
        Container* args[] = {order.get()};
        Value d(v->applyArgsCount(FuncCode::DERIV, args, 1));
        // The derivative must be a separate vector, as the source is compared with its earlier
        // contents next.
        ASSERT_NE(d.get(), v.get());
        EXPECT_EQ(reals(v.get()), before);
        for (std::int32_t i = 0; i < 8; ++i)
            EXPECT_NEAR(reals(d.get())[i], c.derivative(c.h ? i * c.h : i), 1e-9) << c.order << " at " << i;
    }
}

TEST_F(RealVectorMaths, DerivativeOrders) {
    Value v(sampled(6, [](double t) { return t; }));
    // Order 0 hands back the receiver itself and not a copy, so changing the result would change
    // the source.
    EXPECT_EQ(vmath(v.get())->derivative(0), v.get());
    // Order -1 is the running integral, t * t / 2 here, delivered in a new vector; calling
    // integral directly would overwrite v.
    Value integral(vmath(v.get())->derivative(-1));
    EXPECT_THAT(reals(integral.get()), Pointwise(DoubleNear(1e-12), Reals{0, 0.5, 2, 4.5, 8, 12.5}));
    EXPECT_THAT(reals(v.get()), ElementsAre(0, 1, 2, 3, 4, 5));
    const Raised third = raised([&] { vmath(v.get())->derivative(3); });
    EXPECT_EQ(third.code, 522);
    EXPECT_THAT(third.message, HasSubstr("order 3"));
    errClear();
    // Order 3 is refused for a whole vector but allowed at a single index, where the cube gives 6
    // everywhere, the ends included. Order 0 returns the sample itself, 2 * 2 * 2 = 8.
    Value cube(sampled(6, [](double t) { return t * t * t; }));
    for (std::int32_t j = 0; j < 6; ++j) {
        Value d(vmath(cube.get())->polyDerivativeAt(3, j));
        EXPECT_NEAR(d->realValue(), 6, 1e-12) << j;
    }
    Value at(vmath(cube.get())->polyDerivativeAt(0, 2));
    EXPECT_EQ(at->realValue(), 8);
    // The last valid index of six samples is 5. A bad index and a bad order are told apart by
    // their codes.
    EXPECT_EQ(raisedCode([&] { vmath(cube.get())->polyDerivativeAt(1, 6); }), 431);
    errClear();
    EXPECT_EQ(raisedCode([&] { vmath(cube.get())->polyDerivativeAt(4, 1); }), 522);
    errClear();
    Value four(realVector({1, 2, 3, 4}));
    EXPECT_EQ(raisedCode([&] { vmath(four.get())->derivative(1); }), 502);
}

TEST_F(RealVectorMaths, DerivativeAtAPoint) {
    struct Case {
        double h;  // 0: unmapped, the point is an index
        double point, expected;
    } cases[] = {
        {0, 3, 6}, {0.5, 1.5, 3}, {0.5, 1.25, 2.5}, {0.5, 0, 0}, {0.5, 3.5, 7}, {0.5, 1.4999999999, 3},
    };
    for (const Case& c : cases) {
        Value v(sampled(8, [](double t) { return t * t; }, c.h));
        Value order(longScalar(1)), point(realScalar(c.point));
        Container* args[] = {order.get(), point.get()};
        Value d(v->applyArgsCount(FuncCode::DERIVAT, args, 2));
        EXPECT_NEAR(d->realValue(), c.expected, 1e-9) << c.h << " " << c.point;
    }
    Value v(sampled(8, [](double t) { return t; }, 0.5));
    // The mapped range goes up to 4, but the last sample is at 3.5, so 3.6 is already outside.
    for (const double outside : {-0.1, 3.6}) {
        Value point(realScalar(outside));
        EXPECT_EQ(raisedCode([&] { vmath(v.get())->derivativeAt(1, point.get()); }), 403) << outside;
        errClear();
    }
}

TEST_F(RealVectorMaths, RangesWithoutWidth) {
    // A range of zero width is no mapping: positions are indices.
    Value v(realVector({1, 2, 3, 4, 5}));
    v->atDimPutRange(1, 2, 2);
    // The derivative is taken first because integral overwrites v in the next step.
    Value d(vmath(v.get())->derivative(1));
    EXPECT_THAT(reals(d.get()), Pointwise(DoubleNear(1e-12), Reals{1, 1, 1, 1, 1}));
    vmath(v.get())->integral();
    EXPECT_THAT(reals(v.get()), Pointwise(DoubleNear(1e-12), Reals{0, 1.5, 4, 7.5, 12}));

    // A range whose step vanishes in double precision leaves nothing to divide by.
    Value tiny(realVector({1, 2, 3, 4, 5}));
    // This is the smallest positive double; a fifth of it rounds to zero. The range still counts
    // as mapped, so the zero step has to be caught where it would be a divisor.
    tiny->atDimPutRange(1, 0, 4.9e-324);
    ASSERT_TRUE(tiny->isMapped());
    EXPECT_EQ(raisedCode([&] { vmath(tiny.get())->derivative(1); }), 511);
    errClear();
    Value at(realScalar(0));
    EXPECT_EQ(raisedCode([&] { vmath(tiny.get())->derivativeAt(1, at.get()); }), 511);
    errClear();
    // Equal limits give 0 before any step is needed, so the same vector raises no error here.
    Value zero(vmath(tiny.get())->integralFromTo(at.get(), at.get()));
    EXPECT_EQ(zero->realValue(), 0);
}

// The first output is 0 and the rest accumulate from there, so a single sample becomes 0. For the
// samples 0 to 5 the result is t * t / 2 at each index.
TEST_F(RealVectorMaths, RunningIntegrals) {
    struct Case {
        Reals x;
        double h;  // 0: unmapped
        Reals expected;
    } cases[] = {
        {{1, 1, 1, 1, 1}, 0, {0, 1, 2, 3, 4}},
        {{0, 1, 2, 3, 4, 5}, 0, {0, 0.5, 2, 4.5, 8, 12.5}},
        {{2, 4}, 0, {0, 3}},
        {{1, 2, 3}, 0, {0, 1.5, 4}},
        {{7}, 0, {0}},
        {{1, 1, 1, 1, 1}, 0.5, {0, 0.5, 1, 1.5, 2}},
    };
    for (const Case& c : cases) {
        Value v(realVector(c.x));
        // An upper limit of count times h makes the step exactly h, which scales the areas: ones
        // at h = 0.5 rise by 0.5 per sample.
        if (c.h) v->atDimPutRange(1, 0, c.x.size() * c.h);
        EXPECT_EQ(v->applyArgsCount(FuncCode::INTEGRAL, nullptr, 0), v.get());
        EXPECT_THAT(reals(v.get()), Pointwise(DoubleNear(1e-12), c.expected));
    }
}

// The rule depends on the number of intervals between the limits: one takes a trapezoid, an even
// number Simpson's rule, and an odd number from three on starts with the 3/8 rule. Just the
// trapezoid is inexact for squares, hence 0.5 rather than 1/3.
TEST_F(RealVectorMaths, DefiniteIntegrals) {
    struct Case {
        double h;  // 0: unmapped, the limits are indices
        double a, b, expected;
    } cases[] = {
        {0, 0, 1, 0.5},                 // trapezoid (0 + 1) / 2
        {0, 0, 3, 9.0},                 // the 3/8 rule is exact for squares: 27 / 3
        {0, 0, 4, 64.0 / 3},            // Simpson's rule
        {0, 1, 6, 215.0 / 3},           // 3/8 then Simpson: (216 - 1) / 3
        {0, 2, 2, 0},                   // a single point
        {0.5, 0.5, 2, 2.625},           // (8 - 0.125) / 3 on the grid
        {0.5, 0.25, 2, 2.671875},       // plus the trapezoid from 0.25 up to 0.5
        {0.5, 0.5, 2.25, 2.625 + 1.140625},  // plus the trapezoid from 2 up to 2.25
    };
    for (const Case& c : cases) {
        // Off-grid limits use a linearly interpolated sample. From 0.25 to 0.5 the values are
        // 0.125 and 0.25, so the strip adds 0.25 * 0.375 / 2 = 0.046875 to 2.625.
        Value v(sampled(10, [](double t) { return t * t; }, c.h));
        Value a(realScalar(c.a)), b(realScalar(c.b));
        Container* args[] = {a.get(), b.get()};
        Value s(v->applyArgsCount(FuncCode::DEFINTEGRAL, args, 2));
        EXPECT_NEAR(s->realValue(), c.expected, 1e-12) << c.h << " " << c.a << " " << c.b;
    }
}

// Unmapped limits are indices and fail with 431; mapped limits are positions and fail with 403.
// The mapped vector has samples at 0 to 3 in a range up to 4, so 3.5 is inside the range but
// beyond the last sample.
TEST_F(RealVectorMaths, DefiniteIntegralErrors) {
    Value one(realVector({1})), v(realVector({1, 2, 3})), mapped(sampled(4, [](double t) { return t; }, 1));
    Value zero(realScalar(0)), three(realScalar(3)), minus(realScalar(-1)), far(realScalar(3.5));
    struct Case {
        Container *value, *a, *b;
        int code;
        const char* message;
    } cases[] = {
        {one.get(), zero.get(), zero.get(), 413, "Integral requires at least two values"},
        {v.get(), zero.get(), three.get(), 431, ""},
        {v.get(), minus.get(), zero.get(), 431, ""},
        {mapped.get(), minus.get(), zero.get(), 403, ""},
        {mapped.get(), zero.get(), far.get(), 403, ""},
    };
    for (const Case& c : cases) {
        const Raised r = raised([&] { vmath(c.value)->integralFromTo(c.a, c.b); });
        EXPECT_EQ(r.code, c.code);
        EXPECT_THAT(reported(r), HasSubstr(c.message));
        errClear();
    }
}

TEST_F(RealVectorMaths, DotAndCrossProducts) {
    Value a(realVector({1, 2, 3})), b(realVector({4, 5, 6}));
    Value dot(vmath(a.get())->dotProdWith(b.get()));
    EXPECT_EQ(dot->realValue(), 32);
    // The dot product leaves the elementwise products in its receiver, so a caller that still
    // needs the vector must copy it first.
    EXPECT_THAT(reals(a.get()), ElementsAre(4, 10, 18));

    Value x(realVector({1, 0, 0})), y(longVector({0, 1, 0})), u(realVector({2, 3, 4})), w(realVector({5, 6, 7}));
    Value z(vmath(x.get())->crossProdWith(y.get()));
    EXPECT_THAT(reals(z.get()), ElementsAre(0, 0, 1));
    // Worked out: 3 * 7 - 4 * 6 = -3, 4 * 5 - 2 * 7 = 6, 2 * 6 - 3 * 5 = -3.
    Value c(vmath(u.get())->crossProdWith(w.get()));
    EXPECT_THAT(reals(c.get()), ElementsAre(-3, 6, -3));
    // The result may be an operand.
    vmath(u.get())->vectorProdOfCrossedWithResult(u.get(), w.get(), u.get());
    // Had the first component been stored before the second was computed, the latter would be 4 *
    // 5 - (-3) * 7 = 41 instead of 6.
    EXPECT_THAT(reals(u.get()), ElementsAre(-3, 6, -3));

    // Both operands need three elements, and the target must be a vector.
    Value pair(realVector({1, 2}));
    const Raised r = raised([&] { vmath(x.get())->crossProdWith(pair.get()); });
    EXPECT_EQ(r.code, 402);
    EXPECT_THAT(r.message, HasSubstr("Array 1D"));
    errClear();
    Value scalar(realScalar(0));
    EXPECT_EQ(raisedCode([&] { vmath(x.get())->vectorProdOfCrossedWithResult(x.get(), w.get(), scalar.get()); }),
              999);
}

// Works in place, and the middle of an odd length stays put. A scalar is accepted and left alone,
// unlike in most operations here, which refuse it.
TEST_F(RealVectorMaths, Reverse) {
    Value v(realVector({1, 2, 3, 4, 5}));
    vmath(v.get())->reverse();
    EXPECT_THAT(reals(v.get()), ElementsAre(5, 4, 3, 2, 1));
    Value s(realScalar(3));
    vmath(s.get())->reverse();
    EXPECT_EQ(s->realValue(), 3);
}

}  // namespace
}  // namespace qel
