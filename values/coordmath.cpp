// Coordinate maths: comparisons and operators on the last fields, concatenation,
// extremes, monotony and the built-in functions.

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/qdcconform.h"
#include "values/contmath.h"
#include "values/coord.h"
#include "values/equaltolerance.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/real.h"
#include "values/realmath.h"
#include "values/recmath.h"

namespace qel {

namespace {


bool isLogical(ExprOp op) {
    return op == ExprOp::LNOT || op == ExprOp::OR || op == ExprOp::XOR || op == ExprOp::AND;
}

bool isArithmetic(ExprOp op) {
    switch (op) {
    case ExprOp::ADD: case ExprOp::SUBTRACT: case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON:
    case ExprOp::MODULO: case ExprOp::DIV: return true;
    default: return false;
    }
}

Container* copyOf(const Container* value) { return static_cast<Container*>(value->copy()); }

}  // namespace

// Element comparisons

int Coord::compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const {
    // Only the last field decides: (5, 1) sorts before (2, 3). Null comes before non-null, two
    // nulls tie, and NaN in either last field answers 0.
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    const double x = static_cast<const double*>(a)[numFields - 1];
    const double y = static_cast<const double*>(b)[numFields - 1];
    return x > y ? 1 : (x < y ? -1 : 0);
}

bool Coord::almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const {
    return RealMath::fieldsAlmostEqual(a, b, numFields);
}

// Whole-value comparisons

bool Coord::compareWith(ExprOp op, Container* other) {
    // Shared body of the six comparisons. Records go to RecMath before any conversion to Coord is
    // tried.
    if (!other) raiseNamed(this, NamedError::otherIsNil);
    if (other->isRecord()) return RecMath::compareForFuncWithOther(op, this, other);
    Container* coord = other->as(classRecord());
    if (!coord) errorNumberWithStrWithStr(464, "value", typeStr());
    if (coord->numExplicitFields() != numExplicitFields()) errorNumber(435);
    // A scalar pairs with every element of an array; otherwise the abscissae must match.
    if (isScalar() == coord->isScalar() && !conformsToDegree(coord, QDC_SAME_MAPPINGS)) {
        if (op == ExprOp::EQ || op == ExprOp::AEQ) addErrorInfo("Values for independent variables must match");
        errorNumberWithStrWithStrWithStr(416, "", "", "");
    }
    // The qualified ContMath calls are needed: unqualified ones would reach the Coord methods,
    // which call compareWith again without end. The default case serves GE.
    switch (op) {
    case ExprOp::EQ: return ContMath::isEqualTo(coord);
    case ExprOp::AEQ: return ContMath::almostEqualTo(coord);
    case ExprOp::LT: return ContMath::isLessThan(coord);
    case ExprOp::GT: return ContMath::isGreaterThan(coord);
    case ExprOp::LE: return ContMath::isLessThanOrEqual(coord);
    default: return ContMath::isGreaterThanOrEqual(coord);
    }
}

bool Coord::isEqualTo(Container* other) { return compareWith(ExprOp::EQ, other); }
bool Coord::almostEqualTo(Container* other) { return compareWith(ExprOp::AEQ, other); }
bool Coord::isLessThan(Container* other) { return compareWith(ExprOp::LT, other); }
bool Coord::isGreaterThan(Container* other) { return compareWith(ExprOp::GT, other); }
bool Coord::isLessThanOrEqual(Container* other) { return compareWith(ExprOp::LE, other); }
bool Coord::isGreaterThanOrEqual(Container* other) { return compareWith(ExprOp::GE, other); }

// NaN counts as zero, and an empty value answers true.
bool Coord::isZero() {
    const int last = numExplicitFields() - 1;
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        const double y = tupleAt(i)[last];
        if (y != 0 && !std::isnan(y)) return false;
    }
    return true;
}

// Not the negation of isZero: last fields 0 and 2 fail both tests, an empty value passes both, and
// NaN makes this one false.
bool Coord::isNonZero() {
    const int last = numExplicitFields() - 1;
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        const double y = tupleAt(i)[last];
        if (y == 0 || std::isnan(y)) return false;
    }
    return true;
}

