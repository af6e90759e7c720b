/*
 * Implements matrix work on two-dimensional Real values stored row by row. The operations check
 * shape, and where needed indexes, before touching elements. Identity and inverse overwrite the
 * receiver; the sums, minor, cofactor, determinant and plain product answer new values. The
 * product with a given result adds to what that result holds, and the plain product relies on this
 * by passing a cleared matrix. applyArgsCount maps function codes to these methods and builds
 * division from a copy, an inverse and a product.
 */
#include "values/realmmath.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "values/containerdoubles.h"
#include "values/matroutines.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(RealMMath, nullptr, QEL_METHOD("identityMatrixOf", &RealMMath::identityMatrixOf),
                 QEL_METHOD("matrixProdOf:multBy:", &RealMMath::matrixProdOfMultBy),
                 QEL_METHOD("matrixProdOf:multBy:result:", &RealMMath::matrixProdOfMultByResult),
                 QEL_METHOD("sumOfRow:", &RealMMath::sumOfRow), QEL_METHOD("sumOfCol:", &RealMMath::sumOfCol),
                 QEL_METHOD("minorOfMatrixAt:by:", &RealMMath::minorOfMatrixAt),
                 QEL_METHOD("cofactorOfMatrixAt:by:", &RealMMath::cofactorOfMatrixAt),
                 QEL_METHOD("determinantOf", &RealMMath::determinantOf),
                 QEL_METHOD("inverseOf", &RealMMath::inverseOf));

namespace {

std::int32_t rowsOf(const Container* m) { return m->dimSizeAt(1); }
std::int32_t columnsOf(const Container* m) { return m->dimSizeAt(2); }

// Indexes count from 0: a size of 3 accepts 0 to 2, and the error carries the refused index with
// both bounds.
void checkIndex(const Container* self, std::int32_t index, std::int32_t size) {
    if (index < 0 || index >= size) self->errorNumberWithIntWithIntWithInt(431, index, 0, size - 1);
}


}  // namespace

// The null test must come first, because the later tests call the value. The error is raised
// through the class record, as a static check has no receiver.
void RealMMath::realMatrixCheck(const Container* value) {
    if (!value || !value->isReal() || value->numDims() != 2)
        classRecord()->errorNumberWithIntWithStr(413, 2, "Real");
}

// The dimension test comes first, so that both sides exist before they are compared.
void RealMMath::squareMatrixCheck(const Container* value) {
    realMatrixCheck(value);
    if (rowsOf(value) != columnsOf(value)) classRecord()->errorNumber(420);
    if (rowsOf(value) < 1) classRecord()->errorNumber(400);
}

RealMMath* RealMMath::identityMatrixOf() {
    squareMatrixCheck(this);
    const std::int32_t n = rowsOf(this);
    double* x = writableDoubles(this);
    // The count is widened before multiplying: 46341 x 46341 already exceeds the 32-bit range.
    std::fill_n(x, std::int64_t{n} * n, 0.0);
    for (std::int32_t i = 0; i < n; ++i) x[std::int64_t{i} * n + i] = 1.0;
    return this;
}

Container* RealMMath::matrixProdOfMultBy(Container* a, Container* b) {
    realMatrixCheck(a);
    realMatrixCheck(b);
    Owned<Real> product(Real::new_());
    product->numDims(2);
    product->curNumElements(rowsOf(a), columnsOf(b));
    // Must be cleared, since the call below adds the product to the elements already there.
    product->zeroDataBlock();
    matrixProdOfMultByResult(a, b, product.get());
    return product.release();
}

Container* RealMMath::matrixProdOfMultByResult(Container* a, Container* b, Container* result) {
    realMatrixCheck(a);
    realMatrixCheck(b);
    realMatrixCheck(result);
    const std::int32_t rows = rowsOf(a), inner = columnsOf(a), columns = columnsOf(b);
    if (inner != rowsOf(b)) errorNumber(421);
    // Formed apart first: the result may be an operand.
    std::vector<double> product(static_cast<std::size_t>(rows) * columns);
    const double* p = writableDoubles(a);
    const double* q = writableDoubles(b);
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < columns; ++j) {
            // Row i of a against column j of b: with rows (1 2), (3 4) and the column 5, 6 the
            // sums are 17 and 39. An inner size of 0 leaves the sum at 0.
            double s = 0;
            for (std::int32_t k = 0; k < inner; ++k)
                s += p[std::int64_t{i} * inner + k] * q[std::int64_t{k} * columns + j];
            product[static_cast<std::size_t>(i) * columns + j] = s;
        }
    // Resizing waits until the product is complete, because the result may be a or b. A result
    // that already has the right shape keeps its elements and accumulates, so passing a square a
    // as both operands and result leaves a + a . a in it.
    if (rowsOf(result) != rows || columnsOf(result) != columns) {
        result->curNumElements(rows, columns);
        result->zeroDataBlock();
    }
    // Taken after the possible resize, so that it points at the block of the final shape.
    double* r = writableDoubles(result);
    for (std::size_t k = 0; k < product.size(); ++k) r[k] += product[k];
    return result;
}

