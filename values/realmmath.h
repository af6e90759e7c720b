#pragma once

// The matrix layer of Real, between its statistics layer and RealVMath. A matrix is a
// two-dimensional Real stored row by row: element (i, j) of an r x c matrix lies at
// i x c + j; dimension 1 counts the rows.

#include "values/realvmath.h"

namespace qel {

class RealMMath : public RealVMath {
    QEL_CLASS(RealMMath, RealVMath)
public:
    // Class side: 413 unless the value is a two-dimensional Real; the square check
    // adds 420 for unequal sides and 400 for no rows.
    static void realMatrixCheck(const Container* value);
    static void squareMatrixCheck(const Container* value);

    RealMMath* identityMatrixOf();
    // A new rows(a) x columns(b) matrix a . b (421 when the inner sizes differ); the
    // receiver is not used.
    Container* matrixProdOfMultBy(Container* a, Container* b);
    // result += a . b, result first resized (and cleared) when its shape differs.
    Container* matrixProdOfMultByResult(Container* a, Container* b, Container* result);
    // New Real scalars; 431 for an index outside the matrix.
    Container* sumOfRow(std::int32_t row);
    Container* sumOfCol(std::int32_t column);
    Container* minorOfMatrixAt(std::int32_t row, std::int32_t column);
    Container* cofactorOfMatrixAt(std::int32_t row, std::int32_t column);
    // A new Real; the receiver is unchanged.
    Container* determinantOf();
    // In place; a singular matrix raises 911 and is left as it was.
    RealMMath* inverseOf();

    // det, inverse, identity, minor, cofactor, matMultiply and matDivide; other codes go
    // to the superclass.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    double minorValue(std::int32_t row, std::int32_t column);
};

}  // namespace qel