// The last fields as Reals

Container* Coord::lastFields() const {
    // Strips the tuples down to what the Real code works on: (1, 7), (2, 9) gives the array 7, 9.
    // The new container belongs to the caller.
    const int last = numExplicitFields() - 1;
    if (isScalar()) return Real::new_()->realValue(tupleAt(0)[last]);
    std::vector<double> values;
    for (std::int32_t i = 0; i < curNumElements(); ++i) values.push_back(tupleAt(i)[last]);
    return makeContainerWrapperFor(qdcCreateDouble1DArray(curNumElements(), values.data()));
}

// Inverse of lastFields, leaving the independent fields alone. reals must hold doubles, one per
// tuple.
void Coord::putLastFields(const Container* reals) {
    if (reals->curNumElements() != curNumElements()) errorNumberWithStrWithStrWithStr(416, "", "", "");
    const int fields = numExplicitFields();
    const auto* from = static_cast<const double*>(reals->rawBits());
    auto* to = static_cast<double*>(writableBits());
    // With 3 fields, element 2 goes to slot 2 * 3 + 3 - 1 = 8. The 64-bit index keeps the product
    // from overflowing.
    for (std::int32_t i = 0; i < curNumElements(); ++i) to[std::int64_t{i} * fields + fields - 1] = from[i];
    updateAlternates();
}

// Operators

Container* Coord::executeWithResult(ExprOp op, Container* right, Container* result) {
    // The Real code computes on the last fields alone; independent fields matter only for the
    // conformity check.
    if (curNumElements() == 0) errorNumber(400);
    if (right && right->isRecord()) return RecMath::executeGutsWithWithResult(op, this, right, result);
    if (!isLogical(op) && !isArithmetic(op)) raiseNamed(this, NamedError::coordUnknownFunction, static_cast<long>(op));
    if (!result) errorNumberWithStrWithStr(464, "target", typeStr());
    const auto mismatch = [&] { errorNumberWithStrWithStrWithStr(416, "", "", ""); };
    Owned<Container> theirs;
    if (op != ExprOp::LNOT) {
        if (!right) errorNumberWithStrWithStr(464, "operand", typeStr());
        // The target decides how the operand is read: a logical operator, Coord target or mapped
        // target needs a Coord with the same mappings, a plain Real target a Real of equal
        // dimensions and count.
        if (isLogical(op) || result->isCoord() || result->isMapped()) {
            Container* coord = right->as(classRecord());
            if (!coord) errorNumberWithStrWithStr(464, "operand", typeStr());
            if (!conformsToDegree(coord, QDC_SAME_MAPPINGS)) mismatch();
            theirs.reset(static_cast<Coord*>(coord)->lastFields());
        } else if (result->isReal()) {
            Container* real = right->as(Real::classRecord());
            if (!real) errorNumberWithStrWithStr(464, "operand", "Real");
            if (real->numDims() != numDims() || real->curNumElements() != curNumElements()) mismatch();
            // theirs frees what it holds, so it gets a copy and not the operand itself.
            theirs.reset(copyOf(real));
        } else {
            errorNumberWithStrWithStr(464, "target", typeStr());
        }
    }
    Owned<Container> mine(lastFields());
    if (isLogical(op)) {
        mine->executeWithResult(op, theirs.get(), result);
        return result;
    }
    // The arithmetic answer replaces mine first. For (1, 2) + (1, 5) mine goes from 2 to 7, then a
    // Coord target gets 7 as its last field and keeps its own independent fields.
    mine->executeWithResult(op, theirs.get(), mine.get());
    if (result->isCoord()) {
        static_cast<Coord*>(result)->putLastFields(mine.get());
    } else {
        result->conformTo(mine.get());
        std::memcpy(result->writableBits(), mine->rawBits(), sizeof(double) * static_cast<std::size_t>(curNumElements()));
    }
    return result;
}

