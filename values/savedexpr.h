#pragma once

// The "expr" block of a saved value holds a formula whose value the value takes. The
// formula layer, above the values, installs the evaluator; until it does, the block is
// refused, and a file is never read by running its formulas.

namespace qel {

class Container;

// Answers a new value the caller owns, or raises when the text is not a formula of
// constants.
using SavedExprEvaluator = Container* (*)(const char* text);

void setSavedExprEvaluator(SavedExprEvaluator evaluator);
SavedExprEvaluator savedExprEvaluator();

}  // namespace qel
