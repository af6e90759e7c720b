#pragma once

// The formula layer's start-up: saved values read their "expr" blocks through
// evalConstantFormula, so that a program file's constant formulas load.

namespace qel {

void installExpr();

}  // namespace qel
