/*
 * Compares a test value with a reference, point by point, and gathers the points that fail.
 * execute finds the inputs by tag and calls compare, which checks the types and brings each case
 * to the same form: a run of points and a function giving the reference at a point. listFailures
 * then walks the points for all cases. The result is kept in failed_, and that decides which
 * outputs fire in queryOutputPinsState and propagate.
 */
#include "kinds/comparator.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "kinds/componentset.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/qdcconform.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/coord.h"
#include "values/enum.h"
#include "values/inferredtype.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(Comparator, "@@C");

namespace {

constexpr PropEnumEntry relations[] = {
    {"==", "==", 11}, {"!=", "!=", 10}, {">=", ">=", 15}, {"<=", "<=", 14}, {">", ">", 13}, {"<", "<", 12},
    {nullptr, nullptr, 0},
};

bool almostEqual(double t, double r) {
    // Equality is relative to the test value: 100 and 100.000005 differ by 5e-8 of it and count as
    // equal. A zero on either side leaves no scale to divide by, so then only exact equality
    // counts.
    if (t != 0 && r != 0) return std::fabs(t - r) / std::fabs(t) <= 1e-7;
    return t == r;
}

// Whether test value t fails the relation to reference r.
bool fails(double t, double r, std::int32_t relation) {
    // The answers are turned round, true meaning failure. Near-equal values are settled first: 5
    // against 5 fails "<" (12) but passes "<=" (14). A code outside the table fails every point.
    const bool same = almostEqual(t, r);
    switch (relation) {
        case 11: return !same;
        case 10: return same;
        case 12: return same || t > r;
        case 13: return same || t < r;
        case 14: return !same && t > r;
        case 15: return !same && t < r;
        default: return true;
    }
}

// Takes tiny values as zero, so noise around zero is not judged by its relative size. With a floor
// of 0.01, 0.008 and 0.003 both become 0 and are equal, though they differ by more than half.
double floored(double v, double floor) { return std::fabs(v) < floor ? 0 : v; }

Container* asReal(const NPortDevice* owner, Container* value) {
    Container* real = value->as(Real::classRecord());
    if (!real) owner->errorNumberWithStrWithStrWithStr(464, value->typeStr(), "Real", "");
    return real;
}

}  // namespace

Object* Comparator::initialize() {
    NPortDevice::initialize();
    maxNumInputs(2);
    maxNumOutputs(3);
    relationChoice_ = Enum::new_();
    for (const PropEnumEntry* e = relations; e->internalName; ++e)
        relationChoice_->addEnumStrValue(e->externalName, e->value);
    // The first table entry, "==", is the starting relation. The dependent is added after it, so
    // setting it up does not count as an edit.
    relationChoice_->enumValue(relations[0].value);
    relationChoice_->addDependent(this);
    return this;
}

Object* Comparator::free() {
    if (failureList_) failureList_->free();
    failureList_ = nullptr;
    freeChoice(relationChoice_, this);
    return NPortDevice::free();
}

PropertyList* Comparator::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Comparator>(list.get())
        .enumeration<&Comparator::relation, &Comparator::relation>("relation", "Compare operator", relations);
    return list.release();
}

std::int32_t Comparator::relation() const { return relationChoice_->enumValue(); }

Comparator* Comparator::relation(std::int32_t code) {
    // A code is accepted only if the table has it; the rest of the class can rely on relation()
    // being one of the six. An unchanged code sends no notice.
    for (const PropEnumEntry* e = relations; e->internalName; ++e)
        if (e->value == code) {
            if (code != relation()) {
                relationChoice_->enumValue(code);
                relationChoice_->changed();
            }
            return this;
        }
    raiseNamed(this, NamedError::noWordForEnumValue, code);
}

void Comparator::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == relationChoice_) setModified();
    NPortDevice::updateBecauseChangedAt(sender, change, index);
}

void Comparator::getAttributeFrom(const char* word, Stream* reader) {
    if (std::strcmp(word, "relation") != 0) return NPortDevice::getAttributeFrom(word, reader);
    // The word is matched against the internal names; a missing or unknown one raises an error and
    // leaves the relation as it was.
    const char* text = reader->nextString(1);
    for (const PropEnumEntry* e = relations; e->internalName; ++e)
        if (text && std::strcmp(e->internalName, text) == 0) {
            relation(e->value);
            return;
        }
    raiseNamed(this, NamedError::unknownEnumWord, text);
}

void Comparator::verifyInputTerminal(InputTerm* pin) {
    Container* value = pin->signal();
    // Coord values skip both checks, since compare has its own rules for them. Other data may have
    // at most one dimension and must be convertible to Real.
    if (pin->isDataPin() && value && !value->isCoord()) {
        if (value->numDims() > 1) errorNumberWithStr(412, "");
        if (!value->canBe(Real::classRecord())) errorNumberWithStrWithStrWithStr(464, value->typeStr(), "Real", "");
    }
    NPortDevice::verifyInputTerminal(pin);
}

