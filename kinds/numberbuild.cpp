/*
 * Joins separate numbers into composite values and splits such values up again. A run checks its
 * inputs and hands newly made containers to the outputs. The raw data of a composite is
 * interleaved, all parts of one element side by side, and the loops here index it that way. The
 * polar classes inherit everything from their rectangular bases and answer only pairType
 * differently. Failed checks raise an error and do not return, which the lines after them count
 * on.
 */
#include "kinds/numberbuild.h"

#include <numbers>
#include <string>
#include <vector>

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/qdcconform.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/coord.h"
#include "values/hal.h"
#include "values/inferredtype.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/runsession.h"

namespace qel {

QEL_DEFINE_CLASS(ToCoord, nullptr);
QEL_DEFINE_CLASS(ToCpx, nullptr);
QEL_DEFINE_CLASS(ToPcx, nullptr);
QEL_DEFINE_CLASS(FromCoord, nullptr);
QEL_DEFINE_CLASS(FromCpx, nullptr);
QEL_DEFINE_CLASS(FromPcx, nullptr);

namespace {

using std::numbers::pi;

// The letter of the k-th coordinate (from 0): X, Y, Z, then W, V, U ... backwards.
std::string coordLetter(int k) {
    if (k <= 2) return std::string(1, static_cast<char>('X' + k));
    // k = 3 gives W and k = 25 gives A; beyond that come two letters, so 26 gives AA and 27 gives
    // AB.
    if (k <= 25) return std::string(1, static_cast<char>('Z' - k));
    return {static_cast<char>(k / 26 + 64), static_cast<char>(k % 26 + 65)};
}

std::string coordPinName(int k) { return coordLetter(k) + " Data"; }

// Radians per unit of the run's angle unit (1 radians, 2 degrees, 3 gradians).
double toRadians() {
    switch (runSession().angleUnit) {
        case 2: return pi / 180;
        case 3: return pi / 200;
        default: return 1;
    }
}

// The value takes the pattern's dimensions and sizes.
void takeShape(Container* value, const Container* pattern) {
    const std::int16_t n = pattern->numDims();
    if (value->numDims() != n) value->numDims(n);
    // A scalar has no sizes to set; dimensions are numbered from 1.
    if (n == 0) return;
    std::vector<std::int32_t> sizes;
    for (std::int16_t d = 1; d <= n; ++d) sizes.push_back(pattern->dimSizeAt(d));
    value->dimSizes(sizes.data());
}

// Data pins are renamed from the end down towards the one that goes.
template <class Pin>
void shiftNamesDown(const std::vector<Pin*>& pins, std::size_t gone) {
    // Going from the end lets each pin read its predecessor's name before that one changes: with
    // X, Y, Z, W and Y going, W becomes Z and then Z becomes Y. The list must hold at least one
    // pin, since size() - 1 would wrap round on an empty one.
    for (std::size_t k = pins.size() - 1; k > gone; --k) {
        Pin* pin = pins[k];
        const bool locked = pin->nameLocked();
        pin->lockName(false);
        pin->name(pins[k - 1]->name());
        pin->lockName(locked);
        if (pins[k - 1]->tag()) pin->tag(std::string(pins[k - 1]->tag()).c_str());
        pin->changed(Change::title);
    }
}

void failNotOneDimensional(const NPortDevice* owner) {
    owner->addErrorInfo("Input is greater than a one-dimensional array");
    owner->errorNumber(412);
}

// The value's data as doubles, or 464 when as() gives no Real. The pointer leads into the storage
// of the container, so it must not be used once that is freed or resized.
const double* realsOf(const NPortDevice* owner, Container* value) {
    Container* reals = value->as(Real::classRecord());
    if (!reals) owner->errorNumberWithStrWithStr(464, value->typeStr(), "Real");
    return static_cast<const double*>(reals->rawBits());
}

}  // namespace

// Build Coord

Object* ToCoord::initialize() {
    NPortDevice::initialize();
    maxNumInputs(maxFields);
    maxNumOutputs(1);
    return this;
}

// Names the input that would be added next: the count of present data inputs serves as the index
// from 0, so with X and Y there the answer is Z Data. The caller takes over the list.
StrArray* ToCoord::dataInputNames() const {
    Owned<StrArray> names(StrArray::new_());
    names->addStr(coordPinName(numDataInputs()).c_str());
    return names.release();
}

InputTerm* ToCoord::addDataInputAt(const char* name, std::int16_t n) {
    InputTerm* pin = NPortDevice::addDataInputAt(name, n);
    pin->lockConstraints(false);
    pin->requireType(EVAL_REAL);
    pin->lockConstraints(true);
    // execute finds the inputs by this tag; only the first character of the name goes into it, and
    // an empty name leaves the tag alone.
    if (name && *name) pin->tag(std::string(1, *name).c_str());
    return pin;
}

// n counts all inputs, while the renaming works on data pins alone, so the pin's place among these
// is worked out first. The names move before the base class removes the pin, while the collected
// pointers still lead to live pins.
NPortDevice* ToCoord::deleteInput(std::int16_t n) {
    std::vector<InputTerm*> data;
    std::size_t gone = 0;
    for (std::int16_t k = 1; k <= numInputs(); ++k) {
        if (!inputAt(k)->isDataPin()) continue;
        if (k == n) gone = data.size();
        data.push_back(inputAt(k));
    }
    if (n >= 1 && n <= numInputs() && inputAt(n)->isDataPin()) shiftNamesDown(data, gone);
    return NPortDevice::deleteInput(n);
}

void ToCoord::execute() {
    if (numOutputs() < 1) errorNumberWithStr(308, "Coord");
    std::vector<Container*> values;
    const char* const missing[] = {"-- First input signal must be non-nil", "-- Second input signal must be non-nil"};
    // Inputs are taken by letter, not by position. X and Y are required; the first letter missing
    // after them ends the search, so the values collected belong to consecutive coordinates.
    for (int k = 0; k < maxFields; ++k) {
        const std::string tag = coordLetter(k);
        InputTerm* pin = inputTagged(tag.c_str());
        if (!pin) {
            if (k < 2) errorNumberWithStr(306, tag.c_str());
            break;
        }
        if (!pin->signal()) errorNumberWithStr(400, k < 2 ? missing[k] : "-- All input signals must be non-nil");
        values.push_back(pin->signal());
    }
    if (values[0]->numDims() > 1) failNotOneDimensional(this);
    for (Container* v : values)
        if (v->numDims() > 1) failNotOneDimensional(this);
    // Copies, for the scalars among them are spread to the arrays' shape in place.
    std::vector<Owned<Container>> copies;
    std::vector<Container*> parts;
    for (Container* v : values) {
        copies.emplace_back(static_cast<Container*>(v->copy()));
        parts.push_back(copies.back().get());
    }
    outputAt(1)->replaceSignal(Coord::buildCoordCount(parts.data(), static_cast<std::int16_t>(parts.size())));
}

// An output type is set here only when all data inputs share one shape that execute would accept.
// A scalar next to an array leaves it unset, though the run spreads the scalar; an input with
// nothing inferred counts as SHAPE_ANY.
NPortDevice* ToCoord::inferTypes() {
    std::int16_t shape = -1;
    bool same = numDataInputs() > 0;
    for (std::int16_t k = 1; same && k <= numInputs(); ++k) {
        if (!inputAt(k)->isDataPin()) continue;
        std::int16_t type = 0, one = 0;
        const InferredTypeRef in(inputInferredTypeAt(k));
        if (in) in->queryUnionShape(type, one);
        else one = SHAPE_ANY;
        same = shape < 0 || shape == one;
        shape = one;
    }
    if (same && numOutputs() >= 1 && (shape == SHAPE_SCALAR || shape == SHAPE_ARRAY_1D || shape == SHAPE_ANY))
        setOutputInferredTypeAtTo(1, InferredType::newTypeShape(EVAL_COORD, shape));
    return NPortDevice::inferTypes();
}

// Build Complex, Build PComplex

Object* ToCpx::initialize() {
    NPortDevice::initialize();
    maxNumInputs(2);
    maxNumOutputs(1);
    return this;
}

// The one point where the two builds differ: execute and inferTypes ask this for the type to make,
// and execute takes the polar type as the sign to convert phases.
std::int16_t ToCpx::pairType() const { return EVAL_COMPLEX; }
std::int16_t ToPcx::pairType() const { return EVAL_PCOMPLEX; }

void ToCpx::execute() {
    const bool polar = pairType() == EVAL_PCOMPLEX;
    Container* first = numInputs() >= 1 ? inputAt(1)->signal() : nullptr;
    Container* second = numInputs() >= 2 ? inputAt(2)->signal() : nullptr;
    if (!first) errorNumberWithStr(400, polar ? "at input 1" : "at input 1 ");
    if (!second) errorNumberWithStr(400, polar ? "at input 2" : "at input 2 ");
    if (numOutputs() < 1) errorNumberWithStr(308, polar ? "PComplex" : "Complex");
    Owned<Container> a(static_cast<Container*>(first->copy()));
    Owned<Container> b(static_cast<Container*>(second->copy()));
    Container* both[] = {a.get(), b.get()};
    // A scalar beside an array of 5 is spread to 5 elements here. The loop below indexes both
    // copies by one count, so it relies on their sizes agreeing from here on.
    if (!first->conformsToDegree(second, QDC_SAME_SIZES)) Hal::makeConformalCount(both, 2);
    const double* x = realsOf(this, a.get());
    const double* y = realsOf(this, b.get());
    Owned<Container> pairs(Container::ofType(pairType()));
    takeShape(pairs.get(), a.get());
    auto* out = static_cast<double*>(pairs->writableBits());
    // Only the second part, the phase, is scaled: in degrees, 90 is stored as 90 * pi / 180, about
    // 1.5708.
    const double unit = polar ? toRadians() : 1;
    for (std::int32_t e = 0; e < pairs->curNumElements(); ++e) {
        out[2 * e] = x[e];
        out[2 * e + 1] = y[e] * unit;
    }
    if (polar) static_cast<PComplex*>(pairs.get())->normalizePcx();
    outputAt(1)->replaceSignal(pairs.release());
}

NPortDevice* ToCpx::inferTypes() {
    if (numOutputs() >= 1 && numInputs() >= 2) {
        std::int16_t t1 = 0, s1 = SHAPE_ANY, t2 = 0, s2 = SHAPE_ANY;
        if (const InferredTypeRef in{inputInferredTypeAt(1)}) in->queryUnionShape(t1, s1);
        if (const InferredTypeRef in{inputInferredTypeAt(2)}) in->queryUnionShape(t2, s2);
        // The type is certain whatever the inputs bring, so only the shape falls back to SHAPE_ANY
        // when the two differ.
        setOutputInferredTypeAtTo(1, InferredType::newTypeShape(pairType(), s1 == s2 ? s1 : std::int16_t{SHAPE_ANY}));
    }
    return NPortDevice::inferTypes();
}

// UnBuild Coord

Object* FromCoord::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(ToCoord::maxFields);
    return this;
}

