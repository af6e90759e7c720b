/*
 * Ties a frequency-domain array to its time signal. The as method hands out a Waveform alternate
 * only while the range starts at 0 and the mapping is linear, and canBe applies the same test
 * without making one. Data moves in two directions: updateAlternate passes this spectrum on to an
 * alternate, and updateFromWaveform fills the receiver from a waveform's FFT. The limits of
 * dimension 1 hold the frequency range, so step, centre and conforming all work through them.
 */
#include "values/freqdomain.h"

#include <cmath>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/qdchandle.h"
#include "runtime/stream.h"
#include "values/waveform.h"
#include "values/wfalternate.h"

namespace qel {

QEL_DEFINE_CLASS(Spectrum, nullptr, QEL_METHOD("updateFromWaveform:", &Spectrum::updateFromWaveform),
                 QEL_METHOD("updateAlternate:", &Spectrum::updateAlternate),
                 QEL_CLASS_METHOD("evaltype", &Spectrum::evaltypeClass));

Object* Spectrum::initialize() {
    if (!handle_) handle_ = qdcCreateSpectrum(0, 0, 0, QDC_LINEAR, nullptr);
    return super::initialize();
}

Container* Spectrum::checkQD() {
    super::checkQD();
    const VS* vs = vsp();
    // An array whose elements are spectra passes as well as a single spectrum.
    const bool spectrum =
        vs->kind == QEL_SPECTRUM || (vs->kind == QEL_ARRAY && vs->element && vs->element->kind == QEL_SPECTRUM);
    if (!spectrum) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

Container* Spectrum::newScalar() const { return PComplex::new_(); }

double Spectrum::stepSize() const {
    const std::int32_t n = curNumElements();
    return n > 0 ? freqSpan() / n : 0;
}

double Spectrum::centerFreq() const { return (upperLimitAtDim(1) + lowerLimitAtDim(1)) * 0.5; }

Spectrum* Spectrum::centerFreqSpan(double center, double span) {
    atDimPutRange(1, center - span * 0.5, span * 0.5 + center);
    return this;
}

Container* Spectrum::numDims(std::int16_t n) {
    if (n <= 0) {
        addErrorInfo("Spectrums do not support scalar operations");
        errorNumberWithInt(442, n);
    }
    return super::numDims(n);
}

Container* Spectrum::conformTo(const Container* other) {
    if (!other || other == this) return this;
    // This goes through the override above, so a scalar model raises 442 before the receiver takes
    // its shape.
    numDims(other->numDims());
    super::conformTo(other);
    const std::int32_t n = other->curNumElements();
    if (!other->isWaveform() || n <= 2) return this;
    // For example, 1024 samples with a timebase of 2 give 512 bins and a stop of 512 / 2 = 256;
    // SpecMath::ifft reverses this, as 512 / 256 is 2 again. A timebase of zero gives no finite
    // stop, and the range stays as the base class left it.
    curNumElements((n + 1) / 2);
    const double stop = curNumElements() / static_cast<const WaveMath*>(other)->timebase();
    if (std::isfinite(stop) && stop > 0) atDimPutRange(1, 0, stop);
    return this;
}

void Spectrum::getFrom(const char* keyword, Stream* reader) {
    // Prefixes are enough to match. The argument is read and dropped, so it is not taken for the
    // next keyword.
    if (std::strncmp(keyword, "sym", 3) == 0 || std::strncmp(keyword, "peri", 4) == 0)
        reader->nextArg();
    else
        super::getFrom(keyword, reader);
}

bool Spectrum::hasTimeSignal() const { return startFreq() == 0 && mappingAtDim(1) == QDC_LINEAR; }

Container* Spectrum::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    if (cls == classRecord()) return this;
    if (cls == Waveform::classRecord()) return hasTimeSignal() ? alternateFor(cls) : nullptr;
    if (cls == PComplex::classRecord() || cls == classForType(EVAL_COMPLEX)) return alternateFor(cls);
    return super::as(cls);
}

bool Spectrum::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    if (cls == classRecord()) return true;
    if (cls == Waveform::classRecord()) return hasTimeSignal();
    return super::canBe(cls);
}

Spectrum* Spectrum::updateFromWaveform(Container* source) {
    if (!source || !source->isWaveform())
        errorNumberWithStrWithStr(464, source ? source->typeStr() : "nil", typeStr());
    WritableAlternate writable(this);
    // Too few samples have no spectrum: no bins of an earlier one may stay.
    if (source->curNumElements() <= 2) curNumElements(0);
    static_cast<WaveMath*>(source)->fft(this);
    changed();
    return this;
}

Container* Spectrum::updateAlternate(Container* alternate) {
    // A waveform skips the general update; either kind then gets the message with this spectrum.
    if (!alternate->isWaveform()) alternate->updateAltFrom(this);
    msgSend(alternate, "updateFromSpectrum:", reinterpret_cast<Word>(this));
    return this;
}

}  // namespace qel