void Comparator::execute() {
    InputTerm* ref = inputTagged("RefValue");
    if (!ref) raiseNamed(this, NamedError::requiredDataInputMissing, "'ref'");
    InputTerm* test = inputTagged("TestValue");
    if (!test) raiseNamed(this, NamedError::requiredDataInputMissing, "'test'");
    // The list is made once and refilled by each run; free releases it.
    if (!failureList_) {
        failureList_ = static_cast<Coord*>(Coord::new_());
        failureList_->numExplicitFields(2);
        failureList_->numDims(1);
        failureList_->curNumElements(0);
    }
    // The output shares this very list, so what compare puts in it shows there without a copy.
    if (OutputTerm* failures = outputTagged("Failures")) failures->sharedSignal(failureList_);
    // If compare raises an error, failed_ keeps the result of the run before.
    failed_ = !compare(this, ref->signal(), test->signal(), relation(), failureList_);
    // The values 1 and 0 are set once and stay. The result is told by which of the two pins fires,
    // not by a changing value.
    if (OutputTerm* passed = outputTagged("Passed"); passed && !passed->signal())
        passed->signal(static_cast<LongInt*>(LongInt::new_())->longValue(1));
    if (OutputTerm* failed = outputTagged("Failed"); failed && !failed->signal())
        failed->signal(static_cast<LongInt*>(LongInt::new_())->longValue(0));
}

namespace {

double rms(const double* values, std::int32_t n, std::int32_t stride) {
    double sum = 0;
    // The stride picks one field out of packed tuples: with values pointing at the last field and
    // a stride of 3, it reads that field of each triple. No values give 0, a floor that alters
    // nothing.
    for (std::int32_t k = 0; k < n; ++k) sum += values[k * stride] * values[k * stride];
    return n > 0 ? std::sqrt(sum / n) : 0;
}

// A failing point goes to the list whole.
bool listFailures(const double* points, std::int32_t n, std::int16_t fields, double floor, std::int32_t relation,
                  const std::function<double(const double*)>& referenceAt, Coord* failures) {
    // Emptied before each comparison, and the field count is set anew because points may be pairs
    // in one run and triples in the next.
    failures->zeroDataBlock();
    failures->numExplicitFields(fields);
    failures->curNumElements(0);
    bool passed = true;
    for (std::int32_t k = 0; k < n; ++k) {
        const double* point = points + static_cast<std::ptrdiff_t>(k) * fields;
        // The last field is the value to test; those before it are coordinates. Flooring serves
        // the comparison alone, and the point is listed with its original numbers. With no points
        // at all the comparison passes.
        if (!fails(floored(point[fields - 1], floor), floored(referenceAt(point), floor), relation)) continue;
        passed = false;
        failures->appendScalarValue(point);
    }
    return passed;
}

// Test points as (x, ..., value) against a constant, a mapped reference or a Coord list.
bool compareCoords(const NPortDevice* owner, Container* ref, Container* test, std::int32_t relation,
                   Coord* failures) {
    // A mapped test value arrives here too and is turned into points first.
    Container* points = test->isCoord() ? test : test->as(Coord::classRecord());
    if (!points) owner->errorNumberWithStrWithStrWithStr(464, test->typeStr(), "Coord", "");
    const std::int16_t fields = points->numExplicitFields();
    const auto* tuples = static_cast<const double*>(points->rawBits());
    const std::int32_t n = points->curNumElements();
    if (ref->isScalar() && !ref->isCoord()) {
        const double constant = asReal(owner, ref)->realValue();
        return listFailures(tuples, n, fields, 1e-5 * constant, relation, [&](const double*) { return constant; },
                            failures);
    }
    if (ref->isMapped()) {
        // The reference's elements are read as doubles below, so it must really be a Real, not
        // just mapped.
        auto* mapped = dynamic_cast<Real*>(ref);
        if (!mapped || !ref->conformsToDegree(test, QDC_SAME_SIZES)) {
            owner->addErrorInfo("for Coordinate Reference Value && Test Value");
            owner->errorNumber(415);
        }
        const double floor = 1e-5 * rms(static_cast<const double*>(ref->rawBits()), ref->curNumElements(), 1);
        return listFailures(tuples, n, fields, floor, relation,
                            [&](const double* point) { return mapped->evalRealAt(point); }, failures);
    }
    auto* list = static_cast<Coord*>(ref->isCoord() ? ref : ref->as(Coord::classRecord()));
    // Both lists must have the same number of fields, as the tuples are stepped through with one
    // common width.
    if (!list || list->numExplicitFields() != fields) {
        owner->addErrorInfo("for Coordinate Reference Value and Test Value");
        owner->errorNumber(435);
    }
    const auto* refTuples = static_cast<const double*>(list->rawBits());
    const std::int32_t m = list->curNumElements();
    // The first coordinate must not fall from one reference point to the next: 1, 2, 2, 3 is
    // accepted, 1, 3, 2 raises 453. This is settled before any lookup by coordinate.
    for (std::int32_t k = 1; k < m; ++k)
        if (refTuples[k * fields] < refTuples[(k - 1) * fields]) owner->errorNumberWithStr(453, "Coord list for 'ref value'");
    // Starts at the last field of the first tuple and steps a whole tuple, so the floor comes from
    // the values and not from the coordinates.
    const double floor = 1e-5 * rms(refTuples + fields - 1, m, fields);
    return listFailures(tuples, n, fields, floor, relation, [&](const double* point) { return list->evalRealAt(point); },
                        failures);
}

}  // namespace

