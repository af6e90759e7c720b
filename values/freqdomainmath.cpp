/*
 * Runs time-domain work on a spectrum by going through a waveform and back. The applyArgsCount
 * method refuses what has no meaning here, sends windows to windowed and passes the rest to the
 * polar complex maths. Both windowed and the ifft without arguments rely on ifft(target), which
 * checks the range before it transforms.
 */
#include "values/freqdomainmath.h"

#include <cmath>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/functable.h"
#include "values/waveform.h"

namespace qel {

QEL_DEFINE_CLASS(SpecMath, nullptr, QEL_METHOD("apply:args:count:", &SpecMath::applyArgsCount));

double SpecMath::freqSpan() const { return upperLimitAtDim(1) - lowerLimitAtDim(1); }

Container* SpecMath::ifft() {
    if (curNumElements() < 2) return nullptr;
    Owned<Container> wave(Waveform::new_());
    ifft(wave.get());
    return wave.release();
}

SpecMath* SpecMath::ifft(Container* target) {
    // The virtual canBe decides, so Spectrum's own test of start and mapping applies.
    if (!canBe(Waveform::classRecord())) {
        addErrorInfo("Need linear scaling and start frequency of 0");
        errorNumberWithStrWithStr(464, typeStr(), "waveform");
    }
    const std::int32_t bins = curNumElements();
    const bool toWaveform = target && target->isWaveform() && bins >= 2;
    // 512 bins over a range of 256 give a time span of 2. Testing it before the transform means a
    // reversed or empty range raises while the target is still unwritten.
    const double span = bins / freqSpan();
    if (toWaveform && !(span > 0 && std::isfinite(span))) errorNumber(450);
    PcxMath::ifft(target);
    if (toWaveform) static_cast<Waveform*>(target)->timebase(span);
    return this;
}

Container* SpecMath::windowed(FuncCode code, Container** args, int count) {
    Owned<Container> wave(ifft());
    if (!wave) return this;
    Container* weighted = wave->applyArgsCount(code, args, count);
    // The window may answer the wave itself or a new object; only a new one gets a second owner,
    // or the wave would be freed twice.
    Owned<Container> weightedCopy(weighted != wave.get() ? weighted : nullptr);
    Owned<Container> back(weighted->applyArgsCount(FuncCode::FFT, nullptr, 0));
    if (back) copyFrom(back.get());
    return this;
}

Container* SpecMath::applyArgsCount(FuncCode code, Container** args, int count) {
    if (curNumElements() == 0) errorNumber(400);
    switch (code) {
    case FuncCode::DET: case FuncCode::INVERSE: case FuncCode::TRANSPOSE: case FuncCode::IDENTITY:
    case FuncCode::MINOR: case FuncCode::COFACTOR: case FuncCode::MATMULTIPLY: case FuncCode::MATDIVIDE:
        errorNumberWithStr(440, typeStr());
    case FuncCode::CONVOLVE:
        raiseNamed(this, NamedError::functionNotImplementedFor, funcNameForCode(code), typeStr());
    case FuncCode::BARTLET: case FuncCode::HAMMING: case FuncCode::HANNING: case FuncCode::BLACKMAN:
    case FuncCode::RECT: return windowed(code, args, count);
    case FuncCode::IFFT: return ifft();
    default: return super::applyArgsCount(code, args, count);
    }
}

}  // namespace qel
