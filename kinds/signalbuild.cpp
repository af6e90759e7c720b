/*
 * Converts between plain arrays and signals that carry a range. Each execute checks its input,
 * converts it to the needed element type and copies the raw elements, while the span or frequency
 * range travels separately through components or scalar outputs. The two spectrum kinds share a
 * mode choice: a change to it is announced to the owner, which renames the range pins to match.
 * Since pins are looked up by those names, the mode and the names must stay in step.
 */
#include "kinds/signalbuild.h"

#include <cstring>
#include <string>

#include "kinds/outputvalue.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "values/inferredtype.h"
#include "values/pcomplex.h"
#include "values/enum.h"
#include "values/real.h"
#include "values/freqdomain.h"
#include "values/waveform.h"

namespace qel {

QEL_DEFINE_CLASS(ToWf, "@@");
QEL_DEFINE_CLASS(ToSpec, "@@@@@");
QEL_DEFINE_CLASS(FromWf, nullptr);
QEL_DEFINE_CLASS(FromSpec, "@");

namespace {

// Indexed by FreqMode, and also the exact words saved in a document, so a changed text would no
// longer be recognized on reading.
const char* const modeTexts[] = {"Start/Stop Freq", "Center/Span Freq"};

Enum* newModeChoice(NPortDevice* owner) {
    Enum* mode = newChoice("Freq mode", {{modeTexts[0], startStopFreq}, {modeTexts[1], centerSpanFreq}}, startStopFreq);
    // The owner hears of every announced change, whether it comes from the editor or from its own
    // freqMode setter.
    mode->addDependent(owner);
    return mode;
}

// Indexed by mapping code, which starts at 1, so place 0 is only a filler.
const char* const mappingTexts[] = {"", "Linear", "Log"};
// The names of a range's two ends in each mode.
const char* const lowNames[] = {"Start", "Center"};
// Indexed by mode like lowNames. The two lists are read in parallel: mode 1 gives "Center" and
// "Span".
const char* const highNames[] = {"Stop", "Span"};

std::string nextText(Stream* reader) {
    const char* word = reader->nextArg();
    return word ? word : "";
}

// A locked pin takes its new name as the editor would give it.
void rename(Terminal* pin, const char* name) {
    // The lock is lifted only for the renaming and then put back as it was; the title change is
    // announced afterwards so that views show the new name.
    const bool locked = pin->nameLocked();
    pin->lockName(false);
    pin->name(name);
    pin->lockName(locked);
    pin->changed(Change::title);
}

std::int16_t modeForText(const NPortDevice* owner, const std::string& text) {
    for (std::int16_t m = 0; m < 2; ++m)
        if (text == modeTexts[m]) return m;
    raiseNamed(owner, NamedError::unrecognizedMode, text);
}

void checkMode(const NPortDevice* owner, std::int16_t mode) {
    if (mode != startStopFreq && mode != centerSpanFreq) raiseNamed(owner, NamedError::unrecognizedMode, mode);
}

// A new value of the type and shape on an output that has none.
void giveValue(OutputTerm* out, std::int16_t type, bool array) {
    // An existing value is left alone, so this supplies a first value and does not reset the type
    // or shape of a later one.
    if (!out || out->signal()) return;
    Container* value = Container::ofType(type);
    if (array) value->numDims(1);
    out->signal(value);
}

// Copies bytes without converting, so both containers must have the same element layout; callers
// first convert the source with as. The target is sized before its buffer is requested, since the
// copy length comes from the source.
void copyElements(Container* into, const Container* from) {
    into->curNumElements(from->curNumElements());
    std::memcpy(into->writableBits(), from->rawBits(), static_cast<std::size_t>(from->rawBitsSize()));
}

}  // namespace

// Build Waveform

Object* ToWf::initialize() {
    NPortDevice::initialize();
    maxNumInputs(2);
    maxNumOutputs(1);
    timeSpan_ = components.addReal("Time Span", defaultSpan);
    timeSpan_->addDependent(this);
    return this;
}

void ToWf::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender != timeSpan_) return NPortDevice::updateBecauseChangedAt(sender, change, index);
    // Resetting before raising leaves a usable span behind the error. The default passes this
    // test, so a further announcement would end here.
    if (timeSpan_->realValue() > 0) return;
    timeSpan_->realValue(defaultSpan);
    errorNumberWithStrWithStr(402, "Time Span", "> 0");
}

void ToWf::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    writer->atPutName(static_cast<std::int16_t>(level), "interval")->putValue(timeSpan_->str())->closeBlock();
}

