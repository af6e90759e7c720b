/*
 * Tests arithmetic and functions on waveforms and spectrums: which operands combine, what class
 * and range the result has, and which error a refused call raises. Operators go through
 * Hal::executeWith and functions through applyArgsCount, wrapped by three helpers of the fixture
 * that also settle who frees the operands and the answer. The helpers take over the values passed
 * to them, so a test can build operands in place, and must release a Value before handing its
 * content on.
 */
#include "values/tests/signalvalues.h"
#include "values/wavemath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/hal.h"
#include "values/freqdomain.h"
#include "values/tests/complexvalues.h"
#include "values/tests/mathtesting.h"
#include "values/waveform.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Ownership is the point of the helpers below: an operation may answer a new value or one of its
// operands, and the same container must not be freed twice.
class SignalMaths : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
    // The operator through the dispatcher; the operands are freed unless answered.
    static Value run(ExprOp op, Container* left, Container* right) {
        // The two holders free the operands on return and also when the operation raises. If the
        // answer is an operand, its holder lets go first, so that the returned Value is its one
        // owner.
        Value l(left), r(right);
        Container* result = Hal::executeWith(op, left, right);
        if (result == left) l.release();
        if (result == right) r.release();
        return Value(result);
    }
    static Raised failure(ExprOp op, Container* left, Container* right) {
        Value l(left), r(right);
        // For cases meant to fail. When the operation succeeds after all, as with code 0 in the
        // time base table, a new result is freed here; a result that is an operand is left to its
        // holder.
        return raised([&] {
            Container* result = Hal::executeWith(op, left, right);
            if (result != left && result != right) result->free();
        });
    }
    // Frees value unless it came back as the answer, and frees the further arguments in each case,
    // so the answer must not be one of them.
    static Value apply(FuncCode code, Container* value, std::vector<Container*> more = {}) {
        Container* answer = value->applyArgsCount(code, more.data(), static_cast<int>(more.size()));
        if (answer != value) value->free();
        for (Container* m : more) m->free();
        return Value(answer);
    }
};

TEST_F(SignalMaths, WaveformsCombineOnlyWithAnEqualTimeBase) {
    // Time bases are compared with a tolerance: a relative difference of 1e-8 in either direction
    // passes, one of 1e-3 raises 451. Where the limit lies between them is left open.
    const struct {
        double span;
        int code;
    } cases[] = {{1.0, 0}, {1.00000001, 0}, {0.99999999, 0}, {1.001, 451}, {2, 451}};
    for (const auto& c : cases) {
        const Raised r = failure(ExprOp::ADD, waveform(1, {1, 2}), waveform(c.span, {3, 4}));
        EXPECT_EQ(r.code, c.code) << c.span;
        if (c.code) {
            EXPECT_THAT(reported(r), HasSubstr("Timebases are not equivalent"));
        }
        errClear();
    }
    Value sum = run(ExprOp::ADD, waveform(1, {1, 2}), waveform(1.00000001, {3, 4}));
    EXPECT_EQ(sum->class_(), Waveform::classRecord());
    EXPECT_THAT(reals(sum.get()), ElementsAre(4, 6));
}

