#pragma once

// What the Int16 and Int32 maths layers share, over their element type T: the scalar
// and general forms of the operators, truth, fills, converting copies, reductions,
// the sort, random fills and the built-in functions the layers answer themselves.
//
// Results must be of the layer's family (isShortInt, isLongInt; Int32 for the logical
// operations too) and take the receiver's shape first; they may be the receiver.
// Operands convert to LongInt (Int32) or to the receiver's class (Int16). Errors are
// raised in the receiver's name.

#include <cstdint>

#include "values/functable.h"
#include "values/intarith.h"

namespace qel {

class ClassRecord;
class Container;

// Whether a layer's element type is the 32-bit one.
template <class T>
inline constexpr bool isInt32 = sizeof(T) == sizeof(std::int32_t);

template <class T>
class IntLayer {
public:
    explicit IntLayer(Container* self) : self_(self) {}

    // Before an operator code is dispatched: 400 for a receiver without elements, 999
    // for a result of another family; then the result takes the receiver's shape.
    void prepare(Container* result) const;
    // Neutral scalars skip the element loop: 0 for + and -, 1 for *, / and ^ copy;
    // * 0 writes 0, ^ 0 writes 1.
    void scalarForm(IntOp op, T v, Container* result) const;
    // A scalar operand goes to the scalar form; an absent one copies, fills or raises
    // 511 as the operation says; an array must have the receiver's sizes (and for
    // arithmetic its mappings), else 416.
    void generalForm(IntOp op, Container* operand, Container* result) const;
    void logicalNotInto(Container* result) const;

    bool isNonZero() const;
    // 402 when the source has no conversion; a scalar fills, an array gives its shape.
    void initWith(Container* source) const;
    void fill(T v) const;
    void fillWith(const void* element) const;
    // New scalars of the layer's value class; an empty value gives 0 and 1.
    Container* sum() const;
    Container* product() const;
    void sort(int descending) const;
    void randomize(double low, double high) const;
    // The element comparison of the layer: -1, 0 or 1; a null pointer sorts first.
    static int compare(const void* a, const void* b);

    // The built-in functions of the layer; nil for a code it leaves to its superclass.
    Container* apply(FuncCode code, Container** args, int count) const;

private:
    const T* elements(const Container* value) const;
    T* writableElements(Container* value) const;
    std::int32_t count() const;
    ClassRecord* operandClass() const;
    void requireFamily(const Container* result) const;
    Container* converted(Container* operand) const;
    void withoutOperand(IntOp op, Container* result) const;
    void copyInto(Container* result) const;
    void negate() const;
    Container* promoted(FuncCode code, Container** args, int count) const;
    // The functions computed on the integers themselves (intlayerfuncs.cpp); nil for
    // the others.
    Container* ownFunction(FuncCode code, Container** args, int count) const;
    Container* absolute(FuncCode code) const;
    Container* bitFunction(FuncCode code, Container** args, int count) const;
    Container* clipped(FuncCode code, Container** args, int count) const;
    Container* extremeAt(FuncCode code) const;
    // Argument i converted to the class, its elements read in step with the receiver.
    const void* steppedArgument(Container** args, int count, int i, ClassRecord* cls, int* step) const;
    Container* randomizeWith(Container** args, int count) const;

    Container* self_;
};

extern template class IntLayer<std::int16_t>;
extern template class IntLayer<std::int32_t>;

}  // namespace qel
