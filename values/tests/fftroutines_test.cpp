#include "values/fftroutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

namespace qel {
namespace {

using std::numbers::pi;

// The spectrum by its defining sums, the reference for any size.
std::vector<double> directSpectrum(const std::vector<double>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<double> bins;
    for (int k = 0; k < fftBinCount(n); ++k) {
        std::complex<double> s;
        for (int j = 0; j < n; ++j) s += x[j] * std::polar(1.0, -2 * pi * j * k / n);
        bins.push_back(s.real());
        bins.push_back(s.imag());
    }
    return bins;
}

std::vector<double> samples(int n) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = std::sin(0.37 * i * i) + 0.25 * (i % 7) - 0.5;
    return x;
}

std::vector<double> forward(const std::vector<double>& x) {
    std::vector<double> out(2 * fftBinCount(static_cast<int>(x.size())), -99);
    fftRealToComplex(static_cast<int>(x.size()), x.data(), out.data());
    return out;
}

TEST(FftRoutines, SmallCasesAgainstKnownBins) {
    EXPECT_EQ(forward({1, 1, 1, 1}), (std::vector<double>{4, 0, 0, 0, 0, 0}));
    const std::vector<double> three = forward({1, 2, 3});
    ASSERT_EQ(three.size(), 4u);
    EXPECT_DOUBLE_EQ(three[0], 6);
    EXPECT_EQ(three[1], 0);
    EXPECT_NEAR(three[2], -1.5, 1e-15);
    EXPECT_NEAR(three[3], 0.8660254037844386, 1e-15);
}

// Power-of-two, odd, prime and tiny sizes against the direct sums, then back.
TEST(FftRoutines, ForwardMatchesSumsAndInverseRestoresSamples) {
    for (int n : {1, 2, 3, 4, 5, 8, 17, 97, 100, 256, 1009, 1024}) {
        SCOPED_TRACE(n);
        const std::vector<double> x = samples(n);
        const std::vector<double> bins = forward(x);
        const std::vector<double> expected = directSpectrum(x);
        for (std::size_t i = 0; i < bins.size(); ++i) EXPECT_NEAR(bins[i], expected[i], 1e-9 * n);
        EXPECT_EQ(bins[1], 0);
        if (n % 2 == 0) {
            EXPECT_EQ(bins.back(), 0);
        }
        std::vector<double> back(n);
        ifftComplexToReal(n, back.data(), bins.data());
        for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], x[i], 1e-12);
    }
}

TEST(FftRoutines, InverseIgnoresImaginaryDcAndNyquist) {
    const std::vector<double> x = samples(8);
    std::vector<double> bins = forward(x);
    bins[1] = 5;
    bins.back() = -7;
    std::vector<double> back(8);
    ifftComplexToReal(8, back.data(), bins.data());
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(back[i], x[i], 1e-12);
}

// Unaligned caller arrays and alternating sizes take the copying path and the rebuilt
// plans; the answers must not depend on either.
TEST(FftRoutines, AlternatingSizesAndUnalignedArraysGiveTheSameBins) {
    std::vector<double> x512 = samples(512), x1024 = samples(1024);
    const std::vector<double> first = forward(x512);
    forward(x1024);
    for (int size = 9; size < 30; ++size) forward(samples(size));
    EXPECT_EQ(forward(x512), first);
    // Two large sizes exceed the buffer budget: the older gives its buffers back.
    for (int size : {1 << 21, 9 << 18}) {
        std::vector<double> ones(size, 1.0);
        EXPECT_EQ(forward(ones)[0], size);
    }
    EXPECT_EQ(forward(x512), first);

    std::vector<double> shiftedIn(513), shiftedOut(2 * 257 + 1);
    std::copy(x512.begin(), x512.end(), shiftedIn.begin() + 1);
    fftRealToComplex(512, shiftedIn.data() + 1, shiftedOut.data() + 1);
    EXPECT_EQ(std::vector<double>(shiftedOut.begin() + 1, shiftedOut.end()), first);
}

// More sizes than the cache keeps, from several threads at once: each transform must
// finish on its own plans while the others evict and rebuild theirs.
TEST(FftRoutines, ConcurrentTransformsOfManySizes) {
    std::vector<int> sizes;
    for (int n = 1; n <= 12; ++n) sizes.push_back(n * 37);
    std::vector<std::vector<double>> expected;
    for (int n : sizes) expected.push_back(forward(samples(n)));
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t i = 0; i < sizes.size(); ++i) {
                    const std::size_t at = (i + 3 * t) % sizes.size();
                    const std::vector<double> x = samples(sizes[at]);
                    std::vector<double> back(x.size());
                    ifftComplexToReal(sizes[at], back.data(), expected[at].data());
                    wrong[t] += forward(x) != expected[at] || std::abs(back[1] - x[1]) > 1e-12;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(FftRoutines, SizesBelowOneLeaveTheArraysAlone) {
    double in[1] = {3}, out[2] = {-1, -1};
    fftRealToComplex(0, in, out);
    fftRealToPolar(-4, in, out);
    ifftComplexToReal(0, in, out);
    EXPECT_EQ(in[0], 3);
    EXPECT_EQ(out[0], -1);
}

std::vector<double> polar(const std::vector<double>& x) {
    std::vector<double> out(2 * fftBinCount(static_cast<int>(x.size())));
    fftRealToPolar(static_cast<int>(x.size()), x.data(), out.data());
    return out;
}

TEST(FftRoutines, PolarSignsOfRealBins) {
    struct Case {
        std::vector<double> x;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // Negative DC; bin 1 has phase 0.
        {{-1, -1, -1, -1}, {4, pi, 0, 0, 0, 0}},
        // Negative DC and Nyquist with nothing between: both +pi.
        {{-1, -2}, {3, pi, 1, 0}},
        {{-3}, {3, pi}},
        // Nyquist negative after an inner bin of negative phase gives -pi.
        {{0, 1, 0, 0}, {1, 0, 1, -pi / 2, 1, -pi}},
        {{0, 0, 0, 1}, {1, 0, 1, pi / 2, 1, pi}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = polar(c.x);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-15) << i;
    }
    // A DC bin takes -pi when the rectangular bin 1, (0, -1.73), has a negative phase.
    EXPECT_EQ(polar({-2, -1, -3})[1], -pi);
}

TEST(FftRoutines, PolarRoundTrip) {
    for (int n : {1, 2, 3, 4, 7, 64, 101}) {
        SCOPED_TRACE(n);
        std::vector<double> x = samples(n);
        x[0] -= 50;  // a negative DC term
        const std::vector<double> bins = polar(x);
        std::vector<double> back(n);
        ifftPolarToReal(n, back.data(), bins.data());
        for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], x[i], 1e-12);
    }
}

}  // namespace
}  // namespace qel