TEST_F(SignalMaths, ArithmeticKeepsTheWaveformAndItsMapping) {
    // Each operator works element by element on {2, 4}: MODULO 3 gives 2 and 1, DIV 3 drops the
    // fraction and gives 0 and 1, EXPON 2 gives 4 and 16. The span of 2 differs from the 0 to 1 of
    // a new waveform, so a result that lost its mapping would be noticed.
    const struct {
        ExprOp op;
        double scalar;
        std::vector<double> want;
    } scalars[] = {{ExprOp::ADD, 1, {3, 5}},     {ExprOp::SUBTRACT, 1, {1, 3}}, {ExprOp::MULTIPLY, 2, {4, 8}},
                   {ExprOp::DIVIDE, 2, {1, 2}},  {ExprOp::MODULO, 3, {2, 1}},   {ExprOp::DIV, 3, {0, 1}},
                   {ExprOp::EXPON, 2, {4, 16}}};
    for (const auto& c : scalars) {
        Value result = run(c.op, waveform(2, {2, 4}), realScalar(c.scalar));
        EXPECT_EQ(result->class_(), Waveform::classRecord()) << exprOpText(c.op);
        EXPECT_EQ(reals(result.get()), c.want) << exprOpText(c.op);
        EXPECT_EQ(result->upperLimitAtDim(1), 2) << exprOpText(c.op);
    }
    // A plain vector of the same length, on either side, and a scalar on the left.
    Value vector = run(ExprOp::SUBTRACT, waveform(2, {2, 4}), realArray({1, 1}));
    EXPECT_THAT(reals(vector.get()), ElementsAre(1, 3));
    // The waveform decides the class of the result even on the right, and the order of the
    // operands is kept: 10 - 2 = 8, not -8.
    Value left = run(ExprOp::SUBTRACT, realArray({10, 10}), waveform(2, {2, 4}));
    EXPECT_EQ(left->class_(), Waveform::classRecord());
    EXPECT_THAT(reals(left.get()), ElementsAre(8, 6));
    // The scalar is an integer here, so it has to be converted to a real before 8 / 2 = 4 and 8 /
    // 4 = 2 are worked out.
    Value scalarLeft = run(ExprOp::DIVIDE, longScalar(8), waveform(2, {2, 4}));
    EXPECT_EQ(scalarLeft->class_(), Waveform::classRecord());
    EXPECT_THAT(reals(scalarLeft.get()), ElementsAre(4, 2));
    EXPECT_EQ(scalarLeft->upperLimitAtDim(1), 2);
}

