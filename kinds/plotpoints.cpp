/*
 * Turns the elements of a value into the X and Y numbers of trace curves. plotTakesFor first picks
 * one way of reading for each axis from the display mode, the field count and whether the value is
 * a spectrum. appendTaken then reads the elements for takes that name fields, and appendMappedX
 * computes X from the value's limits for the mapping take. Implied X values are produced by
 * neither function.
 */
#include "kinds/plotpoints.h"

#include <cmath>

#include "kinds/tracecurve.h"
#include "runtime/namederrors.h"
#include "runtime/object.h"
#include "values/container.h"
#include "values/cpxparts.h"

namespace qel {

PlotTakes plotTakesFor(int mode, const Container* value, const Object* source) {
    const std::int16_t nf = value->numExplicitFields();
    const bool spectrum = value->isSpectrum();
    // Raises and does not come back, so the cases below that call it without a return go no
    // further.
    const auto cannot = [source]() -> PlotTakes { raiseNamed(source, NamedError::cannotPlotData); };
    // A mapping X reads implied values when there is no mapping to read.
    const auto mapped = [value](PlotTake y) {
        // A scalar counts as unmapped here even when it reports a mapping.
        return PlotTakes{value->isMapped() && !value->isScalar() ? PlotTake::mapping : PlotTake::implied, y};
    };
    switch (mode) {
        case 0:
        case 2:
        case 6:
            if (nf == 0) cannot();
            if (nf == 1) return mapped(PlotTake::field0);
            return {PlotTake::field0, PlotTake::field1};
        case 3:
            if (nf <= 1 || spectrum) return mapped(PlotTake::field0);
            return {PlotTake::field0, PlotTake::field1};
        case 4:
            if (nf <= 1) return mapped(PlotTake::field0);
            // Two fields mean different things by kind: a spectrum shows its second field as a
            // phase over the mapping, while any other value is taken as an X and Y pair.
            if (nf == 2) return spectrum ? mapped(PlotTake::phase1) : PlotTakes{PlotTake::field0, PlotTake::field1};
            return {PlotTake::field0, PlotTake::phase2};
        case 5:
            if (nf <= 1) cannot();
            if (nf == 2)
                return spectrum ? PlotTakes{PlotTake::realPart01, PlotTake::imagPart01}
                                : PlotTakes{PlotTake::field0, PlotTake::field1};
            return {PlotTake::realPart12, PlotTake::imagPart12};
        // X is implied here even for a mapped value, unlike the modes that go through mapped().
        case 7:
            if (nf != 1) cannot();
            return {PlotTake::implied, PlotTake::field0};
        default: raiseNamed(source, NamedError::badDisplayMode);
    }
}

// The factors are 180/pi and 200/pi: a phase of pi/2 becomes 90 with unit 2 and 100 with unit 3.
double phaseFactor(int unit) {
    if (unit == 2) return 57.29577951308232;
    if (unit == 3) return 63.66197723675813;
    return 1;
}

void appendTaken(TraceCurve& curve, PlotTake take, const double* e, std::int16_t fields, std::int32_t n,
                 int angleUnit) {
    curve.reserveMore(n);
    const double factor = phaseFactor(angleUnit);
    // The pointer moves by the field count, so fields must match the layout of the elements. With
    // 3 fields, phase2 reads the doubles at 2, 5, 8 and so on.
    for (std::int32_t k = 0; k < n; ++k, e += fields) {
        switch (take) {
            case PlotTake::field0: curve.append(e[0]); break;
            case PlotTake::field1: curve.append(e[1]); break;
            case PlotTake::realPart01: curve.append(pcxRealPart(e[0], e[1])); break;
            case PlotTake::realPart12: curve.append(pcxRealPart(e[1], e[2])); break;
            case PlotTake::imagPart01: curve.append(pcxImagPart(e[0], e[1])); break;
            case PlotTake::imagPart12: curve.append(pcxImagPart(e[1], e[2])); break;
            case PlotTake::phase1: curve.append(e[1] * factor); break;
            case PlotTake::phase2: curve.append(e[2] * factor); break;
            // These takes have no numbers in the elements, so nothing is appended; the caller has
            // to get X elsewhere.
            case PlotTake::implied:
            case PlotTake::mapping: return;
        }
    }
}

// The last element stays one step below the upper limit.
void appendMappedX(TraceCurve& curve, const Container* value, std::int32_t n, const Object* source) {
    const double lower = value->lowerLimitAtDim(1);
    const double upper = value->upperLimitAtDim(1);
    curve.reserveMore(n);
    switch (value->mappingAtDim(1)) {
        case 1:
            // Dividing by n, not n - 1, gives each element an equal step: limits 0 and 10 with 5
            // elements give 0, 2, 4, 6, 8.
            for (std::int32_t k = 0; k < n; ++k) curve.append(k == 0 ? lower : lower + k * (upper - lower) / n);
            return;
        case 2: {
            // Written as a negated test so that a NaN limit is refused as well.
            if (!(lower > 0)) source->errorNumber(520);
            const double from = std::log10(lower);
            const double step = (std::log10(upper) - from) / n;
            // Steps are equal in the exponent: limits 1 and 1000 with 3 elements give 1, 10, 100.
            // The first value is the limit itself, free of rounding through log10 and pow.
            for (std::int32_t k = 0; k < n; ++k) curve.append(k == 0 ? lower : std::pow(10.0, from + k * step));
            return;
        }
        default: raiseNamed(source, NamedError::unknownDomainMapping);
    }
}

}  // namespace qel
