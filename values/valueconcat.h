#pragma once

// Concatenation of numeric values, the same for every maths layer: the receiver's
// elements, then the operand's, into a one-dimensional result of the receiver's
// class (999 "source and target not same. ", 413). The operand is converted to that
// class (464); an absent one adds nothing, a scalar one element. A mapped receiver
// extends the result's mapping. Errors are raised in the receiver's name.

namespace qel {

class Container;

void conConcatValues(Container* self, Container* operand, Container* result);

}  // namespace qel