// Joins the receiver's tuples and then other's into result, yet answers the receiver. A null other
// adds nothing.
ContMath* Coord::concatResult(Container* other, Container* result) {
    if (!result || !result->isCoord()) raiseNamed(this, NamedError::targetNotCoord);
    if (!result->isVector()) errorNumberWithInt(413, 1);
    Container* joined = nullptr;
    Owned<Container> copied;
    if (other) {
        joined = other->as(classRecord());
        if (!joined) errorNumberWithStrWithStr(464, "operand", typeStr());
        if (joined == result) {
            copied.reset(copyOf(joined));
            joined = copied.get();
        }
    }
    const std::int32_t own = curNumElements();
    const std::int32_t added = joined ? joined->curNumElements() : 0;
    // The first side with elements sets the field count: an empty 2-field receiver joined with
    // 3-field tuples gives 3 fields.
    const std::int16_t fields = own > 0 ? numExplicitFields() : added > 0 ? joined->numExplicitFields()
                                                                          : result->numExplicitFields();
    if (added > 0 && joined->numExplicitFields() != fields) errorNumber(435);
    // Read before the result, which may be the receiver, changes.
    const auto* mine = static_cast<const double*>(rawBits());
    std::vector<double> tuples(mine, mine + std::int64_t{own} * numExplicitFields());
    if (added > 0) {
        const auto* theirs = static_cast<const double*>(joined->rawBits());
        tuples.insert(tuples.end(), theirs, theirs + std::int64_t{added} * fields);
    }
    result->numExplicitFields(fields);
    result->curNumElements(own + added);
    if (!tuples.empty()) std::memcpy(result->writableBits(), tuples.data(), sizeof(double) * tuples.size());
    return this;
}

// Extremes, monotony, random values

std::int32_t Coord::extremeAt(bool greatest) const {
    // Strict tests keep the first of equal extremes: last fields 3, 1, 1 give index 1 for the
    // least. NaN at index 0 stays, since no comparison beats it; later ones are passed over. An
    // empty value answers 0, so callers must check before reading the tuple.
    const int last = numExplicitFields() - 1;
    std::int32_t at = 0;
    for (std::int32_t i = 1; i < curNumElements(); ++i) {
        const double y = tupleAt(i)[last];
        const double best = tupleAt(at)[last];
        if (greatest ? y > best : y < best) at = i;
    }
    return at;
}

// Answers the whole tuple with the least last field as a new scalar Coord, independent fields
// included.
Container* Coord::minimum() {
    if (curNumElements() == 0) errorNumber(400);
    return makeContainerWrapperFor(qdcCreateCoordScalar(numExplicitFields(), tupleAt(extremeAt(false))));
}

Container* Coord::maximum() {
    if (curNumElements() == 0) errorNumber(400);
    return makeContainerWrapperFor(qdcCreateCoordScalar(numExplicitFields(), tupleAt(extremeAt(true))));
}

// The x at which the last field is least, not the least x: (1, 9), (2, 4) answers 2. An empty
// vector answers 0.
Container* Coord::minX() {
    if (!isVector()) errorNumberWithInt(413, 1);
    return Real::new_()->realValue(curNumElements() == 0 ? 0.0 : tupleAt(extremeAt(false))[0]);
}

Container* Coord::maxX() {
    if (!isVector()) errorNumberWithInt(413, 1);
    return Real::new_()->realValue(curNumElements() == 0 ? 0.0 : tupleAt(extremeAt(true))[0]);
}

// Each independent field must rise strictly; the negated test also fails NaN. Fewer than two
// tuples pass.
bool Coord::isMonotonic() const {
    const int independent = numExplicitFields() - 1;
    for (std::int32_t i = 1; i < curNumElements(); ++i)
        for (int k = 0; k < independent; ++k)
            if (!(tupleAt(i)[k] > tupleAt(i - 1)[k])) return false;
    return true;
}

