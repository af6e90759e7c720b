/*
 * Adds the values of each data pin to that pin's trace, in the form the graph mode calls for.
 * execute goes through the traces; plotTrace converts the value, lets plotTakesFor choose what
 * supplies X and Y, and appends the points. A bufferSize_ of 0 lets curves grow without trimming;
 * any other size keeps a rolling history, in which trace 0 alone extends and trims the implied X
 * values that traces share. The family request is dropped and the change announced once, after the
 * last trace.
 */
#include "kinds/xymondev.h"

#include <cstring>

#include "kinds/plotpoints.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "values/complex.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/freqdomain.h"
#include "values/trigmode.h"
#include "values/waveform.h"

namespace qel {

QEL_DEFINE_CLASS(XYMonDev, "si");

namespace {

bool isComplexKind(const Container* v) { return v->isComplex() || v->isPComplex(); }

bool isMappedVector(Container* v) {
    Container* r = v->as(Real::classRecord());
    return r && r->isMapped() && r->numDims() == 1;
}

}  // namespace

Object* XYMonDev::initialize() {
    XYDevice::initialize();
    // The unit that stored phase values are in, kept for updateAngularUnits.
    angularUnits_ = runSession().angleUnit;
    return this;
}

XYMonDev* XYMonDev::bufferSize(std::int32_t size) {
    // Old curves go before the new bound applies, so no trace starts out longer than it.
    clear();
    bufferSize_ = size;
    return this;
}

NPortDevice* XYMonDev::preRun() {
    XYDevice::preRun();
    reserveHistory();
    return this;
}

XYMonDev* XYMonDev::reserveHistory() {
    if (bufferSize_ == 0) return this;
    for (int t = 0; t < numTraces(); ++t) reserveY(t, historyRoom());
    impliedXValues().reserve(historyRoom());
    return this;
}

void XYMonDev::clear() {
    XYDevice::clear();
    // Setting the same step again renumbers the implied values from 0: after trimming, 40, 41, 42
    // with step 1 become 0, 1, 2.
    if (bufferSize_ != 0) impliedXStep(impliedXStep());
}

void XYMonDev::addValidGraphModesTo(Enum* modes) {
    // Both flags start true and pins without a value are skipped, so a graph with no data yet is
    // offered all the modes listed here.
    bool waveforms = true;
    bool complexes = true;
    for (int t = 0; t < numTraces(); ++t) {
        const Container* v = inputAt(pinNumberForTrace(t))->signal();
        if (!v) continue;
        waveforms = waveforms && v->canBe(Waveform::classRecord());
        complexes = complexes && v->canBe(Complex::classRecord());
    }
    modes->addEnumStrValue("Trace Display", rectangularMode);
    if (!waveforms) return;
    modes->addEnumStrValue("Waveform (Time)", timeMode);
    modes->addEnumStrValue("Magnitude Spectrum", freqMagMode);
    modes->addEnumStrValue("Phase Spectrum", freqPhaseMode);
    modes->addEnumStrValue("Magnitude vs Phase", phaseMagMode);
    if (complexes) modes->addEnumStrValue("Complex Plane", complexMode);
}

// Only asks whether the value could be converted; converted() does it at run time under
// corresponding rules, so change both together. A pin without a value passes these checks and
// raises 400 in execute.
void XYMonDev::verifyInputTerminal(InputTerm* pin) {
    Container* v = pin->signal();
    if (pin->isDataPin() && v) {
        if (v->numDims() > 1) errorNumberWithStr(303, "Scalar or Array 1D");
        const bool coord = v->isCoord();
        switch (graphMode()) {
            case rectangularMode:
            case stripMode:
                if (!(coord && graphMode() == rectangularMode) && !v->canBe(Real::classRecord())) {
                    if (isComplexKind(v)) errorNumberWithStr(304, "complex");
                    errorNumberWithStr(303, graphMode() == stripMode ? "numeric" : "numeric or coord");
                }
                break;
            case timeMode:
                if (!coord && !v->canBe(Waveform::classRecord())) errorNumberWithStr(303, "waveform or coord");
                break;
            case freqMagMode:
            case freqPhaseMode:
                if (!coord && !v->canBe(Spectrum::classRecord()) && !isMappedVector(v))
                    errorNumberWithStr(303, "spectrum, coord or mapped real array");
                break;
            case phaseMagMode:
                if (!coord && !v->canBe(Spectrum::classRecord())) errorNumberWithStr(303, "spectrum or coord");
                break;
            case complexMode:
                if (!coord && !v->canBe(Complex::classRecord())) errorNumberWithStr(303, "complex or coord");
                break;
            default: raiseNamed(this, NamedError::badDisplayMode);
        }
    }
    XYDevice::verifyInputTerminal(pin);
}

Container* XYMonDev::converted(Container* v) {
    const GraphMode mode = graphMode();
    // Strip mode comes before the coord test because it does not take coords as they are: there
    // every value has to become Real.
    if (mode == stripMode) {
        if (isComplexKind(v)) errorNumberWithStr(304, "complex");
        Container* c = v->as(Real::classRecord());
        if (!c) errorNumberWithStr(303, "numeric");
        return c;
    }
    if (v->isCoord()) return v;
    Container* c = nullptr;
    switch (mode) {
        case timeMode:
            c = v->as(Waveform::classRecord());
            if (!c) {
                addErrorInfo("Use the XY Trace Display object to display array data, not the Waveform Display.");
                addErrorInfo("The Waveform Display requires a Qel Waveform or Coordinate Type.");
                addErrorInfo("");
                errorNumberWithStr(303, "waveform or coord");
            }
            return c;
        case freqMagMode:
        case freqPhaseMode:
            c = v->as(Spectrum::classRecord());
            // A real array that carries a mapping can stand in for a spectrum; an unmapped one is
            // refused.
            if (!c && isMappedVector(v)) c = v->as(Real::classRecord());
            if (!c) errorNumberWithStr(303, "spectrum, coord or mapped real");
            return c;
        case phaseMagMode:
            c = v->as(Spectrum::classRecord());
            if (!c) errorNumberWithStr(303, "spectrum or coord");
            return c;
        case complexMode:
            c = v->as(Complex::classRecord());
            if (!c) errorNumberWithStr(303, "complex or coord");
            return c;
        default:
            if (isComplexKind(v)) errorNumberWithStr(304, "complex");
            c = v->as(Real::classRecord());
            if (!c) errorNumberWithStr(303, "numeric or coord");
            return c;
    }
}

void XYMonDev::execute() {
    XYDevice::execute();
    bool cleared = false;
    bool trimmed = false;
    const int n = numTraces();
    for (int t = 0; t < n; ++t) {
        Container* v = inputAt(pinNumberForTrace(t))->signal();
        if (!v) errorNumberWithStrWithStrWithStr(400, "", "", "");
        if (v->numDims() > 1) errorNumberWithStr(303, "Scalar or Array 1D");
        plotTrace(t, v, cleared, trimmed);
    }
    clearFamilyRequest();
    // Clearing outranks trimming: index 1 says curves were emptied, -1 that points fell off the
    // front, 0 that neither happened.
    changedAt(Change::value, cleared ? 1 : trimmed ? -1 : 0);
}

void XYMonDev::plotTrace(int t, Container* v, bool& cleared, bool& trimmed) {
    Container* c = converted(v);
    const PlotTakes takes = plotTakesFor(graphMode(), c, this);
    // An array replaces the trace's curves, except in a strip, where it is appended, or when a new
    // family member is due.
    if (c->isArray() && !familyCurvesRequested() && graphMode() != stripMode) {
        clearTrace(t);
        cleared = true;
    }
    if (familyCurvesRequested() || ymodelForTrace(t).empty()) startCurve(t, takes.x == PlotTake::implied);
    TraceCurve& ys = *trace(t).ys.back();
    TraceCurve& xs = *trace(t).xs.back();
    if (bufferSize_ != 0) {
        ys.reserve(historyRoom());
        if (t == 0) impliedXValues().reserve(historyRoom());
    }
    // Trimming below brings a curve back to exactly this length, so one fed by single points is
    // reported again on the next run.
    if (bufferSize_ != 0 && ys.size() == bufferSize_) changedAt(static_cast<Change>(graphchange::bufferFull), t);
    const std::int32_t count = c->isScalar() ? 1 : c->curNumElements();
    if (count == 0) return;
    const auto* elements = static_cast<const double*>(c->rawBits());
    const std::int16_t fields = c->numExplicitFields();
    appendTaken(ys, takes.y, elements, fields, count, runSession().angleUnit);
    if (bufferSize_ != 0) {
        TraceCurve& implied = impliedXValues();
        if (t == 0) {
            // Continues from the last value and not from the index, as dropped points have shifted
            // the indexes: after 119 with step 1 comes 120.
            double next = implied.empty() ? 0 : implied.last() + impliedXStep();
            implied.reserveMore(count);
            for (std::int32_t k = 0; k < count; ++k, next += impliedXStep()) implied.append(next);
        }
        // Trimming waits for a fifth of a buffer more, so that it is not paid per point.
        if (ys.size() > bufferSize_ + bufferSize_ / 5.0) {
            // With a size of 100 and single points arriving, trimming starts at 121 points and
            // drops 21. The implied values lose as many, but only through trace 0, as a drop per
            // trace would shorten them repeatedly.
            const std::int32_t extra = ys.size() - bufferSize_;
            ys.dropFirst(extra);
            trimmed = true;
            if (t == 0) implied.dropFirst(extra);
        }
    }
    switch (takes.x) {
        case PlotTake::implied:
            // The size is read after the Y values went in, so X covers them; a shorter trace
            // leaves the shared values longer.
            if (bufferSize_ == 0) impliedXSize(ys.size());
            break;
        case PlotTake::mapping: appendMappedX(xs, c, count, this); break;
        default: appendTaken(xs, takes.x, elements, fields, count, runSession().angleUnit);
    }
}

XYMonDev* XYMonDev::updateAngularUnits() {
    const std::int16_t now = runSession().angleUnit;
    if (graphMode() != freqPhaseMode || now == angularUnits_) return this;
    // Old unit to radians, then to the new one: from degrees to radians, 180 becomes about 3.14.
    const double factor = trigFactorToRadians(angularUnits_) * phaseFactor(now);
    for (int t = 0; t < numTraces(); ++t)
        for (TraceCurve* c : ymodelForTrace(t))
            for (std::int32_t k = 0; k < c->size(); ++k) c->setAt(k, c->at(k) * factor);
    // Recorded so that a second call in the same unit returns early and does not scale again.
    angularUnits_ = now;
    changedAt(Change::value, 1);
    return this;
}

void XYMonDev::saveImplementationToLevel(Stream* writer, int level) {
    XYDevice::saveImplementationToLevel(writer, level);
    if (bufferSize_ != 0) writer->atPutName(static_cast<std::int16_t>(level), "bufferSize")->putLong(bufferSize_)->closeBlock();
}

void XYMonDev::getComponentFrom(const char* key, Stream* reader) {
    // Sets the bound directly, without the clearing that bufferSize() does.
    if (std::strcmp(key, "bufferSize") == 0)
        bufferSize_ = reader->nextInt32();
    else
        XYDevice::getComponentFrom(key, reader);
}

}  // namespace qel
