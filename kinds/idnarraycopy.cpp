// A Component Driver's array and trace pins: the types they require and give, and the
// copies between their values and the driver's arrays.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "instio/cidformat.h"
#include "instio/driver.h"
#include "kinds/idnport.h"
#include "model/inputterm.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdc.h"
#include "values/containerdoubles.h"
#include "values/cpxparts.h"
#include "values/cstring.h"
#include "values/freqdomain.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {

namespace comp = cid::component;
namespace trace = cid::trace;

namespace {

// The size and element type a driver's image declares for an array component; the rows in use or
// on display can be fewer.
struct ArrayShape {
    int rows;
    int columns;
    bool ints;
};

// Rows and columns are read with cidU16 from the component's record, and a type byte other than
// kIntArray counts as real. Callers must pass an array component.
ArrayShape arrayShapeOf(Driver* d, int ord) {
    const std::uint8_t* r = d->image().record(ord).data();
    return {cidU16(r + comp::kRows), cidU16(r + comp::kColumns), r[comp::kType] == cid::kIntArray};
}

// An empty array of the component's element type.
Container* newDriverArray(bool ints, int rows, int columns) {
    Container* value = ints ? static_cast<Container*>(LongInt::new_()) : Real::new_();
    // One row gives a one-dimensional array of the column count, so 1 x 50 becomes 50 elements and
    // 2 x 50 stays two-dimensional.
    if (rows > 1) value->numDims(2)->curNumElements(rows, columns);
    else value->numDims(1)->curNumElements(columns);
    return value;
}

// Elements in order into an Int32 or Real array.
void fillArray(Container* value, const std::vector<double>& elements) {
    // The caller must have sized the value for at least this many elements, since nothing is
    // checked here. Values that are not a LongInt, such as a Waveform, are filled as doubles.
    if (auto* ints = dynamic_cast<LongInt*>(value)) {
        auto* to = static_cast<std::int32_t*>(ints->writableBits());
        for (std::size_t i = 0; i < elements.size(); ++i) to[i] = static_cast<std::int32_t>(elements[i]);
    } else {
        double* to = writableDoubles(value);
        for (std::size_t i = 0; i < elements.size(); ++i) to[i] = elements[i];
    }
}

}  // namespace

// Sets the type and shape an input pin demands, first from the component's kind and then, for
// arrays, from its trace type, which overrides the array's own element type. An integer array used
// as a waveform trace therefore asks for a Waveform and is rounded later in copyArrayIn.
void IdNPort::addInputOrd(int ord, InputTerm* pin) const {
    const CidImage& img = driver_->image();
    const std::uint8_t kind = img.componentType(ord);
    std::int16_t type = kind == cid::kContinuous ? EVAL_REAL : kind == cid::kString ? EVAL_TEXT : EVAL_INT16;
    std::int16_t shape = SHAPE_SCALAR;
    if (!isScalarKind(kind)) {
        const ArrayShape s = arrayShapeOf(driver_, ord);
        type = s.ints ? EVAL_INT16 : EVAL_REAL;
        shape = s.rows < 2 ? SHAPE_ARRAY_1D : SHAPE_ARRAY_2D;
        switch (checkedTraceType(ord)) {
        case cid::kMagSpectrum:
        case cid::kPhaseSpectrum: type = EVAL_REAL, shape = SHAPE_ARRAY_1D; break;
        case cid::kWaveform: type = EVAL_WAVEFORM, shape = SHAPE_ANY; break;
        case cid::kSpectrum: type = EVAL_SPECTRUM, shape = SHAPE_ANY; break;
        default: break;
        }
    }
    // The constraints are open only while the tag, type and shape are set.
    pin->lockConstraints(false);
    pin->tag(img.componentName(ord).c_str());
    pin->requireType(type);
    pin->requireShape(shape);
    pin->lockConstraints(true);
}