// Tests for even spacing, and a constant negative step passes too. Each step is compared with the
// first within equalTolerance: x of 0, 0.5, 1 passes, while 0, 1, 3 fails because 2 differs from
// 1.
bool Coord::isStrictMonotonic() const {
    if (curNumElements() < 2) return true;
    const int independent = numExplicitFields() - 1;
    for (int k = 0; k < independent; ++k) {
        const double step = tupleAt(1)[k] - tupleAt(0)[k];
        if (step == 0) return false;
        for (std::int32_t i = 2; i < curNumElements(); ++i)
            if (!numAlmostEqual(tupleAt(i)[k] - tupleAt(i - 1)[k], step, equalTolerance)) return false;
    }
    return true;
}

// Only the last field is replaced. With low 2 and high 6, a draw of 0.25 gives 2 + 0.25 * 4 = 3.
Coord* Coord::randomizeHighValue(double low, double high) {
    const int fields = numExplicitFields();
    auto* data = static_cast<double*>(writableBits());
    for (std::int32_t i = 0; i < curNumElements(); ++i)
        data[std::int64_t{i} * fields + fields - 1] = low + numRandomUnit() * (high - low);
    updateAlternates();
    return this;
}

// Built-in functions

namespace {

// For these codes applyArgsCount insists on evenly spaced x and exactly two fields before it runs
// them.
bool needsEvenSteps(FuncCode code) {
    switch (code) {
    case FuncCode::INTEGRAL: case FuncCode::DERIV: case FuncCode::DEFINTEGRAL: case FuncCode::DERIVAT:
    case FuncCode::POLYSMOOTH: case FuncCode::MEANSMOOTH: case FuncCode::FFT: return true;
    default: return false;
    }
}

// Functions whose answer is not a function of x: answered as they are.
bool answersAsItIs(FuncCode code) {
    const int c = static_cast<int>(code);
    switch (code) {
    case FuncCode::SIGNOF: case FuncCode::BIT: case FuncCode::SUM: case FuncCode::PRODUCT: case FuncCode::DEFINTEGRAL:
    case FuncCode::MININDEX: case FuncCode::MAXINDEX: case FuncCode::FFT: case FuncCode::RANDOMSEED:
    case FuncCode::TOTSIZE: return true;
    default: return (c >= 53 && c <= 59) || (c >= 108 && c <= 115);
    }
}

// The bound of a randomize argument as a scalar real.
double bound(const Container* self, Container* value) {
    Container* real = value ? value->as(Real::classRecord()) : nullptr;
    if (!real) self->errorNumberWithStrWithStr(464, value ? value->typeStr() : "nil", "Real");
    if (!real->isScalar()) self->errorNumber(410);
    return real->realValue();
}

}  // namespace

