/*
 * Feeds graphs whose first data pin supplies X, or the angle, for the traces on the later pins.
 * execute converts each input to Real, checks its size against the first, appends or replaces
 * points and finally tells the views. In X vs Y mode only trace 0 stores X curves and the others
 * borrow them; otherwise each trace stores its own, since a point's X then depends on that trace's
 * radius.
 */
#include "kinds/xygraphdev.h"

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "values/container.h"
#include "values/cpxparts.h"
#include "values/enum.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {

QEL_DEFINE_CLASS(XYGraphDev, nullptr);

Object* XYGraphDev::initialize() {
    XYDevice::initialize();
    maxNumTraces(maxTraces);
    return this;
}

const char* XYGraphDev::helpLinkName() const {
    return graphMode() == rectangularMode ? "XY_Plot" : XYDevice::helpLinkName();
}

XYGraphDev* XYGraphDev::maxNumTraces(int n) {
    // One pin more than the traces, for X: 12 traces need 13 inputs.
    maxNumInputs(static_cast<std::int16_t>(n + 1));
    return this;
}

const char* XYGraphDev::nextInputName() const {
    if (graphMode() == rectangularMode) return numberedInputName("YData");
    return numberedInputName(graphMode() == polarMode ? "RData" : "Trace");
}

// The base counts X as its trace 0, hence the shift: with inputs X, Y1 and Y2, trace 0 asks the
// base for 1 and gets pin 2.
std::int16_t XYGraphDev::pinNumberForTrace(int t) const { return XYDevice::pinNumberForTrace(t + 1); }

int XYGraphDev::traceNumberForPin(std::int16_t p) const {
    const int t = XYDevice::traceNumberForPin(p);
    // For the X pin the base gives 0, which becomes -1, the same answer as for no trace.
    return t < 0 ? -1 : t - 1;
}

const std::vector<TraceCurve*>& XYGraphDev::xmodelForTrace(int t) {
    return XYDevice::xmodelForTrace(graphMode() == rectangularMode ? 0 : t);
}

void XYGraphDev::addValidGraphModesTo(Enum* modes) {
    modes->addEnumStrValue("X vs Y Display", rectangularMode);
    modes->addEnumStrValue("Polar Display", polarMode);
}

Container* XYGraphDev::realInput(std::int16_t n, const char* which) {
    Container* v = n <= numInputs() ? inputAt(n)->signal() : nullptr;
    Container* r = v ? v->as(Real::classRecord()) : nullptr;
    if (r) return r;
    addErrorInfo(which);
    if (!v) errorNumberWithStrWithStrWithStr(400, "", "", "");
    errorNumberWithStrWithStrWithStr(464, v->typeStr(), Container::typeStrClass(Real::classRecord()), "");
}

namespace {

// One value is appended; more replace the curve, which then holds exactly them.
void put(TraceCurve& curve, const double* v, std::int32_t n) {
    if (n != 1) curve.clear();
    curve.reserveMore(n);
    for (std::int32_t k = 0; k < n; ++k) curve.append(v[k]);
}

std::int32_t xygraphdevElementsOf(const Container* c) { return c->isScalar() ? 1 : c->curNumElements(); }

}  // namespace

void XYGraphDev::execute() {
    XYDevice::execute();
    const bool polar = graphMode() != rectangularMode;
    Container* x = realInput(1, polar ? "on Angle Data input" : "on X Data input");
    if (x->numDims() > 1) errorNumberWithStr(303, "Scalar or Array 1D");
    // Arrays replace what was drawn; a pending family request skips this, so the earlier curves
    // stay beside the new ones.
    if (x->isArray() && !familyCurvesRequested()) clear();
    const std::int32_t n = xygraphdevElementsOf(x);
    const auto* xs = static_cast<const double*>(x->rawBits());
    const int traces = numTraces();
    for (int t = 0; t < traces; ++t) {
        Container* y = realInput(pinNumberForTrace(t), polar ? "on Radial Data input" : "on Y Data input");
        if (xygraphdevElementsOf(y) != n) {
            // Traces handled earlier in this run may already be filled, so all are emptied before
            // the error.
            clear();
            errorNumberWithStr(303, "same size");
        }
        if (y->numDims() > 1) errorNumberWithStr(303, "Scalar or Array 1D");
        if (familyCurvesRequested() || trace(t).ys.empty()) {
            trace(t).ys.push_back(new TraceCurve);
            if (t == 0 || polar) trace(t).xs.push_back(new TraceCurve);
        }
        const auto* ys = static_cast<const double*>(y->rawBits());
        if (!polar) {
            put(*trace(t).ys.back(), ys, n);
            if (t == 0) put(*trace(0).xs.back(), xs, n);
            continue;
        }
        const double f = trigFactorToRadians(runSession().angleUnit);
        TraceCurve& px = *trace(t).xs.back();
        TraceCurve& py = *trace(t).ys.back();
        if (n != 1) {
            px.clear();
            py.clear();
        }
        px.reserveMore(n);
        py.reserveMore(n);
        for (std::int32_t k = 0; k < n; ++k) {
            // Radius and angle become a cartesian point: in degrees, radius 2 at angle 90 lands at
            // about (0, 2).
            px.append(pcxRealPart(ys[k], f * xs[k]));
            py.append(pcxImagPart(ys[k], f * xs[k]));
        }
    }
    changedAt(Change::value, 0);
    // Cleared only after the loop, because each trace tests the request.
    clearFamilyRequest();
}

}  // namespace qel
