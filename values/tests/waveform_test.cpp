/*
 * Tests the signal values of both domains: how waveforms and spectrums are made, keep a range
 * along dimension 1, turn into each other and pass through saved text. A test builds a signal from
 * its range and a list of elements, holds it in a Value that frees it, and calls it through
 * Container or, after a static_cast, through its own class. Refused calls run inside raised or
 * raisedCode, which hand the error back for checking. The answers of as stay in plain pointers and
 * are not freed here, since a converted form stays tied to the value it came from.
 */
#include "values/tests/savedvalues.h"
#include "values/tests/signalvalues.h"
#include "values/waveform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/complex.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/freqdomain.h"
#include "values/tests/mathtesting.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using std::numbers::pi;

// n samples over the span of a cosine of the frequency.
std::vector<double> cosine(int n, double span, double hz) {
    // Sample k lies at time span * k / n, so the end of the span itself is not sampled and whole
    // cycles join up without a repeated point. With n = 8 and hz = 2 / span the samples are 1, 0,
    // -1, 0, 1, 0, -1, 0 up to rounding.
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) x[static_cast<std::size_t>(k)] = std::cos(2 * pi * hz * span * k / n);
    return x;
}

// Lower and upper limit as a pair, so that one ElementsAre checks both ends of the mapping.
std::vector<double> range(const Container* value) { return {value->lowerLimitAtDim(1), value->upperLimitAtDim(1)}; }

class Signals : public ::testing::Test {
protected:
    // Many tests raise errors on purpose; clearing here keeps the error state of one test out of
    // the next.
    void TearDown() override { errClear(); }
};

TEST_F(Signals, TheTypeTableMakesBothClasses) {
    Value wave(Container::ofType(EVAL_WAVEFORM));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->class_(), Waveform::classRecord());
    EXPECT_TRUE(wave->isWaveform() && wave->isReal() && wave->isType(EVAL_WAVEFORM));
    // A waveform made from the type table has no samples but already has a linear mapping from 0
    // to 1, whereas a new spectrum starts with the range 0 to 0.
    EXPECT_EQ(wave->curNumElements(), 0);
    EXPECT_EQ(wave->mappingAtDim(1), QDC_LINEAR);
    EXPECT_THAT(range(wave.get()), ElementsAre(0, 1));
    Value spec(Container::ofTypeStr("Spectrum"));
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->class_(), Spectrum::classRecord());
    EXPECT_TRUE(spec->isSpectrum() && spec->isPComplex() && spec->isType(EVAL_SPECTRUM));
    EXPECT_THAT(range(spec.get()), ElementsAre(0, 0));
    // A handle of either kind is wrapped in its class.
    Value wrapped(waveform(1, {1, 2}));
    EXPECT_EQ(wrapped->class_(), Waveform::classRecord());
    EXPECT_EQ(wrapped->typeStr(), std::string("Waveform"));
    EXPECT_EQ(Container::evaltypeOfClass(Spectrum::classRecord()), EVAL_SPECTRUM);
    // Their scalars are of the element classes.
    Value real(wave->newScalar());
    Value polar(spec->newScalar());
    EXPECT_EQ(real->class_(), Real::classRecord());
    EXPECT_EQ(polar->class_(), PComplex::classRecord());
    EXPECT_TRUE(real->isScalar() && polar->isScalar());
}

