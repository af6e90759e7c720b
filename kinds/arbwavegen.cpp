/*
 * Turns a list of (x, y) points into a waveform by walking the line segments between them with one
 * running sample counter. preRun insists on the input pin and keeps a waveform ready; execute
 * checks the points, sizes the waveform, fills it and last sets its x range.
 */
#include "kinds/arbwavegen.h"

#include "kinds/coordinput.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/longint.h"
#include "values/waveform.h"

namespace qel {

QEL_DEFINE_CLASS(ArbWaveGen, "@");

Object* ArbWaveGen::initialize() {
    NPortDevice::initialize();
    maxNumInputs(2);
    maxNumOutputs(1);
    points_ = components.addLong("Num Points", 256);
    return this;
}

PropertyList* ArbWaveGen::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<ArbWaveGen>(list.get())
        .add<propInteger, &ArbWaveGen::numPoints, &ArbWaveGen::numPoints>("numPoints", "Num Points");
    return list.release();
}

std::int32_t ArbWaveGen::numPoints() const { return points_->longValue(); }

ArbWaveGen* ArbWaveGen::numPoints(std::int32_t n) {
    points_->longValue(n);
    return this;
}

NPortDevice* ArbWaveGen::preRun() {
    NPortDevice::preRun();
    if (!inputTagged("InCoords")) errorNumberWithStr(306, "InCoords");
    keepWaveform("arbWF");
    return this;
}

void ArbWaveGen::execute() {
    InputTerm* in = inputTagged("InCoords");
    if (!in) errorNumberWithStr(306, "InCoords");
    Container* value = in->signal();
    if (!value) errorNumber(400);
    const Container* points = twoFieldPoints(this, value);
    const std::int32_t m = points->size();
    if (m <= 1) {
        addErrorInfo("Must have at least 2 coordinates to determine waveform time span");
        errorNumberWithStrWithStr(402, "Input Coord List", "size > 1");
    }
    const auto* xy = static_cast<const double*>(points->rawBits());
    // Equal neighbours pass, because a vertical step is legal; only a falling x is refused.
    for (std::int32_t j = 1; j < m; ++j)
        if (xy[2 * j] < xy[2 * (j - 1)]) errorNumber(463);
    Waveform* wave = waveform();
    const std::int32_t n = sizeTo(wave, points_);
    auto* out = static_cast<double*>(wave->writableBits());
    const double first = xy[0], last = xy[2 * (m - 1)];
    // Dividing by n, not n - 1, leaves the last sample one step short of the last x: from 0 to 1
    // with 4 points the samples lie at 0, 0.25, 0.5 and 0.75.
    const double dt = (last - first) / n;
    std::int32_t k = 0;
    for (std::int32_t j = 0; j + 1 < m && k < n; ++j) {
        const double x0 = xy[2 * j], y0 = xy[2 * j + 1], x1 = xy[2 * j + 2], y1 = xy[2 * j + 3];
        // A vertical step stands for one sample, its upper end.
        if (x1 == x0) {
            out[k++] = y1;
            continue;
        }
        const double slope = (y1 - y0) / (x1 - x0);
        // x is computed afresh from k, so rounding does not pile up, and k carries on into the
        // next segment. A sample on a shared point belongs to the earlier segment: (0,0), (2,4),
        // (4,0) with 4 points gives 0, 2, 4 from the first segment and 2 from the second.
        for (double x = first + k * dt; x <= x1 && k < n; x = first + k * dt) out[k++] = y0 + (x - x0) * slope;
    }
    wave->atDimPutMapping(1, 1);
    if (!(last > first)) {
        addErrorInfo("Lower limit (x1,y) value must be < upper limit (x2,y) value");
        errorNumberWithStr(403, "Mapping limit");
    }
    // A waveform's time axis starts at 0: it keeps the points' x span.
    wave->atDimPutRange(1, first, last);
}

}  // namespace qel
