#pragma once

// The legal value of a number typed into a driver panel's number dialog: clamped to the
// component's limits, snapped to its step grid or logarithmic sequence, and rounded to
// the digits the step has.

namespace qel {

// A step as a driver file holds it: linear, first is the size; logarithmic, first is the
// number of significant digits and second the steps per decade.
struct StepSpec {
    bool log = false;
    double first = 0;
    double second = 0;
};

// The component's own step snaps; a widget's own step clamps and rounds only. A value
// is left alone when the limits are not ordered or it is AUTO or INF.
double coerceFieldValue(bool componentStep, const StepSpec& step, double value, double lower, double upper);

double snapToStep(const StepSpec& step, double value, double lower);
// x rounded to n significant digits; 0.0 below one digit, x itself above 15.
double roundSignificant(double x, int n);
// x rounded at the decimal place of the step's last significant digit.
double roundToStepDigits(double x, double step);

}  // namespace qel
