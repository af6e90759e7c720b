/*
 * Fits a curve to (x, y) points and writes the fitted points, the coefficients and a goodness
 * figure to three tagged outputs. execute checks the input, then hands it to fitLine for the four
 * kinds that reduce to a straight line or to fitPolynomial for the rest. Both fill a Result, which
 * execute copies to the outputs. The kind and the order live in value objects of their own, and
 * this object listens to the order so that an edit in the view is checked at once.
 */
#include "kinds/bivarregr.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kinds/coordinput.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/coord.h"
#include "values/enum.h"
#include "values/inferredtype.h"
#include "values/int.h"
#include "values/polyfit.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(BiVarRegr, "@@");

namespace {

const PropEnumEntry fits[] = {{"LIN", "Linear", BiVarRegr::linear},
                              {"LOG", "Logarithmic", BiVarRegr::logarithmic},
                              {"EXP", "Exponential", BiVarRegr::exponential},
                              {"PWR", "Power", BiVarRegr::power},
                              {"POLY", "Polynomial", BiVarRegr::polynomial},
                              {nullptr, nullptr, 0}};

// The value an output holds, a new one of that class when it holds none.
template <class V>
V* heldOn(OutputTerm* out) {
    // Reusing the held object spares an allocation on each run. One marked as alternate is
    // replaced, just like a value of another class.
    if (auto* held = dynamic_cast<V*>(out->signal()); held && !held->isAlternate()) return held;
    V* value = V::new_();
    out->replaceSignal(value);
    return value;
}

}  // namespace

// The fit collects its results here first, so an error raised while fitting leaves the Coeffs and
// Goodness outputs as they were. The constant term comes first in coeffs.
struct BiVarRegr::Result {
    std::vector<double> coeffs;
    double goodness = 0;
    std::vector<double> fitted;  // (x, y) pairs
};

Object* BiVarRegr::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(3);
    fit_ = Enum::new_();
    fit_->name("Regression Algorithm");
    // The table ends with a null name, which stops this loop; a new kind goes before that entry
    // and also needs a case in regrEqn and in the fitting code.
    for (const PropEnumEntry* e = fits; e->internalName; ++e) fit_->addEnumStrValue(e->internalName, e->value);
    fit_->enumValue(linear);
    order_ = static_cast<Int*>(Int::new_());
    order_->shortValue(2);
    // Being a dependent of the order is what brings its edits to updateBecauseChangedAt.
    order_->addDependent(this);
    return this;
}

Object* BiVarRegr::free() {
    if (fit_) fit_->free();
    // The link made in initialize is undone before the order object is freed.
    if (order_) order_->removeDependent(this);
    if (order_) order_->free();
    fit_ = nullptr;
    order_ = nullptr;
    return NPortDevice::free();
}

PropertyList* BiVarRegr::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<BiVarRegr>(list.get())
        .enumeration<&BiVarRegr::fit, &BiVarRegr::fit>("fit", "Fit Type", fits)
        .add<propInteger, &BiVarRegr::order, &BiVarRegr::order>("order", "Polynomial fit order");
    return list.release();
}

const char* BiVarRegr::helpLinkName() const {
    switch (fit()) {
        case logarithmic: return "logarithmic-regression";
        case exponential: return "exponential-regression";
        case power: return "power-curve-regression";
        case polynomial: return "polynomial-regression";
        default: return "linear-regression";
    }
}

void BiVarRegr::getAttributeFrom(const char* word, Stream* reader) {
    if (std::strcmp(word, "fit") != 0 && std::strcmp(word, "order") != 0) return NPortDevice::getAttributeFrom(word, reader);
    const char* text = reader->nextArg();
    std::strcmp(word, "fit") == 0 ? static_cast<Container*>(fit_)->str(text ? text : "")
                                  : static_cast<Container*>(order_)->str(text ? text : "");
}

std::int32_t BiVarRegr::fit() const { return fit_->enumValue(); }

BiVarRegr* BiVarRegr::fit(std::int32_t value) {
    fit_->enumValue(value);
    return this;
}

std::int32_t BiVarRegr::order() const { return order_->shortValue(); }

BiVarRegr* BiVarRegr::order(std::int32_t value) {
    if (value < 1) {
        // The valid order has to be stored first, because orderTooLow does not return: order(0)
        // leaves 1 behind and raises 404.
        order_->shortValue(1);
        orderTooLow();
    }
    order_->longValue(value);
    return this;
}

