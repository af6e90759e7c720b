/*
 * Binds the rectangular form of complex matrices to methods: each one forwards to its cpxMat
 * function with polar set to false, so no matrix arithmetic happens here. Identity and inverse
 * rewrite the receiver and return it; the others pass on the container they get back.
 */
#include "values/cpxmmath.h"

#include "runtime/classrecord.h"
#include "values/cpxmatrix.h"

namespace qel {

QEL_DEFINE_CLASS(CpxMMath, nullptr, QEL_METHOD("identityMatrixOf", &CpxMMath::identityMatrixOf),
                 QEL_METHOD("matrixProdOf:multBy:", &CpxMMath::matrixProdOfMultBy),
                 QEL_METHOD("matrixProdOf:multBy:result:", &CpxMMath::matrixProdOfMultByResult),
                 QEL_METHOD("determinantOf", &CpxMMath::determinantOf), QEL_METHOD("inverseOf", &CpxMMath::inverseOf));

CpxMMath* CpxMMath::identityMatrixOf() {
    cpxMatIdentity(this, false);
    return this;
}

Container* CpxMMath::matrixProdOfMultBy(Container* a, Container* b) { return cpxMatProduct(this, false, a, b); }

// The elements of r enter as the starting sums, so r must hold zeros to end up as plain a x b.
Container* CpxMMath::matrixProdOfMultByResult(Container* a, Container* b, Container* r) {
    return cpxMatProductInto(this, false, a, b, r);
}

Container* CpxMMath::minorOfMatrixAtBy(std::int32_t row, std::int32_t column) {
    return cpxMatMinor(this, false, row, column);
}

Container* CpxMMath::determinantOf() { return cpxMatDeterminantOf(this, false); }

Container* CpxMMath::cofactorOfMatrixAtBy(std::int32_t row, std::int32_t column) {
    return cpxMatCofactor(this, false, row, column);
}

CpxMMath* CpxMMath::inverseOf() {
    cpxMatInverseOf(this, false);
    return this;
}

}  // namespace qel
