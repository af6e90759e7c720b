/*
 * Keeps one evaluator for the whole process, null until installed; a later installation replaces
 * it.
 */
#include "values/savedexpr.h"

namespace qel {

namespace {

SavedExprEvaluator installed = nullptr;

}  // namespace

void setSavedExprEvaluator(SavedExprEvaluator evaluator) { installed = evaluator; }

SavedExprEvaluator savedExprEvaluator() { return installed; }

}  // namespace qel
