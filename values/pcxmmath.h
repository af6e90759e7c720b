#pragma once

// The matrix layer of PComplex values (cpxmatrix.h): identity, product, minor,
// determinant, cofactor and inverse.

#include <cstdint>

#include "values/pcxmath.h"

namespace qel {

class PcxMMath : public PcxMath {
    QEL_CLASS(PcxMMath, PcxMath)
public:
    PcxMMath* identityMatrixOf();
    Container* matrixProdOfMultBy(Container* a, Container* b);
    Container* matrixProdOfMultByResult(Container* a, Container* b, Container* r);
    Container* minorOfMatrixAtBy(std::int32_t row, std::int32_t column);
    Container* determinantOf();
    Container* cofactorOfMatrixAtBy(std::int32_t row, std::int32_t column);
    PcxMMath* inverseOf();
};

}  // namespace qel
