/*
 * Computes samples of a periodic function or a constant into a waveform. The settings live in
 * components made by initialize; the accessors and the property list read and write those same
 * components, so there is no second copy to keep in step. execute reads them, brings the phase to
 * radians, and evaluates the chosen shape at evenly spaced times. The aliasing check comes last,
 * when the samples are already in place.
 */
#include "kinds/vfuncgen.h"

#include <cmath>
#include <numbers>

#include "model/modelsession.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {

QEL_DEFINE_CLASS(VFuncGen, "@@@@@@@@C");

namespace {

using std::numbers::pi;

// The numbers here pass through the setter into function_, so they must agree with the list given
// to addEnum in initialize. The row of nulls ends the table.
const PropEnumEntry functions[] = {{"Sine", "Sine", VFuncGen::sine},
                                   {"Cosine", "Cosine", VFuncGen::cosine},
                                   {"Square", "Square", VFuncGen::square},
                                   {"Tri", "Triangle", VFuncGen::triangle},
                                   {"+Ramp", "Pos Ramp", VFuncGen::posRamp},
                                   {"-Ramp", "Neg Ramp", VFuncGen::negRamp},
                                   {"DcOnly", "DC only", VFuncGen::dcOnly},
                                   {nullptr, nullptr, 0}};
// These codes must match the ones in initialize and the cases in execute that convert the phase: 2
// for degrees, 1 for radians, 3 for gradians.
const PropEnumEntry units[] = {
    {"Deg", "Degrees", 2}, {"Rad", "Radians", 1}, {"Grad", "Gradians", 3}, {nullptr, nullptr, 0}};

// One period of each shape over x in [0, 2 pi): the phase has been made non-negative.
double squareAt(double theta) { return std::fmod(theta, (2 * pi)) < pi ? 1.0 : -1.0; }

// Starts at 0, peaks at 1 for pi/2, drops to -1 at 3 pi/2 and climbs back to 0. The pieces meet at
// the corners: at 3 pi/2 the second gives -3 + 2 and the third 3 - 4, both -1.
double triangleAt(double theta) {
    const double x = std::fmod(theta, (2 * pi));
    if (x < pi / 2) return x * (2 / pi);
    if (x <= 3 * pi / 2) return x * -(2 / pi) + 2;
    return x * (2 / pi) - 4;
}

// Adding pi before the fold moves the jump to the middle of the period: 0 gives 0, pi/2 gives 0.5,
// and at pi the fold returns to 0, so the value falls to -1.
double rampAt(double theta) { return std::fmod(theta + pi, (2 * pi)) * (1 / pi) - 1; }

}  // namespace

Object* VFuncGen::initialize() {
    NPortDevice::initialize();
    // One input for each of the eight components added below.
    maxNumInputs(8);
    maxNumOutputs(1);
    // The order of the names offered for new inputs.
    function_ = components.addEnum("Function",
                                   {{"Sine", sine},
                                    {"Cosine", cosine},
                                    {"Square", square},
                                    {"Tri", triangle},
                                    {"+Ramp", posRamp},
                                    {"-Ramp", negRamp},
                                    {"DcOnly", dcOnly}},
                                   cosine);
    frequency_ = components.addReal("Frequency", 200.0);
    amplitude_ = components.addReal("Amplitude", 1.0);
    offset_ = components.addReal("DcOffset", 0.0);
    // The starting unit comes from the session, whose mode has to use the same codes 1 to 3, as
    // execute raises an error for others.
    units_ = components.addEnum("Phase Units", {{"Deg", 2}, {"Rad", 1}, {"Grad", 3}}, modelSession().defaultTrigMode);
    phase_ = components.addReal("Phase", 0.0);
    span_ = components.addReal("Time Span", 0.02);
    points_ = components.addLong("Num Points", 256);
    return this;
}

PropertyList* VFuncGen::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    // Each accessor is named twice because reader and writer are overloads; the parameter types of
    // the template pick the right one.
    TypedProps<VFuncGen>(list.get())
        .enumeration<&VFuncGen::function, &VFuncGen::function>("function", "Function", functions)
        .real<&VFuncGen::frequency, &VFuncGen::frequency>("frequency", "Frequency")
        .real<&VFuncGen::amplitude, &VFuncGen::amplitude>("amplitude", "Amplitude")
        .real<&VFuncGen::dcOffset, &VFuncGen::dcOffset>("dcOffset", "DcOffset")
        .enumeration<&VFuncGen::phaseUnits, &VFuncGen::phaseUnits>("degRad", "Phase Units", units)
        .real<&VFuncGen::phaseShift, &VFuncGen::phaseShift>("phaseShift", "Phase")
        .real<&VFuncGen::interval, &VFuncGen::interval>("interval", "Time Span")
        .add<propInteger, &VFuncGen::numPoints, &VFuncGen::numPoints>("numPoints", "Num Points")
        .add<propBoolean, &VFuncGen::errorOnAlias, &VFuncGen::errorOnAlias, true>("errorOnAlias",
                                                                                  "Error on Alias");
    return list.release();
}