TEST_F(Signals, AHandleOfAnotherKindIsABadCombination) {
    // newNoInit gives a value without its own handle, so a plain array of doubles can be put under
    // it. The element type fits a waveform; the kind of the handle does not, and checkQD must tell
    // the two apart.
    Value wave(Waveform::newNoInit());
    wave->qdp(qdcCreateDouble1DArray(0, nullptr));
    const Raised r = raised([&] { wave->checkQD(); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("bad type/qdp combo"));
    Value spec(Spectrum::newNoInit());
    spec->qdp(qdcCreatePComplex1DArray(0, nullptr));
    EXPECT_EQ(raisedCode([&] { spec->checkQD(); }), 999);
    Value good(waveform(2, {1, 2, 3}));
    EXPECT_EQ(raisedCode([&] { good->checkQD(); }), 0);
}

TEST_F(Signals, TimeRangesStartAtZero) {
    // The range is moved so that it starts at 0 and keeps its length: 5 to 7 becomes 0 to 2, and
    // -1 to 1 becomes 0 to 2 as well. Reversed, equal and NaN limits are refused; NaN is listed
    // because a comparison with it is false, so a test for upper <= lower alone would let it
    // through.
    struct Case {
        double lower, upper;
        int code;
        double span;
    } cases[] = {{5, 7, 0, 2}, {0, 3, 0, 3}, {-1, 1, 0, 2}, {7, 5, 999, 0}, {3, 3, 999, 0}, {0, NAN, 999, 0}};
    for (const Case& c : cases) {
        Value wave(waveform(1, {1, 2}));
        const Raised r = raised([&] { wave->atDimPutRange(1, c.lower, c.upper); });
        EXPECT_EQ(r.code, c.code) << c.lower << " " << c.upper;
        // A refused range must leave the old one, here the 0 to 1 that the waveform was built
        // with.
        if (c.code) {
            EXPECT_THAT(r.message, HasSubstr("upper limit for timebase must be > lower limit"));
            EXPECT_THAT(range(wave.get()), ElementsAre(0, 1));
        } else {
            EXPECT_THAT(range(wave.get()), ElementsAre(0, c.span));
            EXPECT_EQ(qdcCheck(wave->qdp()), 0);
        }
    }
    Value wave(waveform(1, {1, 2}));
    const Raised second = raised([&] { wave->atDimPutRange(2, 0, 1); });
    EXPECT_EQ(second.code, 999);
    EXPECT_THAT(second.message, HasSubstr("waveforms can only have one dim"));
    // timebase takes only the length of the range, as the start is fixed at 0.
    static_cast<Waveform*>(wave.get())->timebase(4);
    EXPECT_THAT(range(wave.get()), ElementsAre(0, 4));
    // A span of nothing would leave the signal without time.
    for (double span : {0.0, -1.0, double{INFINITY}})
        EXPECT_EQ(raisedCode([&] { static_cast<Waveform*>(wave.get())->timebase(span); }), 999) << span;
    // Still the range set by timebase(4): none of the refused spans was stored, not even in part.
    EXPECT_THAT(range(wave.get()), ElementsAre(0, 4));
}

TEST_F(Signals, ScalarShapesAreRefused) {
    Value wave(waveform(1, {1, 2}));
    Value spec(spectrum(0, 1, {{1, 0}}));
    const struct {
        Container* value;
        const char* line;
    } cases[] = {{wave.get(), "Waveforms do not support scalar operations"},
                 {spec.get(), "Spectrums do not support scalar operations"}};
    // Setting 0 or -1 dimensions would turn the signal into a scalar. Both are refused for both
    // classes, and the value must still report one dimension. The error state is cleared inside
    // the loop so that each case starts from the same state.
    for (const auto& c : cases)
        for (std::int16_t n : {0, -1}) {
            const Raised r = raised([&] { c.value->numDims(n); });
            EXPECT_EQ(r.code, 442) << c.line;
            EXPECT_THAT(reported(r), HasSubstr(c.line));
            EXPECT_EQ(c.value->numDims(), 1);
            errClear();
        }
}

TEST_F(Signals, DerivedQuantitiesOfTheMappings) {
    // The step is the span over the number of samples, not over the gaps between them: 2 / 4 = 0.5
    // here, and (30 - 10) / 4 = 5 for the spectrum below.
    Value wave(waveform(2, {1, 2, 3, 4}));
    auto* w = static_cast<Waveform*>(wave.get());
    EXPECT_DOUBLE_EQ(w->timebase(), 2);
    EXPECT_DOUBLE_EQ(w->stepSize(), 0.5);
    Value spec(spectrum(10, 30, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}));
    auto* s = static_cast<Spectrum*>(spec.get());
    EXPECT_DOUBLE_EQ(s->freqSpan(), 20);
    EXPECT_DOUBLE_EQ(s->stepSize(), 5);
    EXPECT_DOUBLE_EQ(s->centerFreq(), 20);
    EXPECT_DOUBLE_EQ(s->startFreq(), 10);
    EXPECT_DOUBLE_EQ(s->stopFreq(), 30);
    // The range is laid out evenly around the centre: 100 - 10 / 2 = 95 and 100 + 10 / 2 = 105.
    s->centerFreqSpan(100, 10);
    EXPECT_THAT(range(s), ElementsAre(95, 105));
    // Without samples the step is 0 instead of a division by a zero count.
    Value empty(Container::ofType(EVAL_WAVEFORM));
    EXPECT_EQ(static_cast<Waveform*>(empty.get())->stepSize(), 0);
}

