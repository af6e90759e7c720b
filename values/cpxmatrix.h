#pragma once

// Matrix functions of complex values in either form: a matrix is a two-dimensional
// value, rows first. Polar results are normalised except a cofactor at an odd
// position, which keeps the negated magnitude. Errors: 413 not a matrix of the form,
// 420 not square, 400 no rows, 421 inner sizes differ, 431 index out of range.

#include <cstdint>

namespace qel {

class Container;

void cpxMatIdentity(Container* self, bool polar);
// A new matrix a x b, or r resized and added to (r's elements are the starting sums).
Container* cpxMatProduct(Container* self, bool polar, Container* a, Container* b);
Container* cpxMatProductInto(Container* self, bool polar, Container* a, Container* b, Container* r);
// New scalars of the form.
Container* cpxMatMinor(Container* self, bool polar, std::int32_t row, std::int32_t column);
Container* cpxMatDeterminantOf(Container* self, bool polar);
Container* cpxMatCofactor(Container* self, bool polar, std::int32_t row, std::int32_t column);
// In place; a singular matrix raises 911 and stays as it was.
void cpxMatInverseOf(Container* self, bool polar);

}  // namespace qel