bool Comparator::compare(const NPortDevice* owner, Container* ref, Container* test, std::int32_t relation,
                         Coord* failures) {
    // Both values are needed; a null one raises 400 before anything is read from it.
    if (!test) owner->errorNumber(400);
    if (!ref) owner->errorNumber(400);
    // Several fields are allowed for a Coord alone, whose last field is the value.
    if (!test->isCoord() && test->numExplicitFields() > 1) {
        owner->addErrorInfo("Test value must be a single-valued type");
        owner->errorNumberWithInt(434, 1);
    }
    if (test->isCoord() || test->isMapped()) return compareCoords(owner, ref, test, relation, failures);
    if (ref->isCoord()) {
        // A single number has no coordinate at which to look up the reference. An array can go on,
        // as compareCoords converts it to points.
        if (test->isScalar()) {
            owner->addErrorInfo("Cannot compare scalar Test signal against Coord Reference");
            owner->errorNumber(441);
        }
        return compareCoords(owner, ref, test, relation, failures);
    }
    const bool scalarRef = ref->isScalar();
    if (ref->numExplicitFields() > 1) {
        owner->addErrorInfo("Reference value must be a single-valued function");
        owner->errorNumberWithInt(434, 1);
    }
    // A scalar reference serves every element, so sizes need to agree only when the reference is
    // an array.
    if (!scalarRef && !ref->conformsToDegree(test, QDC_SAME_SIZES)) {
        owner->addErrorInfo("for Coordinate Reference Value and Test Value");
        owner->errorNumber(416);
    }
    Container* t = asReal(owner, test);
    Container* r = asReal(owner, ref);
    const auto* tv = static_cast<const double*>(t->rawBits());
    const auto* rv = static_cast<const double*>(r->rawBits());
    const std::int32_t n = t->curNumElements();
    const double floor = scalarRef ? 1e-5 * rv[0] : 1e-5 * rms(rv, r->curNumElements(), 1);
    // The failing points are (index, value).
    std::vector<double> points(static_cast<std::size_t>(n) * 2);
    // Gives plain arrays the same form as Coord points, with the index from 0 as coordinate: 5, 9
    // becomes (0, 5), (1, 9). The reference function below reads the index back from the first
    // field.
    for (std::int32_t k = 0; k < n; ++k) {
        points[static_cast<std::size_t>(k) * 2] = k;
        points[static_cast<std::size_t>(k) * 2 + 1] = tv[k];
    }
    return listFailures(points.data(), n, 2, floor, relation,
                        [&](const double* point) { return scalarRef ? rv[0] : rv[static_cast<std::int32_t>(point[0])]; },
                        failures);
}

bool Comparator::fires(const OutputTerm* pin) const {
    const char* tag = pin->tag();
    if (!tag) return false;
    // "Failures" fires on each run, even with an empty list; of "Passed" and "Failed" just one
    // does. Untagged pins do not fire.
    if (std::strcmp(tag, "Failures") == 0) return true;
    if (std::strcmp(tag, "Passed") == 0) return !failed_;
    if (std::strcmp(tag, "Failed") == 0) return failed_;
    return false;
}

void Comparator::queryOutputPinsState(std::uint8_t* fired) const {
    // Pins count from 1 and the array from 0, so fired needs room for numOutputs() entries.
    for (std::int16_t k = 1; k <= numOutputs(); ++k) fired[k - 1] = fires(outputAt(k)) ? 1 : 0;
}

NPortDevice* Comparator::propagate(InterpThread* thread) {
    for (std::int16_t k = 1; k <= numOutputs(); ++k) {
        OutputTerm* pin = outputAt(k);
        // Pins that carry no data are left to others. A data pin that does not fire is
        // invalidated, so a value from an earlier run does not pass for a new one.
        if (!pin->isDataPin()) continue;
        if (fires(pin))
            propagateOutputThread(pin, thread);
        else
            pin->invalidate();
    }
    return this;
}

NPortDevice* Comparator::inferTypes() {
    for (std::int16_t k = 1; k <= numOutputs(); ++k) {
        // Types are set by tag and not by position, matching what execute puts on each output: a
        // list of Coord points, and integer scalars for the two flags.
        const char* tag = outputAt(k)->tag();
        if (!tag) continue;
        if (std::strcmp(tag, "Failures") == 0)
            setOutputInferredTypeAtTo(k, InferredType::newTypeShape(EVAL_COORD, SHAPE_ARRAY_1D));
        else if (std::strcmp(tag, "Passed") == 0 || std::strcmp(tag, "Failed") == 0)
            setOutputInferredTypeAtTo(k, InferredType::newIntScalar());
    }
    return NPortDevice::inferTypes();
}

}  // namespace qel