// In these cases an odd number of bins b gives 2b - 1 points and an even number gives 2b, while n
// points give (n + 1) / 2 bins, rounded down. These are not the counts of the transform, which
// makes 5 bins from 8 samples.
TEST_F(Signals, ConformingToTheOtherDomainCountsItsPoints) {
    struct Case {
        int bins;
        int points;
    } toSpectrum[] = {{5, 9}, {4, 8}, {2, 4}};
    for (const Case& c : toSpectrum) {
        Value wave(waveform(1, {1}));
        // The upper frequency equals the number of bins, so bins over frequency span is 1 in each
        // case and one expected range serves all three.
        Value spec(spectrum(0, c.bins, std::vector<Pair>(static_cast<std::size_t>(c.bins), Pair(1, 0))));
        wave->conformTo(spec.get());
        EXPECT_EQ(wave->curNumElements(), c.points) << c.bins;
        // The time span the inverse transform gives: bins over the frequency span.
        EXPECT_THAT(range(wave.get()), ElementsAre(0, 1)) << c.bins;
        EXPECT_EQ(qdcCheck(wave->qdp()), 0);
    }
    struct Back {
        int points;
        int bins;
    } toWaveform[] = {{8, 4}, {9, 5}, {3, 2}};
    for (const Back& c : toWaveform) {
        Value spec(spectrum(0, 1, {{1, 0}}));
        Value wave(waveform(2, std::vector<double>(static_cast<std::size_t>(c.points), 1.0)));
        spec->conformTo(wave.get());
        EXPECT_EQ(spec->curNumElements(), c.bins) << c.points;
        // The waveform lasts 2, so its bins are 1 / 2 apart: 8 points give 4 bins and the range 0
        // to 2.
        EXPECT_THAT(range(spec.get()), ElementsAre(0, c.bins / 2.0)) << c.points;
    }
    // A mapped spectrum from elsewhere never leaves the waveform off zero.
    Value wave(waveform(1, {1, 2}));
    Value offset(spectrum(10, 20, {{1, 0}, {1, 0}}));
    wave->conformTo(offset.get());
    EXPECT_EQ(wave->lowerLimitAtDim(1), 0);
    EXPECT_EQ(qdcCheck(wave->qdp()), 0);
}

TEST_F(Signals, ConversionsBetweenTheDomains) {
    Value wave(waveform(1, {1, 2, 3, 4}));
    // Asking for the class a value already has answers the value itself, with no converted form
    // between.
    EXPECT_EQ(wave->as(Waveform::classRecord()), wave.get());
    for (std::int16_t type : {EVAL_COMPLEX, EVAL_PCOMPLEX}) {
        EXPECT_EQ(wave->as(Container::classForType(type)), nullptr) << type;
        EXPECT_FALSE(wave->canBe(Container::classForType(type))) << type;
    }
    Container* real = wave->as(Real::classRecord());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->class_(), Real::classRecord());
    EXPECT_THAT(reals(real), ElementsAre(1, 2, 3, 4));
    EXPECT_TRUE(wave->canBe(Spectrum::classRecord()));
    Container* spec = wave->as(Spectrum::classRecord());
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->class_(), Spectrum::classRecord());
    // 4 samples give 4 / 2 + 1 = 3 bins.
    EXPECT_EQ(spec->curNumElements(), 3);

    const struct {
        double start;
        std::int32_t mapping;
        bool waveform;
    } cases[] = {{0, QDC_LINEAR, true}, {10, QDC_LINEAR, false}, {0.5, QDC_LINEAR, false}, {0, QDC_LOG, false}};
    // canBe and as must agree, since callers may ask the first before relying on the second. Only
    // the case that starts at 0 with a linear mapping has a time signal; the start of 0.5 shows
    // that the limit is not cut to a whole number first. The polar and the plain complex form
    // exist in all four cases.
    for (const auto& c : cases) {
        Value s(spectrum(c.start, c.start + 4, {{1, 0}, {2, 0}, {1, 0}}, c.mapping));
        EXPECT_EQ(s->canBe(Waveform::classRecord()), c.waveform) << c.start;
        Container* w = s->as(Waveform::classRecord());
        EXPECT_EQ(w != nullptr, c.waveform) << c.start;
        EXPECT_EQ(s->as(PComplex::classRecord())->class_(), PComplex::classRecord());
        EXPECT_EQ(s->as(Complex::classRecord())->class_(), Complex::classRecord());
    }
}