std::int32_t VFuncGen::function() const { return function_->enumValue(); }

VFuncGen* VFuncGen::function(std::int32_t ordinal) {
    function_->enumValue(ordinal);
    return this;
}

// Reals travel through pointers in both directions, the form in which the real entries of the
// property list take their accessors.
void VFuncGen::frequency(double* value) const { *value = frequency_->realValue(); }

VFuncGen* VFuncGen::frequency(const double* value) {
    frequency_->realValue(*value);
    return this;
}

void VFuncGen::amplitude(double* value) const { *value = amplitude_->realValue(); }

VFuncGen* VFuncGen::amplitude(const double* value) {
    amplitude_->realValue(*value);
    return this;
}

void VFuncGen::dcOffset(double* value) const { *value = offset_->realValue(); }

VFuncGen* VFuncGen::dcOffset(const double* value) {
    offset_->realValue(*value);
    return this;
}

std::int32_t VFuncGen::phaseUnits() const { return units_->enumValue(); }

VFuncGen* VFuncGen::phaseUnits(std::int32_t unit) {
    units_->enumValue(unit);
    return this;
}

void VFuncGen::phaseShift(double* value) const { *value = phase_->realValue(); }

VFuncGen* VFuncGen::phaseShift(const double* value) {
    phase_->realValue(*value);
    return this;
}

void VFuncGen::interval(double* value) const { *value = span_->realValue(); }

VFuncGen* VFuncGen::interval(const double* value) {
    span_->realValue(*value);
    return this;
}

std::int32_t VFuncGen::numPoints() const { return points_->longValue(); }

VFuncGen* VFuncGen::numPoints(std::int32_t n) {
    points_->longValue(n);
    return this;
}

// A plain flag and not a component, so no input can feed it.
VFuncGen* VFuncGen::errorOnAlias(bool on) {
    aliasCheck_ = on;
    return this;
}

NPortDevice* VFuncGen::preRun() {
    NPortDevice::preRun();
    keepWaveform("1");
    return this;
}

void VFuncGen::execute() {
    Waveform* wave = waveform();
    const std::int32_t n = sizeTo(wave, points_);
    const double span = spanTo(wave, span_);
    // The step is the span divided by the number of points, so the last sample lies one step
    // before the end of the span. The defaults give 0.02 / 256 = 78.125 microseconds, and at 200
    // Hz four periods of 64 samples.
    const double dt = span / n;
    const double f = positive(frequency_);
    double phase = phase_->realValue();
    const double a = amplitude_->realValue(), c = offset_->realValue();
    switch (const std::int32_t unit = units_->enumValue()) {
        case 1: break;
        // Degrees times pi/180, and below gradians times pi/200: 90 degrees and 100 gradians both
        // become about 1.5708.
        case 2: phase *= 0.017453292519943295; break;
        case 3: phase *= 0.015707963267948967; break;
        default: raiseNamed(this, NamedError::unknownPhaseUnit, unit);
    }
    const std::int32_t shape = function_->enumValue();
    // Relies on sine being the first and dcOnly the last value of the enumeration; a shape added
    // outside that range would be refused here.
    if (shape < sine || shape > dcOnly) raiseNamed(this, NamedError::unknownFunctionShape, shape);
    // The periodic shapes fold the phase into their first period from above.
    if (shape >= square && phase < 0) phase = std::fmod(phase, (2 * pi)) + (2 * pi);
    auto* x = static_cast<double*>(wave->writableBits());
    for (std::int32_t i = 0; i < n; ++i) {
        // For the folded shapes theta cannot be negative here, which they need because fmod keeps
        // the sign of its first argument: an unfolded phase of -pi/2 would make squareAt give 1
        // instead of -1. With the defaults, sample 16 lies at 1.25 ms, a quarter period, so theta
        // is pi/2.
        const double theta = ((i * dt) * f) * (2 * pi) + phase;
        double y = 0;
        switch (shape) {
            // Skips the scaling at the end of the loop, so a constant is the offset alone and the
            // amplitude has no effect.
            case dcOnly: x[i] = c; continue;
            case sine: y = std::sin(theta); break;
            case cosine: y = std::cos(theta); break;
            case square: y = squareAt(theta); break;
            case triangle: y = triangleAt(theta); break;
            case posRamp: y = rampAt(theta); break;
            // Only the falling ramp gets here, as the range check has ruled out unknown shapes.
            default: y = -rampAt(theta); break;
        }
        x[i] = y * a + c;
    }
    // The sampling rate must be more than twice the frequency. The defaults give 12800 against
    // 400; 8 points over the same span give exactly 400 and are refused. A constant has no
    // frequency to miss.
    if (aliasCheck_ && shape != dcOnly && n / span <= 2 * f)
        refuseSampling("This combination causes aliasing in the generated waveform.",
                       "Frequency, Num Points & Time Span.");
}

}  // namespace qel
