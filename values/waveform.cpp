/*
 * Keeps a sampled signal on a linear time range that starts at 0, and converts it to and from a
 * spectrum. Changes of range and shape pass through overrides that hold to this form, and
 * conformTo rebuilds the range after taking over a model's shape. Conversions to Spectrum or Real
 * go through the alternates: updateAlternate pushes the samples out to one, and updateFromSpectrum
 * brings them back by the inverse FFT.
 */
#include "values/waveform.h"

#include <cmath>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/qdchandle.h"
#include "runtime/stream.h"
#include "values/freqdomain.h"
#include "values/wfalternate.h"

namespace qel {

QEL_DEFINE_CLASS(Waveform, nullptr, QEL_METHOD("updateFromSpectrum:", &Waveform::updateFromSpectrum),
                 QEL_METHOD("updateAlternate:", &Waveform::updateAlternate),
                 QEL_CLASS_METHOD("evaltype", &Waveform::evaltypeClass));

Object* Waveform::initialize() {
    // A handle that is already set is kept; only a missing one is replaced by an empty waveform.
    if (!handle_) handle_ = qdcCreateWaveform(0, 0, 1, QDC_LINEAR, nullptr);
    return super::initialize();
}

Container* Waveform::checkQD() {
    super::checkQD();
    const VS* vs = vsp();
    // An array whose elements are of waveform kind passes too; its element pointer is tested
    // before it is followed.
    const bool waveform =
        vs->kind == QEL_WAVEFORM || (vs->kind == QEL_ARRAY && vs->element && vs->element->kind == QEL_WAVEFORM);
    if (!waveform) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

Container* Waveform::newScalar() const { return Real::new_(); }

double Waveform::stepSize() const {
    const std::int32_t n = curNumElements();
    // A span of 2 over 4 points gives 0.5, so the last point lies one step before the end of the
    // range.
    return n > 0 ? timebase() / n : 0;
}

Waveform* Waveform::timebase(double span) {
    if (isAlternate()) raiseNamed(this, NamedError::waveformReadOnly);
    if (!usableSpan(span)) raiseNamed(this, NamedError::timebaseNotIncreasing);
    Container::atDimPutRange(1, 0, span);
    return this;
}

Container* Waveform::numDims(std::int16_t n) {
    if (n <= 0) {
        addErrorInfo("Waveforms do not support scalar operations");
        errorNumberWithInt(442, n);
    }
    return super::numDims(n);
}

Container* Waveform::atDimPutRange(std::int16_t dim, double lower, double upper) {
    if (dim > 1) raiseNamed(this, NamedError::waveformOneDim);
    // Written as a negation so that a NaN limit is refused as well. A range of 2 to 5 is then
    // stored as 0 to 3.
    if (!(upper > lower)) raiseNamed(this, NamedError::timebaseNotIncreasing);
    return Container::atDimPutRange(dim, 0, upper - lower);
}

Container* Waveform::conformTo(const Container* other) {
    if (!other || other == this) return this;
    numDims(other->numDims());
    // Read before the inherited conformTo, which may overwrite the range with the model's mapping.
    const double kept = timebase();
    super::conformTo(other);
    // The model's mapping is a time range only when the model is a waveform.
    double span = other->isWaveform() ? timebase() : kept;
    if (other->isSpectrum()) {
        const std::int32_t bins = other->curNumElements();
        if (bins > 1) {
            // An even bin count doubles and an odd one gives one point less: 4 bins make 8 points,
            // 5 bins make 9. With 5 bins over a frequency span of 50, the time span becomes 5 / 50
            // = 0.1.
            curNumElements(2 * bins - bins % 2);
            const double inverse = bins / static_cast<const SpecMath*>(other)->freqSpan();
            if (usableSpan(inverse)) span = inverse;
        }
    }
    atDimPutMapping(1, QDC_LINEAR);
    // Whatever mapping the model left is replaced by a linear one from 0, with 1.0 standing in for
    // an unusable span.
    Container::atDimPutRange(1, 0, usableSpan(span) ? span : 1.0);
    return this;
}

void Waveform::getFrom(const char* keyword, Stream* reader) {
    // Both keywords are matched by their first letters, and their argument is read and dropped so
    // that it is not taken for the next keyword.
    if (std::strncmp(keyword, "sym", 3) == 0)
        reader->nextArg();
    else if (std::strncmp(keyword, "peri", 4) == 0)
        reader->nextInt32();
    else
        super::getFrom(keyword, reader);
}

Container* Waveform::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    if (cls == classRecord()) return this;
    if (cls == Spectrum::classRecord() || cls == Real::classRecord()) return alternateFor(cls);
    // Refused before the inherited conversion gets a chance to accept them; canBe must refuse the
    // same two classes, or it would promise what this method answers with null.
    if (cls == classForType(EVAL_COMPLEX) || cls == classForType(EVAL_PCOMPLEX)) return nullptr;
    return super::as(cls);
}

bool Waveform::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    if (cls == classRecord() || cls == Spectrum::classRecord()) return true;
    if (cls == classForType(EVAL_COMPLEX) || cls == classForType(EVAL_PCOMPLEX)) return false;
    return super::canBe(cls);
}

Waveform* Waveform::updateFromSpectrum(Container* source) {
    if (!source || !source->isSpectrum())
        errorNumberWithStrWithStr(464, source ? source->typeStr() : "nil", typeStr());
    // Must come before the first change to the receiver and stay in scope until the last, since
    // the receiver may itself be an alternate.
    WritableAlternate writable(this);
    // Too few bins have no time signal: no samples of an earlier one may stay.
    if (source->curNumElements() < 2) curNumElements(0);
    static_cast<SpecMath*>(source)->ifft(this);
    changed();
    return this;
}

Container* Waveform::updateAlternate(Container* alternate) {
    // Other alternates first get the general update; a spectrum skips it and relies on the message
    // alone. The message goes by name, so the alternate's own class decides how to take in the
    // samples.
    if (!alternate->isSpectrum()) alternate->updateAltFrom(this);
    msgSend(alternate, "updateFromWaveform:", reinterpret_cast<Word>(this));
    return this;
}

}  // namespace qel
