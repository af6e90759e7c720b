/*
 * Builds and merges the unions of (evaltype, shape) pairs that stand for inferred types. Common
 * single pairs come from a cache filled on demand, other pairs from new objects. A union grows
 * through combineWith, which changes the value in place for a sole holder and otherwise splits off
 * a copy, so a holder must go on with the pointer it answers. The comparisons reduce a union to
 * one pair first, and a union of several reads as (Any, Any).
 */
#include "values/inferredtype.h"

#include <cstdio>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(InferredType, "is5s5s", QEL_METHOD("addRef", &InferredType::addRef),
                 QEL_METHOD("combineWith:", &InferredType::combineWith));

namespace {

// The kinds index both sharedPairs and the cache in shared(), so the rows below must keep this
// order; sharedKinds stays last because it sizes the two arrays.
enum SharedKind { AnyAny, NilNil, IntScalar, RealScalar, PComplexScalar, ComplexScalar, CStringScalar,
                  RealArray1D, Waveform1D, IntArray1D, sharedKinds };

constexpr struct {
    std::int16_t type, shape;
} sharedPairs[sharedKinds] = {{EVAL_ANY, SHAPE_ANY},     {InferredType::nilType, SHAPE_ANY},
                              {EVAL_INT32, SHAPE_SCALAR}, {EVAL_REAL, SHAPE_SCALAR},
                              {EVAL_PCOMPLEX, SHAPE_SCALAR}, {EVAL_COMPLEX, SHAPE_SCALAR},
                              {EVAL_TEXT, SHAPE_SCALAR}, {EVAL_REAL, SHAPE_ARRAY_1D},
                              {EVAL_WAVEFORM, SHAPE_ARRAY_1D}, {EVAL_INT32, SHAPE_ARRAY_1D}};

// The class keeps one reference of each for good, so holders never release them.
InferredType* shared(SharedKind kind) {
    static InferredType* values[sharedKinds] = {};
    InferredType*& value = values[kind];
    // After the first request the count is 2: one from construction, kept by the cache, and one
    // for the caller. A count above 1 is also what makes combineWith copy a shared value instead
    // of changing it.
    if (!value) value = InferredType::new_()->typeShape(sharedPairs[kind].type, sharedPairs[kind].shape);
    return value->addRef();
}

const char* evaltypeName(std::int16_t code) { return Container::strForType(code); }
const char* shapeName(std::int16_t code) { return Container::strForShape(code); }

}  // namespace

InferredType* InferredType::newAnyAny() { return shared(AnyAny); }
InferredType* InferredType::newNilNil() { return shared(NilNil); }
InferredType* InferredType::newIntScalar() { return shared(IntScalar); }
InferredType* InferredType::newRealScalar() { return shared(RealScalar); }
InferredType* InferredType::newPComplexScalar() { return shared(PComplexScalar); }
InferredType* InferredType::newComplexScalar() { return shared(ComplexScalar); }
InferredType* InferredType::newCStringScalar() { return shared(CStringScalar); }
InferredType* InferredType::newRealArray1D() { return shared(RealArray1D); }
InferredType* InferredType::newWaveform() { return shared(Waveform1D); }
InferredType* InferredType::newIntArray1D() { return shared(IntArray1D); }

// Only these three pairs are answered from the cache; another pair, even (EVAL_REAL,
// SHAPE_ARRAY_1D), gets a new object. Equal types can thus be different objects, so compare them
// by content and not by pointer.
InferredType* InferredType::newTypeShape(std::int16_t type, std::int16_t shape) {
    if (type == EVAL_INT32 && shape == SHAPE_SCALAR) return newIntScalar();
    if (type == EVAL_REAL && shape == SHAPE_SCALAR) return newRealScalar();
    if (type == EVAL_ANY && shape == SHAPE_ANY) return newAnyAny();
    return new_()->typeShape(type, shape);
}

InferredType* InferredType::addRef() {
    ++refCount_;
    return this;
}

Object* InferredType::free() {
    if (--refCount_ > 0) return nullptr;
    return Object::free();
}

Object* InferredType::copy() const {
    auto* twin = static_cast<InferredType*>(Object::copy());
    // The present holders point at the receiver, so the twin starts with one reference whatever
    // the receiver's count.
    twin->refCount_ = 1;
    return twin;
}

InferredType* InferredType::typeShape(std::int16_t type, std::int16_t shape) {
    // Tested before writing, since a sixth pair would land past the arrays. The receiver is
    // changed in place, so it should have no other holder; combineWith sees to that before it
    // calls this.
    if (count_ >= maxPairs) raiseNamed(this, NamedError::inferredTypeFull);
    types_[count_] = type;
    shapes_[count_] = shape;
    ++count_;
    return this;
}