Container* RealMMath::sumOfRow(std::int32_t row) {
    realMatrixCheck(this);
    checkIndex(this, row, rowsOf(this));
    const std::int32_t columns = columnsOf(this);
    const double* x = writableDoubles(this) + std::int64_t{row} * columns;
    double s = 0;
    for (std::int32_t j = 0; j < columns; ++j) s += x[j];
    return newReal(s);
}

// A column is read in steps of the row length: column 1 of a 2 x 3 matrix is elements 1 and 4.
Container* RealMMath::sumOfCol(std::int32_t column) {
    realMatrixCheck(this);
    checkIndex(this, column, columnsOf(this));
    const std::int32_t rows = rowsOf(this), columns = columnsOf(this);
    double s = 0;
    for (std::int32_t i = 0; i < rows; ++i) s += writableDoubles(this)[std::int64_t{i} * columns + column];
    return newReal(s);
}

// Copies the elements outside the given row and column and takes the determinant of that smaller
// matrix, so the receiver is not altered. Scanning in storage order keeps the copy row by row: for
// a 3 x 3 matrix, row 0 and column 1 leave elements 3, 5, 6 and 8.
double RealMMath::minorValue(std::int32_t row, std::int32_t column) {
    squareMatrixCheck(this);
    const std::int32_t n = rowsOf(this);
    checkIndex(this, row, n);
    checkIndex(this, column, n);
    // The minor of a 1 x 1 matrix would be the determinant of nothing.
    if (n == 1) errorNumber(400);
    std::vector<double> minor;
    minor.reserve(static_cast<std::size_t>(n - 1) * (n - 1));
    const double* x = writableDoubles(this);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            if (i != row && j != column) minor.push_back(x[std::int64_t{i} * n + j]);
    return realMatDeterminant(minor.data(), n - 1);
}

Container* RealMMath::minorOfMatrixAt(std::int32_t row, std::int32_t column) {
    return newReal(minorValue(row, column));
}

Container* RealMMath::cofactorOfMatrixAt(std::int32_t row, std::int32_t column) {
    const double minor = minorValue(row, column);
    // An odd index sum flips the sign, so (0, 1) is negated and (1, 1) is not. minorValue has
    // already refused negative indexes, so the remainder is 0 or 1.
    return newReal((row + column) % 2 ? -minor : minor);
}

Container* RealMMath::determinantOf() {
    squareMatrixCheck(this);
    return newReal(realMatDeterminant(writableDoubles(this), rowsOf(this)));
}

RealMMath* RealMMath::inverseOf() {
    squareMatrixCheck(this);
    realMatInverse(writableDoubles(this), rowsOf(this));
    return this;
}

Container* RealMMath::applyArgsCount(FuncCode code, Container** args, int count) {
    // A missing or nil argument raises 400 before anything is called on it.
    const auto arg = [&](int i) {
        if (!args || i >= count || !args[i]) errorNumber(400);
        return args[i];
    };
    switch (code) {
    case FuncCode::DET: return determinantOf();
    case FuncCode::INVERSE: return inverseOf();
    case FuncCode::IDENTITY: return identityMatrixOf();
    case FuncCode::MINOR: return minorOfMatrixAt(arg(0)->longValue(), arg(1)->longValue());
    case FuncCode::COFACTOR: return cofactorOfMatrixAt(arg(0)->longValue(), arg(1)->longValue());
    case FuncCode::MATMULTIPLY:
    case FuncCode::MATDIVIDE: {
        // The operand is converted first; 413 is raised when that yields nothing.
        Container* other = arg(0)->as(Real::classRecord());
        if (!other) errorNumberWithIntWithStr(413, 2, "Real");
        if (code == FuncCode::MATMULTIPLY) return matrixProdOfMultBy(this, other);
        // A / B is inverse(B) . A; B itself stays as it was.
        realMatrixCheck(other);
        // The copy is needed because inverseOf works in place. The cast relies on the check above
        // having established a Real.
        Owned<RealMMath> inverse(static_cast<RealMMath*>(other->copy()));
        inverse->inverseOf();
        // The inverse stands on the left, so A needs as many rows as B: a 3 x 3 B with a 3 x 2 A
        // gives 3 x 2, and a differing row count raises 421.
        return matrixProdOfMultBy(inverse.get(), this);
    }
    default: return super::applyArgsCount(code, args, count);
    }
}

}  // namespace qel