TEST_F(SignalMaths, OperandsWithoutAWaveformFormAreRefused) {
    // Both operands have four elements; the matrix is refused for its two dimensions, with a code
    // of its own. Different lengths in one dimension give 416.
    EXPECT_EQ(failure(ExprOp::ADD, waveform(1, {1, 2, 3, 4}), realMatrix(2, 2, {1, 2, 3, 4})).code, 412);
    EXPECT_EQ(failure(ExprOp::ADD, waveform(1, {1, 2}), realArray({1, 2, 3})).code, 416);
    // A waveform has no complex form, so the promotion fails.
    EXPECT_EQ(failure(ExprOp::MULTIPLY, waveform(1, {1, 2}), complexScalar(1, 1)).code, 464);
    // The result must be a waveform.
    Value wave(waveform(1, {1, 2}));
    Value scalar(realScalar(1));
    Value real(realArray({0, 0}));
    // The first argument after the operator is the other operand and the second is the place for
    // the result. The real array has the right length and element type and is still refused,
    // because its class is not a waveform.
    const Raised r = raised([&] { wave->executeWithResult(ExprOp::ADD, scalar.get(), real.get()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("target is not waveform ... unable to coerce"));
    Value empty(Container::ofType(EVAL_WAVEFORM));
    EXPECT_EQ(raisedCode([&] { empty->executeWithResult(ExprOp::ADD, scalar.get(), empty.get()); }), 400);
}

TEST_F(SignalMaths, AWaveformWithASpectrumMeetsInTheFrequencyDomain) {
    // 4 samples over 1 s: bins 0 to 2 Hz.
    Value sum = run(ExprOp::ADD, waveform(1, {1, 1, 1, 1}), spectrum(0, 3, {{1, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(sum->class_(), Spectrum::classRecord());
    ASSERT_EQ(sum->curNumElements(), 3);
    // Four samples of 1 add up to 4 in bin 0, and the spectrum adds 1. Its range 0 to 3 matches
    // what the transform of the waveform has: 3 bins, 1 Hz apart.
    EXPECT_NEAR(pairs(sum.get())[0].real(), 5, 1e-12);
}

TEST_F(SignalMaths, FunctionsThatMeanNothingForASignalAreRefused) {
    const struct {
        bool wave;
        FuncCode code;
        int error;
        const char* text;
    } cases[] = {
        {true, FuncCode::POLY, 440, "Waveform"},    {true, FuncCode::DET, 440, "Waveform"},
        {true, FuncCode::MATDIVIDE, 440, "Waveform"}, {true, FuncCode::TRANSPOSE, 440, "Waveform"},
        {false, FuncCode::INVERSE, 440, "Spectrum"}, {false, FuncCode::IDENTITY, 440, "Spectrum"},
        {false, FuncCode::CONVOLVE, 999, "convolve function not yet implemented in Spectrum"},
    };
    // The argument is made anew for each case and freed after the call, as a call that raises does
    // not take it. For code 440 the expected text is just the class name, which shows that the
    // message names the kind of signal concerned.
    for (const auto& c : cases) {
        Value v(c.wave ? static_cast<Container*>(waveform(1, {1, 2, 3})) : spectrum(0, 2, {{1, 0}, {2, 0}}));
        Container* arg = realScalar(1);
        const Raised r = raised([&] { v->applyArgsCount(c.code, &arg, 1); });
        EXPECT_EQ(r.code, c.error) << funcNameForCode(c.code);
        EXPECT_THAT(r.message, HasSubstr(c.text)) << funcNameForCode(c.code);
        arg->free();
    }
    // ABS is allowed for a signal, so the error 400 comes from the missing elements and not from
    // the function.
    for (std::int16_t type : {EVAL_WAVEFORM, EVAL_SPECTRUM}) {
        Value empty(Container::ofType(type));
        EXPECT_EQ(raisedCode([&] { empty->applyArgsCount(FuncCode::ABS, nullptr, 0); }), 400) << type;
    }
    // Functions of the element classes still apply.
    Value abs = apply(FuncCode::ABS, waveform(2, {-1, 2}));
    EXPECT_EQ(abs->class_(), Waveform::classRecord());
    EXPECT_THAT(reals(abs.get()), ElementsAre(1, 2));
}

TEST_F(SignalMaths, WindowingASpectrumWeightsItsTimeSignal) {
    const std::vector<double> samples = {1, 3, -2, 5, 0, 4, -1, 2};
    const struct {
        FuncCode code;
    } windows[] = {{FuncCode::HANNING}, {FuncCode::HAMMING}, {FuncCode::BLACKMAN}, {FuncCode::BARTLET},
                   {FuncCode::RECT}};
    // Two routes must meet: window the samples and then transform them, or transform first and
    // apply the window to the spectrum. The second can only agree if the spectrum is weighted
    // through its time signal and not bin by bin.
    for (const auto& w : windows) {
        Value spec = apply(FuncCode::FFT, waveform(2, samples));
        Value expected = apply(FuncCode::FFT, apply(w.code, waveform(2, samples)).release());
        Value windowed = apply(w.code, spec.release());
        ASSERT_EQ(windowed->class_(), Spectrum::classRecord());
        EXPECT_EQ(windowed->upperLimitAtDim(1), expected->upperLimitAtDim(1));
        const std::vector<Pair> got = pairs(windowed.get()), want = pairs(expected.get());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].real(), want[k].real(), 1e-12) << funcNameForCode(w.code) << " " << k;
            // The pairs are polar, magnitude in real() and angle in imag(). For a magnitude near 0
            // rounding alone decides the angle, so it is compared only above 1e-9.
            if (want[k].real() > 1e-9) {
                EXPECT_NEAR(got[k].imag(), want[k].imag(), 1e-9) << k;
            }
        }
    }
}

TEST_F(SignalMaths, OnlyALinearSpectrumFromZeroHasATimeSignal) {
    Value offset(spectrum(10, 20, {{1, 0}, {2, 0}, {1, 0}}));
    Value target(Container::ofType(EVAL_WAVEFORM));
    // Given a target, the inverse transform raises for a spectrum that does not start at 0, while
    // the conversion through as answers nullptr. The target must be left empty, with no
    // half-written samples.
    const Raised r = raised([&] { static_cast<SpecMath*>(offset.get())->ifft(target.get()); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(reported(r), HasSubstr("Need linear scaling and start frequency of 0"));
    EXPECT_THAT(r.message, HasSubstr("waveform"));
    EXPECT_EQ(target->curNumElements(), 0);
    errClear();
    // The window needs the time signal, so the same spectrum is refused here with the same code.
    EXPECT_EQ(raisedCode([&] { offset->applyArgsCount(FuncCode::HANNING, nullptr, 0); }), 464);
}

}  // namespace
}  // namespace qel