// Predicts the type and shape of an output without building a value. Integers leave as Int32,
// although addInputOrd asks for Int16 on the way in.
std::pair<std::int16_t, std::int16_t> IdNPort::outputTypeOf(int ord) const {
    const std::uint8_t kind = driver_->image().componentType(ord);
    if (isScalarKind(kind)) {
        return {kind == cid::kContinuous ? EVAL_REAL : kind == cid::kString ? EVAL_TEXT : EVAL_INT32, SHAPE_SCALAR};
    }
    const ArrayShape s = arrayShapeOf(driver_, ord);
    switch (traceTypeOf(ord)) {
    case 0: break;
    case cid::kMagSpectrum:
    case cid::kPhaseSpectrum: return {EVAL_REAL, SHAPE_ARRAY_1D};
    case cid::kWaveform: return {EVAL_WAVEFORM, SHAPE_ARRAY_1D};
    case cid::kSpectrum: return {EVAL_SPECTRUM, SHAPE_ARRAY_1D};
    // A trace type not listed here promises nothing about the output.
    default: return {EVAL_ANY, SHAPE_ANY};
    }
    int r1 = 0, r2 = 0, size = 0;
    const int shown = s.rows > 1 ? traceSize(ord, r1, r2, size) : 1;
    // A component of 3 rows with one row shown gives a one-dimensional array; with two rows shown,
    // or with the whole array put out, it gives a two-dimensional one.
    return {s.ints ? EVAL_INT32 : EVAL_REAL, shown == 1 || (shown < 1 && s.rows < 2) ? SHAPE_ARRAY_1D : SHAPE_ARRAY_2D};
}

// Builds an output container with the right class and size, named after the component; the
// elements are not filled in here.
Container* IdNPort::newOutputContainerFor(int ord) const {
    const std::uint8_t kind = driver_->image().componentType(ord);
    switch (kind) {
    case cid::kDiscrete:
    case cid::kInteger: return LongInt::new_()->name(driver_->image().componentName(ord).c_str());
    case cid::kContinuous: return Real::new_()->name(driver_->image().componentName(ord).c_str());
    case cid::kString: return CString::new_()->name(driver_->image().componentName(ord).c_str());
    case cid::kIntArray:
    case cid::kRealArray: break;
    default: raiseNamed(this, NamedError::componentTypeUnknown, kind);
    }
    Container* value = nullptr;
    const ArrayShape s = arrayShapeOf(driver_, ord);
    // Trace types are sized by their point count. Without one, traceSize decides between the whole
    // array and one or two displayed rows.
    if (const int type = checkedTraceType(ord)) {
        const int points = tracePoints(ord);
        value = type == cid::kWaveform   ? static_cast<Container*>(Waveform::new_())
                : type == cid::kSpectrum ? static_cast<Container*>(Spectrum::new_())
                                         : Real::new_()->numDims(1);
        value->curNumElements(points);
    } else {
        int r1 = 0, r2 = 0, size = 0;
        switch (traceSize(ord, r1, r2, size)) {
        // After the caution this case goes on as 0 does, with the full declared array.
        case -1: caution("Too many TRACEs for COMP, outputting entire array (not just displayed parts)"); [[fallthrough]];
        case 0: value = newDriverArray(s.ints, s.rows, s.columns); break;
        case 1: value = newDriverArray(s.ints, 1, size); break;
        case 2: value = newDriverArray(s.ints, 2, size); break;
        default: raiseNamed(this, NamedError::traceSizeAnswer);
        }
    }
    return value->name(driver_->image().componentName(ord).c_str());
}

// Inputs.