TEST_F(Signals, TheFftSpacesBinsByTheTimeSpan) {
    // A cosine of two cycles over the span lies in bin 2 whatever the span.
    for (double span : {1.0, 2.0, 0.25}) {
        Value wave(waveform(span, cosine(8, span, 2 / span)));
        Value spec(wave->applyArgsCount(FuncCode::FFT, nullptr, 0));
        ASSERT_NE(spec, nullptr);
        ASSERT_EQ(spec->class_(), Spectrum::classRecord());
        ASSERT_EQ(spec->curNumElements(), 5);
        // The bins are 1 / span apart and the upper limit counts all five of them, so it is 5 /
        // span although the last bin lies at 4 / span.
        EXPECT_THAT(range(spec.get()), ElementsAre(0, 5 / span)) << span;
        const auto* bins = static_cast<const double*>(spec->rawBits());
        // A bin is two doubles, the magnitude first, hence the index 2 * k. The forward transform
        // is not scaled: a cosine of amplitude 1 over 8 samples gives 8 / 2 = 4 in its bin. The
        // second double is left unchecked, because the angle of a magnitude near 0 is only
        // rounding noise.
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(bins[2 * k], k == 2 ? 4 : 0, 1e-12) << span << " " << k;

        // The way back restores both samples and span: 5 bins give 2 * (5 - 1) = 8 samples, and
        // the time span is 5 / (5 / span) = span. The scaling by the sample count takes place
        // here.
        Value back(spec->applyArgsCount(FuncCode::IFFT, nullptr, 0));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->class_(), Waveform::classRecord());
        EXPECT_THAT(range(back.get()), ElementsAre(0, ::testing::DoubleNear(span, 1e-12)));
        const std::vector<double> want = cosine(8, span, 2 / span);
        const std::vector<double> got = reals(back.get());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    }
    // Too short for a spectrum, or for a time signal.
    Value two(waveform(1, {1, 2}));
    // Too little data is answered with nullptr and not with an error, unlike the zero spans of the
    // next test.
    EXPECT_EQ(static_cast<Waveform*>(two.get())->fft(), nullptr);
    Value one(spectrum(0, 1, {{1, 0}}));
    EXPECT_EQ(static_cast<Spectrum*>(one.get())->ifft(), nullptr);
}