void ToWf::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "interval") == 0) {
        timeSpan_->str(nextText(reader).c_str());
        // Announcing the loaded span sends it through the same check as an edit, so a saved 0 is
        // refused with 402 as well.
        timeSpan_->changed();
    } else {
        NPortDevice::getComponentFrom(name, reader);
    }
}

NPortDevice* ToWf::preRun() {
    NPortDevice::preRun();
    if (OutputTerm* out = outputAt(1); out && numOutputs() >= 1) valueOn<Waveform>(out);
    return this;
}

void ToWf::execute() {
    InputTerm* in = inputTagged("Array");
    if (!in && numInputs() >= 1) {
        in = inputAt(1);
        // Once tagged, the pin is found by its tag in later runs, even if it is no longer the
        // first input.
        in->tag("Array");
    }
    Container* array = in ? in->signal() : nullptr;
    if (!array) errorNumberWithStr(400, "-- 'Array' input signal must be non-nil");
    if (numOutputs() < 1) errorNumberWithStr(308, "Waveform");
    Waveform* wave = valueOn<Waveform>(outputAt(1));
    // The timebase is written only when it differs from the setting, so repeated runs with the
    // same span leave it untouched.
    if (wave->timebase() != timeSpan_->realValue()) wave->timebase(timeSpan_->realValue());
    Container* reals = array->as(Real::classRecord());
    if (!reals) errorNumberWithStrWithStr(464, array->typeStr(), "Real");
    // The length of the waveform follows the array, while the span stays as set: 200 elements over
    // 0.02 lie 0.0001 apart.
    copyElements(wave, reals);
}

NPortDevice* ToWf::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newTypeShape(EVAL_WAVEFORM, SHAPE_ARRAY_1D));
    return NPortDevice::inferTypes();
}

// Build Spectrum

Object* ToSpec::initialize() {
    NPortDevice::initialize();
    maxNumInputs(3);
    maxNumOutputs(1);
    mode_ = newModeChoice(this);
    mapping_ = newChoice("Freq. Sampling", {{mappingTexts[1], 1}, {mappingTexts[2], 2}}, 1);
    start_ = components.addReal("Start", 0);
    stop_ = components.addReal("Stop", 1000);
    // Gives the range components the names of the initial mode; from here on each mode change goes
    // through the same method.
    modeChanged();
    return this;
}

Object* ToSpec::free() {
    // The two choices are not in components, so they are released here, before the base frees the
    // components.
    freeChoice(mode_, this);
    freeChoice(mapping_, this);
    return WithComponents::free();
}

FreqMode ToSpec::freqMode() const { return static_cast<FreqMode>(mode_->enumValue()); }

ToSpec* ToSpec::freqMode(std::int16_t mode) {
    checkMode(this, mode);
    // An unchanged mode is not announced. A new one reaches modeChanged through
    // updateBecauseChangedAt, the same path an edit in the view takes.
    if (mode != freqMode()) {
        mode_->enumValue(mode);
        mode_->changed();
    }
    return this;
}

std::int16_t ToSpec::xMapping() const { return static_cast<std::int16_t>(mapping_->enumValue()); }

ToSpec* ToSpec::xMapping(std::int16_t mapping) {
    if (mapping != 1 && mapping != 2) raiseNamed(this, NamedError::unrecognizedMapping, mapping);
    mapping_->enumValue(mapping);
    return this;
}

void ToSpec::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != mode_) return WithComponents::updateBecauseChangedAt(sender, change, index);
    modeChanged();
    // Set here and not in modeChanged, which also runs at creation and before each run, when
    // nothing has been edited.
    setModified();
}

void ToSpec::modeChanged() {
    const FreqMode mode = freqMode();
    // The modes are 0 and 1, so 1 - mode is the other one, whose names the pins may still carry.
    const int other = 1 - mode;
    // Only the names change, not the numbers: a range of 0 to 1000 becomes a center of 0 and a
    // span of 1000.
    start_->name(lowNames[mode]);
    stop_->name(highNames[mode]);
    if (InputTerm* pin = inputNamed(lowNames[other])) {
        rename(pin, lowNames[mode]);
        // The tag is changed along with the name, so that both identify the same component.
        pin->tag(lowNames[mode]);
    }
    if (InputTerm* pin = inputNamed(highNames[other])) {
        rename(pin, highNames[mode]);
        pin->tag(highNames[mode]);
    }
}

Container* ToSpec::componentNamed(const char* name) {
    if (!name) return nullptr;
    for (int m = 0; m < 2; ++m) {
        if (std::strcmp(name, lowNames[m]) == 0) return start_;
        if (std::strcmp(name, highNames[m]) == 0) return stop_;
    }
    return nullptr;
}