// An order typed into the view is checked as it arrives.
void BiVarRegr::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == order_) {
        if (order_->shortValue() < 1) {
            // The order is put back to 1 before changed() is called, so whoever hears of it reads
            // the corrected number. The error comes last because it leaves the method.
            order_->shortValue(1);
            order_->changed();
            orderTooLow();
        }
        setModified();
    }
    NPortDevice::updateBecauseChangedAt(sender, change, index);
}

void BiVarRegr::orderTooLow() const {
    addErrorInfo("polynomial fit must be >= 1");
    errorNumber(404);
}

const char* BiVarRegr::regrEqn() const {
    switch (fit()) {
        case linear: return "C0 + C1*x";
        case logarithmic: return "C0 + C1*log(x)";
        case exponential: return "C0 * exp(C1*x)";
        case power: return "C0 * x^C1";
        case polynomial: return "C0+C1*x+C2*x^2 ...";
        default: return "";
    }
}

NPortDevice* BiVarRegr::preRun() {
    NPortDevice::preRun();
    // Outputs that already hold a value are left alone here; execute replaces one of the wrong
    // class through heldOn.
    if (OutputTerm* out = outputTagged("OutCoords"); out && !out->signal()) {
        Coord* points = Coord::new_();
        points->numDims(1);
        points->numExplicitFields(2);
        out->signal(points);
    }
    if (OutputTerm* out = outputTagged("Coeffs"); out && !out->signal()) out->signal(Real::new_()->numDims(1));
    if (OutputTerm* out = outputTagged("Goodness"); out && !out->signal()) out->signal(Real::new_());
    return this;
}

void BiVarRegr::execute() {
    InputTerm* in = inputTagged("InCoords");
    if (!in) errorNumberWithStr(306, "'InCoords'");
    Container* value = in->signal();
    if (!value) errorNumber(400);
    if (value->isScalar()) errorNumberWithStrWithStr(413, "1", "");
    const Container* points = twoFieldPoints(this, value);
    const std::int32_t n = points->size();
    if (n < 2) {
        addErrorInfo("Must have at least 2 data points");
        errorNumber(400);
    }
    const auto* xy = static_cast<const double*>(points->rawBits());

    OutputTerm* out = outputTagged("OutCoords");
    if (!out) errorNumberWithStr(308, "'OutCoords'");
    Coord* fitted = heldOn<Coord>(out);
    if (fitted->numDims() != 1) fitted->numDims(1);
    fitted->numExplicitFields(2);
    fitted->curNumElements(n);

    const std::int32_t kind = fit();
    // This has to come before the fit: the last case in fitLine is a default that computes a power
    // curve, so an unknown kind would pass for one.
    if (kind < linear || kind > polynomial) raiseNamed(this, NamedError::unknownRegressionType);
    Result r;
    // Both fit routines write into fitted by index and do not grow it, so it needs its two numbers
    // per point now.
    r.fitted.resize(2 * static_cast<std::size_t>(n));
    if (kind == polynomial) {
        const std::int32_t m = order();
        // The order is checked again because the setter is not the only way in: orderComponent and
        // getAttributeFrom reach the object directly.
        if (m < 1) {
            order_->shortValue(1);
            orderTooLow();
        }
        // A polynomial of order m has m + 1 coefficients and needs at least as many points: three
        // points allow order 2, two points only order 1.
        if (m >= n) {
            addErrorInfo("polynomial order must be < number of points");
            errorNumberWithStr(403, "poly order");
        }
        fitPolynomial(m, xy, n, r);
    } else {
        fitLine(kind, xy, n, r);
    }
    // The Coord was given n elements of two fields above, which matches the 2 * n doubles copied
    // here.
    std::memcpy(fitted->writableBits(), r.fitted.data(), r.fitted.size() * sizeof(double));

    // Coeffs and Goodness may be absent and are then skipped, whereas a missing OutCoords output
    // is an error.
    if (OutputTerm* coeffs = outputTagged("Coeffs")) {
        Real* c = heldOn<Real>(coeffs);
        if (c->numDims() != 1) c->numDims(1);
        c->curNumElements(static_cast<std::int32_t>(r.coeffs.size()));
        std::memcpy(c->writableBits(), r.coeffs.data(), r.coeffs.size() * sizeof(double));
    }
    if (OutputTerm* goodness = outputTagged("Goodness")) {
        Real* g = heldOn<Real>(goodness);
        if (!g->isScalar()) g->numDims(0);
        g->realValue(r.goodness);
    }
}