TEST_F(Signals, AZeroTimeOrFrequencySpanHasNoTransform) {
    // The mappings a peer or a compiled function may hand over, not ones set here.
    Value flat(waveform(0, cosine(8, 1, 1)));
    // The transform raises 450, whereas the conversion through as answers nullptr for the same
    // signal, so a caller of as has to test the pointer.
    EXPECT_EQ(raisedCode([&] { static_cast<Waveform*>(flat.get())->fft(); }), 450);
    EXPECT_EQ(flat->as(Spectrum::classRecord()), nullptr);
    Value backwards(waveform(-1, cosine(8, 1, 1)));
    EXPECT_EQ(raisedCode([&] { static_cast<Waveform*>(backwards.get())->fft(); }), 450);
    Value narrow(spectrum(0, 0, {{1, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(raisedCode([&] { static_cast<Spectrum*>(narrow.get())->ifft(); }), 450);
    EXPECT_EQ(narrow->as(Waveform::classRecord()), nullptr);
}

TEST_F(Signals, AlternatesFollowTheirOwnerAndRefuseChanges) {
    Value wave(waveform(1, cosine(8, 1, 1)));
    Container* spec = wave->as(Spectrum::classRecord());
    ASSERT_NE(spec, nullptr);
    // Index 2 is the magnitude of bin 1, where a cosine of one cycle over 8 samples puts 8 / 2 =
    // 4.
    EXPECT_NEAR(static_cast<const double*>(spec->rawBits())[2], 4, 1e-12);
    // Adding 8 to sample 0 adds 8 to the sum of the samples, so bin 0 goes from 0 to 8. The second
    // call of as must answer the same pointer with its contents worked out again; spec is read
    // only after that call.
    static_cast<double*>(wave->writableBits())[0] += 8;
    ASSERT_EQ(wave->as(Spectrum::classRecord()), spec);
    EXPECT_NEAR(static_cast<const double*>(spec->rawBits())[0], 8, 1e-12);
    // A converted form cannot be changed itself, as it would then no longer match its owner.
    EXPECT_EQ(raisedCode([&] { static_cast<Spectrum*>(spec)->centerFreqSpan(1, 1); }), 999);
    // Too few samples leave no bins of the earlier spectrum behind.
    wave->curNumElements(2);
    EXPECT_EQ(wave->as(Spectrum::classRecord())->curNumElements(), 0);

    // Three bins give 4 samples. The first bin adds 4 / 4 = 1 to each, the last adds 1 and -1 in
    // turn, which makes 2, 0, 2, 0. The time span is 3 bins over 4, so 0.75.
    Value bins(spectrum(0, 4, {{4, 0}, {0, 0}, {4, 0}}));
    Container* time = bins->as(Waveform::classRecord());
    ASSERT_NE(time, nullptr);
    EXPECT_THAT(reals(time), ElementsAre(2, 0, 2, 0));
    EXPECT_THAT(range(time), ElementsAre(0, 0.75));
    EXPECT_EQ(raisedCode([&] { static_cast<Waveform*>(time)->timebase(2); }), 999);
    EXPECT_THAT(range(time), ElementsAre(0, 0.75));
}

TEST_F(Signals, SavedTextReadsBackWithItsMapping) {
    Value wave(waveform(0.5, {1, -2.5, 3}));
    Value spec(spectrum(10, 20, {{1, 0.5}, {2, -3}}));
    for (Container* value : {wave.get(), spec.get()}) {
        const std::string text = saved(value);
        Value back(readValue(value->typeStr(), text));
        EXPECT_EQ(back->class_(), value->class_());
        // Text is compared with text and then bytes with bytes, so a loss that happens to print
        // alike would still show. The elements are short binary fractions and survive the trip
        // exactly.
        EXPECT_EQ(saved(back.get()), text);
        EXPECT_EQ(back->rawBitsSize(), value->rawBitsSize());
        EXPECT_EQ(std::memcmp(back->rawBits(), value->rawBits(), static_cast<std::size_t>(value->rawBitsSize())), 0);
    }
    // Keys of older files are passed over; a time range read from a file starts at 0.
    Value old(readValue("Waveform", "(symmetry even)(periodic 1)(numDims 1)(size 2)(dim 1 (extent 5 7))(data [ 1 2 ])"));
    EXPECT_THAT(reals(old.get()), ElementsAre(1, 2));
    EXPECT_THAT(range(old.get()), ElementsAre(0, 2));
    // A spectrum keeps a start other than 0 when it is read, in contrast to the waveform above,
    // whose 5 to 7 became 0 to 2.
    Value oldSpec(readValue("Spectrum", "(sym x)(peri y)(numDims 1)(size 1)(dim 1 (extent 1 3))(data [ (2, @0) ])"));
    EXPECT_THAT(range(oldSpec.get()), ElementsAre(1, 3));
}

}  // namespace
}  // namespace qel