StrArray* ToSpec::dataInputNames() const { return components.unfedNames(this); }

void ToSpec::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "freqMode")->putStr(modeTexts[freqMode()])->closeBlock();
    // The keys are the same in both modes: with center and span, "start" holds the center and
    // "stop" the span. The mode is written beside them to tell which is meant.
    writer->atPutName(at, "start")->putValue(start_->str())->closeBlock();
    writer->atPutName(at, "stop")->putValue(stop_->str())->closeBlock();
    writer->atPutName(at, "xMapping")->putValue(mappingTexts[xMapping()])->closeBlock();
}

void ToSpec::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "freqMode") == 0) {
        freqMode(modeForText(this, nextText(reader)));
    } else if (std::strcmp(name, "start") == 0) {
        start_->str(nextText(reader).c_str());
    } else if (std::strcmp(name, "stop") == 0) {
        stop_->str(nextText(reader).c_str());
    } else if (std::strcmp(name, "xMapping") == 0) {
        const std::string text = nextText(reader);
        // An unknown or missing word becomes 0, which the setter refuses with the unrecognized
        // mapping error.
        xMapping(text == mappingTexts[2] ? 2 : text == mappingTexts[1] ? 1 : 0);
    } else {
        NPortDevice::getComponentFrom(name, reader);
    }
}

NPortDevice* ToSpec::preRun() {
    NPortDevice::preRun();
    if (numOutputs() < 1) errorNumberWithStr(308, "Spectrum");
    valueOn<Spectrum>(outputAt(1));
    // Input pins still named for the other mode are renamed before the run begins.
    modeChanged();
    return this;
}

void ToSpec::execute() {
    InputTerm* in = inputTagged("Array");
    if (!in) raiseNamed(this, NamedError::requiredInputNotFoundLower, "'Array'");
    Container* array = in->signal();
    if (!array) errorNumberWithStr(400, "-- 'Array' input signal must be non-nil");
    if (numOutputs() < 1) errorNumberWithStr(308, "Spectrum");
    Spectrum* spectrum = valueOn<Spectrum>(outputAt(1));
    const double s = start_->realValue(), t = stop_->realValue();
    const std::int16_t mapping = xMapping();
    if (freqMode() == startStopFreq) {
        // The range is written only when it differs from what the spectrum already holds.
        if (spectrum->startFreq() != s || spectrum->stopFreq() != t) spectrum->atDimPutRange(1, s, t);
    } else if (spectrum->centerFreq() != s || spectrum->stopFreq() - spectrum->startFreq() != t) {
        // A center of 500 and a span of 200 give 400 to 600.
        spectrum->atDimPutRange(1, s - t / 2, s + t / 2);
    }
    // Tested on the spectrum's own start, after the range is set, so it covers both modes: center
    // 50 with span 100 starts at 0 and is refused.
    if (mapping == 2 && spectrum->startFreq() <= 0) errorNumber(520);
    if (spectrum->mappingAtDim(1) != mapping) spectrum->atDimPutMapping(1, mapping);
    Container* pcx = array->as(PComplex::classRecord());
    if (!pcx) errorNumberWithStrWithStr(464, array->typeStr(), "PComplex");
    copyElements(spectrum, pcx);
    spectrum->normalizePcx();
}

NPortDevice* ToSpec::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newTypeShape(EVAL_SPECTRUM, SHAPE_ARRAY_1D));
    return NPortDevice::inferTypes();
}

// UnBuild Waveform

Object* FromWf::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(2);
    return this;
}

NPortDevice* FromWf::preRun() {
    // Both outputs get a value before the first execution, the array with one dimension and the
    // span as a scalar; a deleted output is passed as null and skipped.
    NPortDevice::preRun();
    giveValue(numOutputs() >= 1 ? outputAt(1) : nullptr, EVAL_REAL, true);
    giveValue(numOutputs() >= 2 ? outputAt(2) : nullptr, EVAL_REAL, false);
    return this;
}

void FromWf::execute() {
    Container* in = numInputs() >= 1 ? inputAt(1)->signal() : nullptr;
    if (!in) errorNumberWithStrWithStr(400, "on input terminal", " 'Wf Data'");
    Container* wave = in->as(Waveform::classRecord());
    if (!wave) errorNumberWithStrWithStr(464, in->typeStr(), "Waveform");
    // The span output is optional: with only output 1 left the array is still delivered. For
    // limits of 0 and 0.02 it gives 0.02.
    if (numOutputs() >= 2)
        valueOn<Real>(outputAt(2))->realValue(wave->upperLimitAtDim(1) - wave->lowerLimitAtDim(1));
    if (numOutputs() < 1) errorNumberWithStr(308, "Real Ary");
    Real* reals = valueOn<Real>(outputAt(1));
    // An existing value may have another shape, and the elements are copied into a single
    // dimension.
    if (reals->numDims() != 1) reals->numDims(1);
    copyElements(reals, wave);
}

