/*
 * Layers waveform rules over the array arithmetic of Real. An arithmetic operator is looked up as
 * a pair of member pointers, the operand is checked, and one of the pair is called to write into
 * the caller's result. Function codes are dispatched separately: FFT builds a new spectrum, matrix
 * functions and POLY are refused, and the rest go to the superclass. Both FFT forms meet in the
 * one that takes a target, where the time span is turned into a frequency range.
 */
#include "values/wavemath.h"

#include <cmath>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/freqdomain.h"
#include "values/waveform.h"

namespace qel {

QEL_DEFINE_CLASS(WaveMath, nullptr, QEL_METHOD("apply:args:count:", &WaveMath::applyArgsCount),
                 QEL_METHOD("execute:with:result:", &WaveMath::executeWithResult));

namespace {

// The Real operation of an operator with another array and with a scalar.
struct RealForms {
    RealMath* (RealMath::*array)(Container*, Container*);
    RealMath* (RealMath::*scalar)(double, Container*);
};

// A false return leaves forms untouched and tells executeWithResult to hand the operator to Real.
bool formsOf(ExprOp op, RealForms* forms) {
    switch (op) {
    case ExprOp::ADD: *forms = {&RealMath::addResult, &RealMath::addRealResult}; return true;
    case ExprOp::SUBTRACT: *forms = {&RealMath::subtractResult, &RealMath::subtractRealResult}; return true;
    case ExprOp::MULTIPLY: *forms = {&RealMath::multiplyByResult, &RealMath::multiplyByRealResult}; return true;
    case ExprOp::DIVIDE: *forms = {&RealMath::divideByResult, &RealMath::divideByRealResult}; return true;
    case ExprOp::MODULO: *forms = {&RealMath::moduloResult, &RealMath::moduloByRealResult}; return true;
    case ExprOp::DIV: *forms = {&RealMath::divResult, &RealMath::divByValueResult}; return true;
    case ExprOp::EXPON: *forms = {&RealMath::exponResult, &RealMath::exponByRealResult}; return true;
    default: return false;
    }
}

// A span the frequency mapping can be computed from.

}  // namespace

double WaveMath::timebase() const { return upperLimitAtDim(1) - lowerLimitAtDim(1); }

Container* WaveMath::executeWithResult(ExprOp op, Container* operand, Container* result) {
    RealForms forms{};
    // Delegating comes first, so the empty and waveform-result checks below apply only to the
    // operators in formsOf.
    if (!operand || !formsOf(op, &forms)) return super::executeWithResult(op, operand, result);
    if (curNumElements() == 0) errorNumber(400);
    if (!result || !result->isWaveform()) raiseNamed(this, NamedError::targetNotWaveform);
    if (Container* wave = operand->as(Waveform::classRecord())) {
        if (!numAlmostEqual(timebase(), static_cast<WaveMath*>(wave)->timebase(), 1e-7)) {
            addErrorInfo("Timebases are not equivalent");
            errorNumber(451);
        }
        (this->*forms.array)(wave, result);
        return this;
    }
    // Shape is tested before conversion, so a matrix raises 412 whatever its element type.
    if (!operand->isScalar() && !operand->isVector()) errorNumber(412);
    Container* real = operand->as(Real::classRecord());
    if (!real) errorNumberWithStrWithStr(464, "operand", "real");
    // A scalar returns whatever the Real operation returns; the array paths return the receiver.
    if (real->isScalar()) return (this->*forms.scalar)(real->realValue(), result);
    (this->*forms.array)(real, result);
    return this;
}

Container* WaveMath::fft() {
    if (curNumElements() < 3) return nullptr;
    // Owned frees the spectrum if the transform raises; release then passes ownership to the
    // caller.
    Owned<Container> spectrum(Spectrum::new_());
    fft(spectrum.get());
    return spectrum.release();
}

WaveMath* WaveMath::fft(Container* target) {
    const bool toSpectrum = target && target->isSpectrum() && curNumElements() > 2;
    const double span = timebase();
    // Checked before the transform, so a bad span raises while the target is still unchanged.
    if (toSpectrum && !usableSpan(span)) errorNumber(450);
    fftInto(target);
    // The bin count is read only after the transform has sized the target. Eight samples over a
    // span of 2 give 5 bins and the range 0 to 2.5, so one bin covers 1 / span.
    if (toSpectrum) target->atDimPutRange(1, 0, target->curNumElements() / span);
    return this;
}

Container* WaveMath::applyArgsCount(FuncCode code, Container** args, int count) {
    // Tested ahead of the switch, so an empty waveform raises 400 even for a matrix function.
    if (curNumElements() == 0) errorNumber(400);
    switch (code) {
    case FuncCode::POLY: case FuncCode::DET: case FuncCode::INVERSE: case FuncCode::TRANSPOSE:
    case FuncCode::IDENTITY: case FuncCode::MINOR: case FuncCode::COFACTOR: case FuncCode::MATMULTIPLY:
    case FuncCode::MATDIVIDE: errorNumberWithStr(440, typeStr());
    case FuncCode::FFT: return fft();
    default: return super::applyArgsCount(code, args, count);
    }
}

}  // namespace qel
