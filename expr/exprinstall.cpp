#include "expr/exprinstall.h"

#include "expr/constantformula.h"
#include "values/savedexpr.h"

namespace qel {

void installExpr() {
    // This layer's classes register here, before any hook can make one.
    setSavedExprEvaluator(&evalConstantFormula);
}

}  // namespace qel