NPortDevice* FromWf::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newRealArray1D());
    if (numOutputs() >= 2) setOutputInferredTypeAtTo(2, InferredType::newRealScalar());
    return NPortDevice::inferTypes();
}

// UnBuild Spectrum

Object* FromSpec::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(3);
    mode_ = newModeChoice(this);
    return this;
}

Object* FromSpec::free() {
    freeChoice(mode_, this);
    return NPortDevice::free();
}

FreqMode FromSpec::freqMode() const { return static_cast<FreqMode>(mode_->enumValue()); }

FromSpec* FromSpec::freqMode(std::int16_t mode) {
    checkMode(this, mode);
    if (mode == freqMode()) {
        // No change is announced for the same mode, so the renaming is called directly; outputs
        // still under the other mode's names are brought into line.
        modeChanged();
        return this;
    }
    mode_->enumValue(mode);
    mode_->changed();
    return this;
}

void FromSpec::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != mode_) return NPortDevice::updateBecauseChangedAt(sender, change, index);
    modeChanged();
}

void FromSpec::modeChanged() {
    const FreqMode mode = freqMode();
    const int other = 1 - mode;
    if (OutputTerm* pin = outputNamed(lowNames[other])) rename(pin, lowNames[mode]);
    if (OutputTerm* pin = outputNamed(highNames[other])) rename(pin, highNames[mode]);
    // Unlike the building counterpart, this marks the object modified here, so setting the mode it
    // already has counts as an edit too.
    setModified();
}

void FromSpec::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    writer->atPutName(static_cast<std::int16_t>(level), "freqMode")->putStr(modeTexts[freqMode()])->closeBlock();
}

void FromSpec::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "freqMode") == 0)
        freqMode(modeForText(this, nextText(reader)));
    else
        NPortDevice::getComponentFrom(name, reader);
}

NPortDevice* FromSpec::preRun() {
    NPortDevice::preRun();
    // The array is found by its tag and the range outputs by their current names, so this follows
    // the mode and skips outputs that are absent.
    giveValue(outputTagged("Pcx Ary"), EVAL_PCOMPLEX, true);
    giveValue(outputNamed(lowNames[freqMode()]), EVAL_REAL, false);
    giveValue(outputNamed(highNames[freqMode()]), EVAL_REAL, false);
    return this;
}

void FromSpec::execute() {
    InputTerm* in = inputTagged("Spec Data");
    if (!in) errorNumberWithStr(306, "Spec Data");
    if (!in->signal()) errorNumberWithStrWithStr(400, "on input terminal", " ('Spec Data')");
    Container* spectrum = in->signal()->as(Spectrum::classRecord());
    if (!spectrum) errorNumberWithStrWithStr(464, in->signal()->typeStr(), "Spectrum");
    OutputTerm* array = outputTagged("Pcx Ary");
    if (!array) errorNumberWithStr(308, "Pcx Ary");
    const double lower = spectrum->lowerLimitAtDim(1), upper = spectrum->upperLimitAtDim(1);
    const FreqMode mode = freqMode();
    // Limits of 400 and 600 give 400 and 600 in start/stop mode, and a center of 500 with a span
    // of 200 in the other.
    const double low = mode == startStopFreq ? lower : (lower + upper) / 2;
    const double high = mode == startStopFreq ? upper : upper - lower;
    for (const auto& [name, value] : {std::pair{lowNames[mode], low}, std::pair{highNames[mode], high}}) {
        OutputTerm* out = outputNamed(name);
        // Both range outputs are required, and the error names the one that the current mode
        // expects. The array is checked before this loop but filled after it, so a missing range
        // output stops the run before any elements are copied.
        if (!out) errorNumberWithStr(308, name);
        valueOn<Real>(out)->realValue(value);
    }
    PComplex* pcx = valueOn<PComplex>(array);
    if (pcx->numDims() != 1) pcx->numDims(1);
    copyElements(pcx, spectrum);
}

NPortDevice* FromSpec::inferTypes() {
    // Types go by position: output 1 is the complex array and later outputs are real scalars, in
    // either mode.
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        setOutputInferredTypeAtTo(n, n == 1 ? InferredType::newTypeShape(EVAL_PCOMPLEX, SHAPE_ARRAY_1D)
                                            : InferredType::newRealScalar());
    return NPortDevice::inferTypes();
}

}  // namespace qel
