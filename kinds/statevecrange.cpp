// The limits and steps of a Panel Driver's components, as its number dialogs use them.

#include "instio/cidformat.h"
#include "instio/cidimage.h"
#include "kinds/statevec.h"
#include "runtime/namederrors.h"

namespace qel {

namespace comp = cid::component;

namespace {

constexpr int firstExpr = 8;
constexpr int secondExpr = 24;

}  // namespace

double StateVec::valueAtExpr(const std::uint8_t* expr) const {
    if (expr[0] != 0) return cidF64(expr + cid::kOperandValue);
    const int ord = cidI16(expr + cid::kOperandValue);
    // A number the driver file names by a component it does not have.
    if (!driver()->image().isComponent(ord)) raiseNamed(this, NamedError::componentTypeUnknown, ord);
    return valueAtOrd(ord);
}

// The range of a component whose limits are asked for.
static const std::uint8_t* rangeOf(const StateVec* o, int ord, const char* which) {
    const std::uint8_t* r = o->driver()->image().record(ord).data();
    switch (r[comp::kType]) {
    case cid::kInteger: return r + comp::kIntegerRange;
    case cid::kContinuous: return r + comp::kContinuousRange;
    case cid::kDiscrete: raiseNamed(o, NamedError::limitOfComponentKind, std::string(which) + " of discrete");
    case cid::kString: raiseNamed(o, NamedError::limitOfComponentKind, std::string(which) + " of string");
    default: raiseNamed(o, NamedError::componentTypeUnknown, r[comp::kType]);
    }
}

double StateVec::lowerLimitAtOrd(int ord) const { return valueAtExpr(rangeOf(this, ord, "lowerLimit") + cid::range::kLow); }

double StateVec::upperLimitAtOrd(int ord) const { return valueAtExpr(rangeOf(this, ord, "upperLimit") + cid::range::kHigh); }

const std::uint8_t* StateVec::stepAtOrd(int ord) const {
    const std::uint8_t* r = driver()->image().record(ord).data();
    if (r[comp::kType] == cid::kInteger) return r + comp::kIntegerRange + cid::range::kLog;
    if (r[comp::kType] == cid::kContinuous) return r + comp::kContinuousRange + cid::range::kLog;
    return nullptr;
}

StepSpec StateVec::stepOf(const std::uint8_t* spec) const {
    return {spec[0] != 0, valueAtExpr(spec + firstExpr), valueAtExpr(spec + secondExpr)};
}

}  // namespace qel
