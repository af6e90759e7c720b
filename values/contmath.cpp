#include "values/contmath.h"

#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/num.h"
#include "runtime/qdcconform.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(ContMath, "#@$",
                 QEL_METHOD("isEqualTo:", &ContMath::isEqualTo), QEL_METHOD("almostEqualTo:", &ContMath::almostEqualTo),
                 QEL_METHOD("isLessThan:", &ContMath::isLessThan),
                 QEL_METHOD("isGreaterThan:", &ContMath::isGreaterThan),
                 QEL_METHOD("isLessThanOrEqual:", &ContMath::isLessThanOrEqual),
                 QEL_METHOD("isGreaterThanOrEqual:", &ContMath::isGreaterThanOrEqual),
                 QEL_METHOD("isZero", &ContMath::isZero), QEL_METHOD("numCallees", &ContMath::numCallees));

Container* ContMath::asContainer() { return static_cast<Container*>(this); }

namespace {

enum class Relation { Equal, AlmostEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

bool holds(Relation relation, int r) {
    switch (relation) {
    case Relation::Less: return r < 0;
    case Relation::Greater: return r > 0;
    case Relation::LessOrEqual: return r <= 0;
    case Relation::GreaterOrEqual: return r >= 0;
    default: return r == 0;
    }
}

// The generic whole-value relation: every element pair, stepped by a's element size.
bool relate(Container* a, Container* b, Relation relation) {
    if (!b) a->errorNumberWithStr(999, " other is nil");
    const std::int16_t fields = a->numExplicitFields();
    const std::int32_t size = a->elementSize();
    const auto* pa = static_cast<const unsigned char*>(a->rawBits());
    const auto* pb = static_cast<const unsigned char*>(b->rawBits());
    auto test = [&](const void* x, const void* y) {
        if (relation == Relation::AlmostEqual) return a->almostEqualNumExplicitFields(x, y, fields);
        return holds(relation, a->compareNumExplicitFields(x, y, fields));
    };
    std::int32_t count = 1;
    std::ptrdiff_t stepA = 0, stepB = 0;
    if (a->isArray() && b->isArray()) {
        if (a->isMapped() && b->isMapped() && !a->areMappingsSame(b)) {
            if (relation == Relation::Equal || relation == Relation::AlmostEqual) return false;
            a->errorNumber(451);
        }
        if (!qdcConforms(b->vsp(), a->vsp(), QDC_SAME_SIZES)) a->errorNumber(416);
        count = a->curNumElements();
        stepA = stepB = size;
    } else if (a->isArray()) {
        count = a->curNumElements();
        stepA = size;
    } else if (b->isArray()) {
        count = b->curNumElements();
        stepB = size;
    }
    for (std::int32_t i = 0; i < count; ++i)
        if (!test(pa + i * stepA, pb + i * stepB)) return false;
    return true;
}

}  // namespace

bool ContMath::isEqualTo(Container* other) { return relate(asContainer(), other, Relation::Equal); }
bool ContMath::almostEqualTo(Container* other) { return relate(asContainer(), other, Relation::AlmostEqual); }
bool ContMath::isLessThan(Container* other) { return relate(asContainer(), other, Relation::Less); }
bool ContMath::isGreaterThan(Container* other) { return relate(asContainer(), other, Relation::Greater); }
bool ContMath::isLessThanOrEqual(Container* other) { return relate(asContainer(), other, Relation::LessOrEqual); }

bool ContMath::isGreaterThanOrEqual(Container* other) {
    return relate(asContainer(), other, Relation::GreaterOrEqual);
}

bool ContMath::isZero() {
    Container* self = asContainer();
    if (!self->isNumeric()) errorNumber(443);
    const auto* bytes = static_cast<const unsigned char*>(self->rawBits());
    const std::size_t n = static_cast<std::size_t>(self->elementSize()) * self->curNumElements();
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

int ContMath::compareNumExplicitFields(const void*, const void*, std::int16_t) const {
    subclassResponsibility("compare::numExplicitFields:");
}

bool ContMath::almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const {
    return compareNumExplicitFields(a, b, numFields) == 0;
}

ContMath* ContMath::concatResult(Container* other, Container* result) {
    Container* self = asContainer();
    if (self->isCoord() || !self->isVector() || !self->isMapped()) return this;
    const std::int32_t e = self->curNumElements();
    const double* range = self->rangeAtDim(1);
    const double from = range[0], thru = range[1];
    const double step = (thru - from) / e;
    if (!other) {
        result->atDimPutRange(1, from, thru);
    } else if (other->isScalar()) {
        result->atDimPutRange(1, from, thru + step);
    } else {
        if (!other->isVector()) errorNumber(412);
        const std::int32_t n = other->curNumElements();
        if (other->isMapped()) {
            const double* own = other->rangeAtDim(1);
            if (!numAlmostEqual((own[1] - own[0]) / n, step, 1e-7)) errorNumber(452);
        }
        result->atDimPutRange(1, from, from + (e + n) * step);
    }
    return this;
}

Container* ContMath::applyArgsCount(int, Container**, int) {
    errorNumberWithStr(440, asContainer()->typeStr());
}

Container* ContMath::buildArrayFreeCollectionOnError(Collection*, bool) {
    classRecord()->subclassResponsibility("buildArray:freeCollectionOnError:");
}

const char* dyadicOperatorText(long code) {
    static char text[32];
    switch (code) {
    case 10: return "!=";
    case 11: return "==";
    case 12: return "<";
    case 13: return ">";
    case 14: return "<=";
    case 15: return ">=";
    case 19: return "~=";
    case 20: return "NOT";
    case 21: return "OR";
    case 22: return "XOR";
    case 23: return "AND";
    case 100: return "+";
    case 101: return "-";
    case 102: return "*";
    case 103: return "/";
    case 104: return "^";
    case 105: return "MOD";
    case 106: return "DIV";
    default: std::snprintf(text, sizeof text, "Unknown dyadic %ld", code); return text;
    }
}

}  // namespace qel