void IdNPort::copyArrayIn(int ord, Container* value) {
    const ArrayShape s = arrayShapeOf(driver_, ord);
    // Both factors are widened first, because 65535 x 65535 would overflow an int.
    const std::size_t cells = static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.columns);
    // Without a value the component is filled with zeros and its trace settings are left alone.
    if (!value) return driver_->setArray(ord, std::vector<double>(cells, 0.0));
    const std::string name = driver_->image().componentName(ord);
    const int type = checkedTraceType(ord);
    const auto wrongSize = [&](const char* line) {
        errAddInfo(line);
        errorNumberWithStr(416, "");
    };
    char line[200];
    std::vector<double> elements;
    // A setting is written only when the stored one differs.
    const auto setIfDiffers = [&](int slot, double v) {
        if (traceReal(ord, slot) != v) traceValue(ord, slot, v);
    };
    if (type == cid::kSpectrum) {
        const std::int32_t points = value->curNumElements();
        // A spectrum point takes two cells: a 2 x 100 component has 200 and accepts exactly 100
        // points.
        if (static_cast<std::size_t>(points) * 2 != cells) {
            std::snprintf(line, sizeof line, "Expected Spectrum input array of size %d for component '%.80s'", s.columns,
                          name.c_str());
            wrongSize(line);
        }
        // The cell count alone is not enough: a 4 x 50 component also has 200 cells but no
        // separate real and imaginary rows.
        if (s.rows != 2) {
            errAddInfo("Instrument Driver is not compatible with Xo Qel");
            std::snprintf(line, sizeof line,
                          "Component '%.80s' tracetype Spectrum must be array size 2 x n for n-long input Spectrum", name.c_str());
            errAddInfo(line);
            errorNumberWithStr(810, "bad component in ID file");
        }
        const double* pairs = doublesOf(value);
        elements.resize(cells);
        for (std::int32_t k = 0; k < points; ++k) {
            double re = pcxRealPart(pairs[2 * k], pairs[2 * k + 1]), im = pcxImagPart(pairs[2 * k], pairs[2 * k + 1]);
            if (s.ints) {
                for (double* part : {&re, &im})
                    if (!(*part > -32768.5 && *part < 32767.5)) errorNumberWithStr(403, "Int16");
                re = roundedHalfAway(re), im = roundedHalfAway(im);
            }
            elements[static_cast<std::size_t>(k)] = re;
            // The real parts fill the first row and the imaginary parts the second: with 3 points,
            // point 1 goes to elements 1 and 4.
            elements[static_cast<std::size_t>(points + k)] = im;
        }
    } else {
        Container* reals = value->as(Real::classRecord());
        if (!reals) errorNumberWithStrWithStr(464, value->typeStr(), "Real");
        const double* from = doublesOf(reals);
        elements.assign(from, from + reals->curNumElements());
        // A row of one row may come shorter: the rest is zeros.
        if (s.rows == 1 && elements.size() < cells) elements.resize(cells, 0.0);
        if (elements.size() != cells) {
            std::snprintf(line, sizeof line, "Expected input array of size %d x %d for component '%.80s'", s.rows, s.columns,
                          name.c_str());
            wrongSize(line);
        }
        // Only trace inputs are rounded, because their pins ask for Real, Waveform or Spectrum; a
        // plain integer array's pin already asks for Int16.
        if (s.ints && type != 0) {
            for (double& v : elements) {
                if (!(v > -32768.5 && v < 32767.5))
                    errorNumberWithStrWithStr(464, type == cid::kWaveform ? "Waveform" : "Spectrum", "Int16");
                v = roundedHalfAway(v);
            }
        }
    }
    // The size and range checks are over by now, so a value they refuse leaves the trace settings
    // as they were.
    const std::int32_t points = value->curNumElements();
    if (type == cid::kWaveform) {
        const double span = value->upperLimitAtDim(1) - value->lowerLimitAtDim(1);
        setIfDiffers(trace::kXMin, 0);
        // The span covers one interval fewer than there are points: 101 points over 0.02 give
        // 0.0002. A single point has no interval, and skipping it avoids a division by zero.
        if (points > 1 && traceReal(ord, trace::kXIncr) * (points - 1) != span) traceValue(ord, trace::kXIncr, span / (points - 1));
        setIfDiffers(trace::kXLog, 0);
    } else if (type != 0) {
        const double lower = value->lowerLimitAtDim(1), upper = value->upperLimitAtDim(1);
        const std::int32_t mapping = value->mappingAtDim(1);
        setIfDiffers(trace::kXMin, lower);
        if (points > 1) setIfDiffers(trace::kXIncr, (upper - lower) / (points - 1));
        const double xlog = traceReal(ord, trace::kXLog);
        // Any nonzero setting counts as logarithmic, so it is rewritten only when it disagrees
        // with the value's mapping.
        if (xlog != 0 && mapping != QDC_LOG) traceValue(ord, trace::kXLog, 0);
        else if (xlog == 0 && mapping == QDC_LOG) traceValue(ord, trace::kXLog, 1);
    }
    driver_->setArray(ord, elements);
}

// Outputs.