// Answers directly, through the parent class, or by running the Real version on the last fields
// and writing the outcome back. The answer may be this or a new container, so a caller must
// compare before freeing.
Container* Coord::applyArgsCount(FuncCode code, Container** args, int count) {
    switch (code) {
    case FuncCode::CONJ: case FuncCode::J: case FuncCode::POLY: case FuncCode::BITS: case FuncCode::DET:
    case FuncCode::INVERSE: case FuncCode::TRANSPOSE: case FuncCode::IDENTITY: case FuncCode::MINOR:
    case FuncCode::COFACTOR: case FuncCode::MATMULTIPLY: case FuncCode::MATDIVIDE: case FuncCode::IFFT:
        // There is no break here: this relies on the error call not returning, or control would
        // run into MINX.
        errorNumberWithStr(440, typeStr());
    case FuncCode::MINX: return minX();
    case FuncCode::MAXX: return maxX();
    case FuncCode::MIN: return minimum();
    case FuncCode::MAX: return maximum();
    case FuncCode::RANDOMIZE:
        if (count == 2) return randomizeHighValue(bound(this, args[0]), bound(this, args[1]));
        return randomizeHighValue(0, 1);
    case FuncCode::INIT: case FuncCode::ROTATE: case FuncCode::CONCAT: case FuncCode::STRUP: case FuncCode::STRDOWN:
    case FuncCode::STRFROMTHRU: case FuncCode::STRFROMLEN: case FuncCode::STRPOSSTR: case FuncCode::STRPOSCHAR:
    case FuncCode::STRLEN: case FuncCode::STRREV: case FuncCode::STRTRIM:
        return super::applyArgsCount(code, args, count);
    case FuncCode::SORT: {
        // A first argument of zero selects direction 1; a missing or nonzero one selects 0. The
        // field defaults to the last.
        const int direction = count >= 1 && args[0] && args[0]->isZero() ? 1 : 0;
        auto field = static_cast<std::int16_t>(numExplicitFields() - 1);
        if (count == 2 && args[1]) {
            Container* which = args[1];
            if (!which->isScalar()) errorNumber(410);
            if (which->isCString()) {
                const char* name = which->str();
                static const char letters[] = "XYZW";
                // strchr also matches the terminating null, so an empty name would be found at
                // index 4; the test of *name below rejects it. Only the first letter counts: "y"
                // selects field 1.
                const char* at = std::strchr(letters, std::toupper(static_cast<unsigned char>(*name)));
                if (!*name || !at) errorNumberWithStrWithStr(405, "field", name);
                field = static_cast<std::int16_t>(at - letters);
            } else {
                field = static_cast<std::int16_t>(which->longValue());
            }
        }
        return sortField(direction, field);
    }
    default: break;
    }
    const bool evenSteps = needsEvenSteps(code);
    if (evenSteps) {
        if (!isStrictMonotonic()) {
            addErrorInfo("X coords must be equi-distant");
            errorNumber(463);
        }
        if (numExplicitFields() != 2) errorNumberWithStrWithStr(502, funcNameForCode(code), "2D coords");
    }
    Owned<Container> reals(lastFields());
    const std::int32_t n = curNumElements();
    if (evenSteps && isVector() && n > 0) {
        const double first = tupleAt(0)[0];
        // The Real functions get x as a range ending one step past the last point: x of 0, 1, 2
        // has step 1 and range 0 to 3. A single point gets step 0, which avoids dividing by zero.
        const double step = n > 1 ? (tupleAt(n - 1)[0] - first) / (n - 1) : 0;
        reals->atDimPutRange(1, first, tupleAt(n - 1)[0] + step);
    }
    // passed holds bare pointers to what held owns, so held must live until the call below is
    // over.
    std::vector<Owned<Container>> held;
    std::vector<Container*> passed;
    for (int i = 0; i < count; ++i) {
        Container* a = args ? args[i] : nullptr;
        if (a && a->isCoord()) {
            held.emplace_back(static_cast<Coord*>(a)->lastFields());
            a = held.back().get();
        }
        passed.push_back(a);
    }
    // The answer may be reals itself or another container. made owns it only in the second case,
    // so reals is not freed twice.
    Container* answer = reals->applyArgsCount(code, passed.empty() ? nullptr : passed.data(), count);
    Owned<Container> made(answer != reals.get() ? answer : nullptr);
    // An alternate must not be freed here: made lets go of it without deleting and takes a copy
    // instead.
    if (answer && answer->isAlternate()) {
        made.release();
        made.reset(copyOf(answer));
        answer = made.get();
    }
    if (answersAsItIs(code)) return made ? made.release() : reals.release();
    if (code == FuncCode::DERIVAT) {
        // The even-step check guarantees two fields, so tuple[1] exists. The answer pairs the
        // requested point with the derivative: point 3 and result 6 give (3, 6).
        std::vector<double> tuple(static_cast<std::size_t>(numExplicitFields()), 0.0);
        tuple[0] = count >= 2 && args[1] ? args[1]->realValue() : 0.0;
        tuple[1] = static_cast<const double*>(answer->rawBits())[0];
        return makeContainerWrapperFor(qdcCreateCoordScalar(numExplicitFields(), tuple.data()));
    }
    Container* real = answer ? answer->as(Real::classRecord()) : nullptr;
    if (!real) errorNumberWithStrWithStr(464, answer ? answer->typeStr() : "nil", "Coord");
    // What remains must answer one value per element; putLastFields raises an error if the counts
    // differ.
    putLastFields(real);
    return this;
}

}  // namespace qel
