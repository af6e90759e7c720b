/*
 * Prepares output 1 of a source for waveform data. A derived source makes sure the output has a
 * value, fetches the waveform to refill, then sets its length and time span from checked settings.
 * The error calls do not return, so code after a failed check does not run.
 */
#include "kinds/wavesource.h"

#include "model/outputterm.h"
#include "values/inferredtype.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {

NPortDevice* WaveSource::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newTypeShape(EVAL_WAVEFORM, SHAPE_ARRAY_1D));
    return NPortDevice::inferTypes();
}

void WaveSource::keepWaveform(const char* missing, const char* waveName) {
    OutputTerm* out = outputAt(1);
    if (!out) errorNumberWithStr(308, missing);
    // A value of another kind is kept here too; waveform() replaces it when the source asks for
    // its data.
    if (out->signal()) return;
    Waveform* wave = Waveform::new_();
    if (waveName) wave->name(waveName);
    out->signal(wave);
}

Waveform* WaveSource::waveform() {
    OutputTerm* out = outputAt(1);
    if (!out) errorNumberWithStr(308, "1");
    // Only a plain waveform is reused; an empty output, a value of another type or an alternate
    // gives way to a new waveform.
    if (Container* held = out->signal(); held && held->isWaveform() && !held->isAlternate())
        return static_cast<Waveform*>(held);
    Waveform* wave = Waveform::new_();
    out->replaceSignal(wave);
    return wave;
}

double WaveSource::positive(Container* setting) const {
    const double value = setting->realValue();
    if (!(value > 0)) errorNumberWithStrWithStr(402, setting->name(), "> 0");
    return value;
}

std::int32_t WaveSource::sizeTo(Waveform* wave, LongInt* points) const {
    const std::int32_t n = points->longValue();
    if (n < 1) errorNumberWithStrWithStr(402, points->name(), "> 0");
    if (wave->curNumElements() != n) wave->curNumElements(n);
    return n;
}

double WaveSource::spanTo(Waveform* wave, Real* span) const {
    const double t = positive(span);
    if (wave->timebase() != t) wave->timebase(t);
    return t;
}

void WaveSource::refuse(std::initializer_list<const char*> lines, const char* settings) const {
    for (const char* line : lines) addErrorInfo(line);
    errorNumberWithStr(314, settings);
}

void WaveSource::refuseSampling(const char* first, const char* settings) const {
    refuse({first, "Select new values or turn off 'Error On Aliasing' in the Properties dialog box."}, settings);
}

}  // namespace qel