Container* IdNPort::arrayOut(int ord, int row) const {
    if (checkedTraceType(ord) != 0) return traceOut(ord, row);
    const ArrayShape s = arrayShapeOf(driver_, ord);
    ActionInterpreter& in = driver_->interpreter();
    if (s.rows == 1) {
        // As many elements as the row holds now, which an ENTER stopped at END may have cut short.
        const std::vector<double> elements = in.elements(ord);
        Container* value = newDriverArray(s.ints, 1, static_cast<int>(elements.size()));
        fillArray(value, elements);
        return value;
    }
    int r1 = 0, r2 = 0, size = 0;
    const int shown = traceSize(ord, r1, r2, size);
    std::vector<double> elements;
    Container* value = nullptr;
    // Only the displayed rows are fetched: r1 alone, or r1 followed by r2, each size elements
    // long.
    if (shown == 1 || shown == 2) {
        value = newDriverArray(s.ints, shown, size);
        elements = in.rowElements(ord, r1, size);
        if (shown == 2) {
            const std::vector<double> second = in.rowElements(ord, r2, size);
            elements.insert(elements.end(), second.begin(), second.end());
        }
    } else {
        // Any other answer from traceSize gives the whole declared array, with rows numbered from
        // 1 and appended in order.
        value = newDriverArray(s.ints, s.rows, s.columns);
        for (int r = 1; r <= s.rows; ++r) {
            const std::vector<double> each = in.rowElements(ord, r, s.columns);
            elements.insert(elements.end(), each.begin(), each.end());
        }
    }
    fillArray(value, elements);
    return value;
}

// Rebuilds a trace value, the reverse of copyArrayIn: the elements come from the component's rows
// and the x axis from its minimum, increment and log settings.
Container* IdNPort::traceOut(int ord, int row) const {
    const ArrayShape s = arrayShapeOf(driver_, ord);
    const std::string name = driver_->image().componentName(ord);
    ActionInterpreter& in = driver_->interpreter();
    const int type = checkedTraceType(ord);
    const int count = tracePoints(ord);
    const double xMin = traceReal(ord, trace::kXMin), xIncr = traceReal(ord, trace::kXIncr);
    const bool xLog = traceReal(ord, trace::kXLog) != 0;
    if (type == cid::kWaveform) {
        if (xLog)
            errorNumberWithStrWithStrWithStr(313, "Output from IDs of I/RTRACE components, traceType WAVEFORM, xlog true",
                                             "xlog must be false for component", name.c_str());
        auto* wave = static_cast<Waveform*>(Waveform::new_()->curNumElements(count));
        // Row 0 means no particular row was asked for, and the last one is used.
        fillArray(wave, in.rowElements(ord, row != 0 ? row : s.rows, count));
        // A single point or an increment of 0 gives no positive span, and the new waveform then
        // keeps the timebase it was created with.
        if (xIncr * (count - 1) > 0) wave->timebase(xIncr * (count - 1));
        return wave;
    }
    Container* value = nullptr;
    if (type == cid::kSpectrum) {
        // The real and imaginary parts are read from rows 1 and 2, so another row count raises 413
        // before anything is fetched.
        if (s.rows != 2) {
            char line[200];
            std::snprintf(line, sizeof line, "ID component '%.80s' with tracetype SPECTRUM must be an array of size 2,x",
                          name.c_str());
            errAddInfo(line);
            errAddInfo("SPECTRUMs require 2 rows of data (real/imag), component does not have 2 rows");
            errorNumberWithStr(413, "2");
        }
        const std::vector<double> re = in.rowElements(ord, 1, count), im = in.rowElements(ord, 2, count);
        value = Spectrum::new_()->curNumElements(count);
        double* pairs = writableDoubles(value);
        for (int k = 0; k < count; ++k) {
            // The driver holds real and imaginary parts, but a Spectrum stores magnitude and
            // phase, so each point is converted as its pair is written.
            pairs[2 * k] = cpxMagnitude(re[static_cast<std::size_t>(k)], im[static_cast<std::size_t>(k)]);
            pairs[2 * k + 1] = cpxPhase(re[static_cast<std::size_t>(k)], im[static_cast<std::size_t>(k)]);
        }
    } else {
        value = Real::new_()->numDims(1)->curNumElements(count);
        // Magnitude and phase spectra are plain Real arrays taken from row 1.
        fillArray(value, in.rowElements(ord, 1, count));
    }
    value->atDimPutMapping(1, xLog ? QDC_LOG : QDC_LINEAR);
    // The upper end lies count - 1 increments above the minimum: 11 points from 0 in steps of 100
    // end at 1000.
    value->atDimPutRange(1, xMin, xMin + (count - 1) * xIncr);
    return value;
}

}  // namespace qel