StrArray* FromCoord::dataOutputNames() const {
    Owned<StrArray> names(StrArray::new_());
    names->addStr(coordPinName(numDataOutputs()).c_str());
    return names.release();
}

// The later outputs move up a name before the pin goes, so X, Y, Z without the first becomes X, Y.
NPortDevice* FromCoord::deleteOutput(std::int16_t n) {
    std::vector<OutputTerm*> data;
    std::size_t gone = 0;
    for (std::int16_t k = 1; k <= numOutputs(); ++k) {
        if (!outputAt(k)->isDataPin()) continue;
        if (k == n) gone = data.size();
        data.push_back(outputAt(k));
    }
    if (n >= 1 && n <= numOutputs() && outputAt(n)->isDataPin()) shiftNamesDown(data, gone);
    return NPortDevice::deleteOutput(n);
}

void FromCoord::execute() {
    Container* in = numInputs() >= 1 ? inputAt(1)->signal() : nullptr;
    if (!in) errorNumberWithStrWithStr(400, "on input terminal", " 'Coord Data'");
    Container* coord = in->as(Coord::classRecord());
    if (!coord) errorNumberWithStrWithStr(464, in->typeStr(), "Coord");
    const std::int16_t fields = coord->numExplicitFields();
    // Fields go to the data outputs by their order, not by tag or name; other pins are left out of
    // the count.
    std::vector<OutputTerm*> outs;
    for (std::int16_t k = 1; k <= numOutputs(); ++k)
        if (outputAt(k)->isDataPin()) outs.push_back(outputAt(k));
    const auto d = static_cast<std::int16_t>(outs.size());
    // Only a caution, after which the run goes on: surplus fields are dropped and surplus outputs
    // emptied.
    if (d != fields)
        cautionWithIntWithInt("Num of coord dimensions of input '%d' different than number outputs '%d', ignoring excess",
                              fields, d);
    const auto* tuples = static_cast<const double*>(coord->rawBits());
    for (std::int16_t i = 0; i < d; ++i) {
        if (i >= fields) {
            outs[static_cast<std::size_t>(i)]->replaceSignal(nullptr);
            continue;
        }
        Owned<Container> part(Real::new_());
        takeShape(part.get(), coord);
        auto* x = static_cast<double*>(part->writableBits());
        // Field i of element e lies at e * fields + i: with 3 fields, Y of the third element is at
        // 2 * 3 + 1 = 7.
        for (std::int32_t e = 0; e < coord->curNumElements(); ++e) x[e] = tuples[e * fields + i];
        outs[static_cast<std::size_t>(i)]->replaceSignal(part.release());
    }
}

