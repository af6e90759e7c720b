#pragma once

// The matrix layer of Complex values (cpxmatrix.h): identity, product, minor,
// determinant, cofactor and inverse.

#include <cstdint>

#include "values/cpxmath.h"

namespace qel {

class CpxMMath : public CpxMath {
    QEL_CLASS(CpxMMath, CpxMath)
public:
    CpxMMath* identityMatrixOf();
    Container* matrixProdOfMultBy(Container* a, Container* b);
    Container* matrixProdOfMultByResult(Container* a, Container* b, Container* r);
    Container* minorOfMatrixAtBy(std::int32_t row, std::int32_t column);
    Container* determinantOf();
    Container* cofactorOfMatrixAtBy(std::int32_t row, std::int32_t column);
    CpxMMath* inverseOf();
};

}  // namespace qel