void BiVarRegr::fitLine(std::int32_t kind, const double* xy, std::int32_t n, Result& r) const {
    // Taking logarithms makes each kind a straight line: logarithmic is linear in log x,
    // exponential gives log y = log C0 + C1*x, and power gives log y = log C0 + C1*log x.
    const bool logX = kind == logarithmic || kind == power, logY = kind == exponential || kind == power;
    const auto logOf = [this](double v, const char* line) {
        // Written as a negated test so that a NaN is refused along with zero and negative values.
        if (!(v > 0)) {
            addErrorInfo(line);
            errorNumberWithStr(501, "natural log");
        }
        return std::log(v);
    };
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = logX ? logOf(xy[2 * i], "One of the 'x' values is 0") : xy[2 * i];
        const double y = logY ? logOf(xy[2 * i + 1], "One of the 'y' values is 0") : xy[2 * i + 1];
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    const double count = n;
    // The sum of squared deviations of x, from running totals. For (1,3), (2,5), (3,7) it is 14 -
    // 36/3 = 2 and dxy is 34 - 90/3 = 4, so the slope is 2 and the intercept (15 - 12)/3 = 1.
    const double dxx = sxx - sx * sx / count;
    // No spread in x means a vertical line, and the slope would divide by zero.
    if (dxx == 0) errorNumber(511);
    const double dxy = sxy - sx * sy / count;
    const double c1 = dxy / dxx, a = (sy - c1 * sx) / count;
    // With y in logarithms the intercept is log C0, so it is raised back before it is used or
    // output.
    const double c0 = logY ? std::exp(a) : a;
    const double d = (syy - sy * sy / count) * dxx;
    // The squared correlation, between 0 and 1 apart from rounding. For kinds that take logarithms
    // it measures the straight line, not the curve in the original units. As dxx is not zero here,
    // d is zero when y has no spread, which a level line fits exactly.
    r.goodness = d == 0 ? 1.0 : dxy * dxy / d;
    r.coeffs = {c0, c1};
    for (std::int32_t i = 0; i < n; ++i) {
        // The outputs carry the original x. The logarithm below needs no check of its own, since
        // the first loop has already refused an x that is not positive.
        const double x = xy[2 * i];
        double y = 0;
        switch (kind) {
            case linear: y = c0 + c1 * x; break;
            case logarithmic: y = c0 + c1 * std::log(x); break;
            case exponential: y = c0 * std::exp(c1 * x); break;
            default: y = c0 * std::pow(x, c1); break;
        }
        r.fitted[2 * static_cast<std::size_t>(i)] = x;
        r.fitted[2 * static_cast<std::size_t>(i) + 1] = y;
    }
}

void BiVarRegr::fitPolynomial(std::int32_t m, const double* xy, std::int32_t n, Result& r) const {
    // The normal equations need the sums of powers of x up to 2m and one right-hand side per
    // coefficient: order 2 takes 5 and 3 entries.
    std::vector<double> p(2 * static_cast<std::size_t>(m) + 1), q(static_cast<std::size_t>(m) + 1);
    polyPowerSums(xy, n, m, p.data(), q.data());
    r.coeffs.resize(static_cast<std::size_t>(m) + 1);
    polyFromPowerSums(p.data(), q.data(), m, r.coeffs.data());
    // The first right-hand entry is the plain sum of y, so this is the mean of y without another
    // pass.
    const double mean = q[0] / n;
    double fitSum = 0, totalSum = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = xy[2 * i], y = xy[2 * i + 1];
        const double f = polyValue(r.coeffs.data(), m, x);
        r.fitted[2 * static_cast<std::size_t>(i)] = x;
        r.fitted[2 * static_cast<std::size_t>(i) + 1] = f;
        fitSum += (f - mean) * (f - mean);
        totalSum += (y - mean) * (y - mean);
    }
    // Points all at one level: the constant fits them exactly.
    if (totalSum == 0) {
        r.goodness = 1.0;
        std::fill(r.coeffs.begin() + 1, r.coeffs.end(), 0.0);
    } else {
        // The share of the variation of y about its mean that the fitted values reproduce; the
        // level case is split off above because it would divide by zero.
        r.goodness = fitSum / totalSum;
    }
}

NPortDevice* BiVarRegr::inferTypes() {
    // These types mirror what execute writes, so they must change together with it. Each is set
    // only when that output exists.
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newTypeShape(EVAL_COORD, SHAPE_ARRAY_1D));
    if (numOutputs() >= 2) setOutputInferredTypeAtTo(2, InferredType::newTypeShape(EVAL_REAL, SHAPE_ARRAY_1D));
    if (numOutputs() >= 3) setOutputInferredTypeAtTo(3, InferredType::newRealScalar());
    return NPortDevice::inferTypes();
}

}  // namespace qel
