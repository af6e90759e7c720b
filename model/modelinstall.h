#pragma once

// The model's start-up: formulas learn the main program, whether it runs and whether a
// program file is being read (while it is, or while a program runs, a formula that does
// not parse raises instead of keeping an error node).

namespace qel {

void installModel();

}  // namespace qel
