/*
 * Hands the matrix operations on polar complex values to the shared cpxMat functions, where the
 * argument true marks the elements as magnitude and phase. Identity and inverse return the
 * receiver, the others the container that the shared function answers.
 */
#include "values/pcxmmath.h"

#include "runtime/classrecord.h"
#include "values/cpxmatrix.h"

namespace qel {

// Minor and cofactor have no entry, so this table does not offer them to message sends; C++
// callers use them directly.
QEL_DEFINE_CLASS(PcxMMath, nullptr, QEL_METHOD("identityMatrixOf", &PcxMMath::identityMatrixOf),
                 QEL_METHOD("matrixProdOf:multBy:", &PcxMMath::matrixProdOfMultBy),
                 QEL_METHOD("matrixProdOf:multBy:result:", &PcxMMath::matrixProdOfMultByResult),
                 QEL_METHOD("determinantOf", &PcxMMath::determinantOf), QEL_METHOD("inverseOf", &PcxMMath::inverseOf));

PcxMMath* PcxMMath::identityMatrixOf() {
    cpxMatIdentity(this, true);
    return this;
}

Container* PcxMMath::matrixProdOfMultBy(Container* a, Container* b) { return cpxMatProduct(this, true, a, b); }

Container* PcxMMath::matrixProdOfMultByResult(Container* a, Container* b, Container* r) {
    return cpxMatProductInto(this, true, a, b, r);
}

Container* PcxMMath::minorOfMatrixAtBy(std::int32_t row, std::int32_t column) {
    return cpxMatMinor(this, true, row, column);
}

Container* PcxMMath::determinantOf() { return cpxMatDeterminantOf(this, true); }

Container* PcxMMath::cofactorOfMatrixAtBy(std::int32_t row, std::int32_t column) {
    return cpxMatCofactor(this, true, row, column);
}

PcxMMath* PcxMMath::inverseOf() {
    cpxMatInverseOf(this, true);
    return this;
}

}  // namespace qel
