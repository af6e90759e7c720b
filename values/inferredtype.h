#pragma once

// The type and shape that type inference finds for the values on a pin: a small union
// of (evaltype, shape) pairs, reference-counted so that several pins can hold one value
// and a holder that changes it works on a private copy.

#include <cstdint>

#include "runtime/object.h"

namespace qel {

class InferredType : public Object {
    QEL_CLASS(InferredType, Object)
public:
    static constexpr int maxPairs = 5;
    static constexpr std::int16_t nilType = 999;

    // Shared values: made on first request and kept by the class; each answer carries
    // one more reference for the caller.
    static InferredType* newAnyAny();
    static InferredType* newNilNil();
    static InferredType* newIntScalar();
    static InferredType* newRealScalar();
    static InferredType* newPComplexScalar();
    static InferredType* newComplexScalar();
    static InferredType* newCStringScalar();
    static InferredType* newRealArray1D();
    static InferredType* newWaveform();
    static InferredType* newIntArray1D();
    // The shared value of that pair when there is one, else a new exact value.
    static InferredType* newTypeShape(std::int16_t type, std::int16_t shape);

    InferredType* addRef();
    // Drops one reference; the last one releases the value.
    Object* free() override;
    Object* copy() const override;

    // Appends a pair without looking for duplicates; at most maxPairs.
    InferredType* typeShape(std::int16_t type, std::int16_t shape);
    // The union with other. The answer replaces the caller's reference: it is the
    // receiver, or a private copy of it when others hold the receiver too.
    InferredType* combineWith(const InferredType* other);

    // The single pair of an exact value, else (Any, Any).
    void queryUnionShape(std::int16_t& type, std::int16_t& shape) const;
    bool typeAndShapeSameAs(const InferredType* other) const;
    bool isIntScalar() const;
    bool isRealScalar() const;
    bool isComplexScalar() const;
    bool isPComplexScalar() const;
    bool isAnyAny() const;
    bool isNilNil() const;
    bool isRealArray1D() const;
    bool isWaveform() const;
    bool isIntArray1D() const;
    bool couldBeComObj() const;

    // Type or shape names, last pair first, joined by ", "; nil without pairs. The
    // caller frees the text.
    char* strForTypes() const;
    char* strForShapes() const;
    // The count in a buffer shared by all values, valid until the next call.
    const char* strForRefCount() const;

    std::int32_t refCount() const { return refCount_; }
    int count() const { return count_; }
    std::int16_t typeAt(int i) const { return types_[i]; }
    std::int16_t shapeAt(int i) const { return shapes_[i]; }

private:
    bool isExactly(std::int16_t type, std::int16_t shape) const;
    bool holds(std::int16_t type, std::int16_t shape) const;
    char* joinNames(const char* (*nameOf)(std::int16_t), const std::int16_t* codes) const;

    std::int32_t refCount_ = 1;
    std::int16_t types_[maxPairs] = {};
    std::int16_t shapes_[maxPairs] = {};
    std::int16_t count_ = 0;
};

// One reference to an InferredType, given back when the holder goes.
class InferredTypeRef {
public:
    InferredTypeRef() = default;
    explicit InferredTypeRef(InferredType* taken) : type_(taken) {}
    InferredTypeRef(const InferredTypeRef&) = delete;
    InferredTypeRef& operator=(const InferredTypeRef&) = delete;
    InferredTypeRef(InferredTypeRef&& other) noexcept : type_(other.release()) {}
    InferredTypeRef& operator=(InferredTypeRef&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~InferredTypeRef() { reset(); }

    InferredType* get() const { return type_; }
    InferredType* operator->() const { return type_; }
    explicit operator bool() const { return type_ != nullptr; }
    // Takes over the reference given and drops the one held.
    void reset(InferredType* taken = nullptr);
    InferredType* release() {
        InferredType* t = type_;
        type_ = nullptr;
        return t;
    }

private:
    InferredType* type_ = nullptr;
};

}  // namespace qel