NPortDevice* FromCoord::inferTypes() {
    std::int16_t type = 0, shape = SHAPE_ANY;
    if (const InferredTypeRef in{numInputs() >= 1 ? inputInferredTypeAt(1) : nullptr}) in->queryUnionShape(type, shape);
    // Each element gives one number to each output, so the outputs are Reals of the input's shape.
    for (std::int16_t k = 1; k <= numOutputs(); ++k)
        if (outputAt(k)->isDataPin()) setOutputInferredTypeAtTo(k, InferredType::newTypeShape(EVAL_REAL, shape));
    return NPortDevice::inferTypes();
}

// UnBuild Complex, UnBuild PComplex

Object* FromCpx::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(2);
    return this;
}

std::int16_t FromCpx::pairType() const { return EVAL_COMPLEX; }
std::int16_t FromPcx::pairType() const { return EVAL_PCOMPLEX; }

void FromCpx::execute() {
    const bool polar = pairType() == EVAL_PCOMPLEX;
    Container* in = numInputs() >= 1 ? inputAt(1)->signal() : nullptr;
    if (!in) errorNumberWithStrWithStr(400, "on input terminal", polar ? " 'PComplex'" : " 'Complex'");
    Container* pairs = in->asType(pairType());
    if (!pairs) errorNumberWithStrWithStr(464, in->typeStr(), Container::strForType(pairType()));
    const auto* xy = static_cast<const double*>(pairs->rawBits());
    // The inverse of the build's factor, so a phase of pi / 2 leaves as 90 in degrees.
    const double unit = polar ? 1 / toRadians() : 1;
    for (std::int16_t part = 0; part < 2 && part < numOutputs(); ++part) {
        Owned<Container> reals(Real::new_());
        takeShape(reals.get(), pairs);
        auto* x = static_cast<double*>(reals->writableBits());
        // Part 0 sits at the even places and part 1 at the odd ones; the unit applies to part 1
        // alone.
        for (std::int32_t e = 0; e < pairs->curNumElements(); ++e) x[e] = xy[2 * e + part] * (part ? unit : 1);
        outputAt(static_cast<std::int16_t>(part + 1))->replaceSignal(reals.release());
    }
}

NPortDevice* FromCpx::inferTypes() {
    std::int16_t type = 0, shape = SHAPE_ANY;
    if (const InferredTypeRef in{numInputs() >= 1 ? inputInferredTypeAt(1) : nullptr}) in->queryUnionShape(type, shape);
    for (std::int16_t k = 1; k <= numOutputs() && k <= 2; ++k)
        setOutputInferredTypeAtTo(k, InferredType::newTypeShape(EVAL_REAL, shape));
    return NPortDevice::inferTypes();
}

}  // namespace qel