// Codes are compared literally: (EVAL_ANY, SHAPE_ANY) is no wildcard and does not hold an Int32
// scalar.
bool InferredType::holds(std::int16_t type, std::int16_t shape) const {
    for (int i = 0; i < count_; ++i)
        if (types_[i] == type && shapes_[i] == shape) return true;
    return false;
}

InferredType* InferredType::combineWith(const InferredType* other) {
    InferredType* result = this;
    for (int i = 0; other && i < other->count_; ++i) {
        if (result->holds(other->types_[i], other->shapes_[i])) continue;
        // The copy waits until a pair is really missing, so a union that adds nothing answers the
        // receiver itself. Example: an Int32 scalar with count 3 meets a Real scalar; the receiver
        // drops to 2 and the copy, with count 1, gets both pairs. Later rounds then change that
        // copy directly.
        if (result->refCount_ > 1) {
            // Others keep the value they hold; this holder goes on with its own copy.
            InferredType* own = static_cast<InferredType*>(result->copy());
            // A plain decrement is enough: the count was above 1, so this cannot be the last
            // reference.
            --result->refCount_;
            result = own;
        }
        // A sixth distinct pair collapses the union to (Any, Any). Returning at once matters,
        // because going on would append the remaining pairs behind it.
        if (result->count_ == maxPairs) {
            result->count_ = 1;
            result->types_[0] = EVAL_ANY;
            result->shapes_[0] = SHAPE_ANY;
            return result;
        }
        result->typeShape(other->types_[i], other->shapes_[i]);
    }
    return result;
}

void InferredType::queryUnionShape(std::int16_t& type, std::int16_t& shape) const {
    if (count_ == 1) {
        type = types_[0];
        shape = shapes_[0];
    } else {
        type = EVAL_ANY;
        shape = SHAPE_ANY;
    }
}

// Compares the reduced pairs, not the unions: {Int32, Real} and {Complex, text} count as the same,
// as does a value without pairs. The argument must not be nil.
bool InferredType::typeAndShapeSameAs(const InferredType* other) const {
    std::int16_t t1, s1, t2, s2;
    queryUnionShape(t1, s1);
    other->queryUnionShape(t2, s2);
    return t1 == t2 && s1 == s2;
}

bool InferredType::isExactly(std::int16_t type, std::int16_t shape) const {
    return count_ == 1 && types_[0] == type && shapes_[0] == shape;
}

bool InferredType::isIntScalar() const { return isExactly(EVAL_INT32, SHAPE_SCALAR); }
bool InferredType::isRealScalar() const { return isExactly(EVAL_REAL, SHAPE_SCALAR); }
bool InferredType::isComplexScalar() const { return isExactly(EVAL_COMPLEX, SHAPE_SCALAR); }
bool InferredType::isPComplexScalar() const { return isExactly(EVAL_PCOMPLEX, SHAPE_SCALAR); }
bool InferredType::isAnyAny() const { return isExactly(EVAL_ANY, SHAPE_ANY); }
bool InferredType::isNilNil() const { return isExactly(nilType, SHAPE_ANY); }
bool InferredType::isRealArray1D() const { return isExactly(EVAL_REAL, SHAPE_ARRAY_1D); }
bool InferredType::isWaveform() const { return isExactly(EVAL_WAVEFORM, SHAPE_ARRAY_1D); }
bool InferredType::isIntArray1D() const { return isExactly(EVAL_INT32, SHAPE_ARRAY_1D); }

bool InferredType::couldBeComObj() const {
    // Without a single known pair nothing can be ruled out. For an exact value only the type
    // decides; codes not listed below, nilType among them, answer true.
    if (count_ != 1) return true;
    switch (types_[0]) {
        case EVAL_INT32: case EVAL_REAL: case EVAL_COMPLEX: case EVAL_PCOMPLEX: case EVAL_WAVEFORM:
        case EVAL_SPECTRUM:
            return false;
        default:
            return true;
    }
}

char* InferredType::joinNames(const char* (*nameOf)(std::int16_t), const std::int16_t* codes) const {
    if (count_ == 0) return nullptr;
    const int last = count_ - 1;
    std::string text;
    // Walks down from the last pair but one, and the last pair follows after the loop: pairs A, B,
    // C give "B, A, C", and a single pair gives just its name.
    for (int i = last - 1; i >= 0; --i) text.append(nameOf(codes[i])).append(", ");
    text.append(nameOf(codes[last]));
    return sc_strdup(text.c_str());
}

char* InferredType::strForTypes() const { return joinNames(evaltypeName, types_); }
char* InferredType::strForShapes() const { return joinNames(shapeName, shapes_); }

const char* InferredType::strForRefCount() const {
    static char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", refCount_);
    return buffer;
}

void InferredTypeRef::reset(InferredType* taken) {
    // The new pointer is stored before the old reference is dropped, so the holder never points at
    // a released value. Being given the object already held works too: it comes with a reference
    // of its own, and one of the two goes.
    InferredType* old = type_;
    type_ = taken;
    if (old) old->free();
}

}  // namespace qel
