#pragma once

// Converting angles between radians and the units of the trigonometric built-in
// functions: 1 radians, 2 degrees, 3 gradians. The unit in force is the run session's
// (runsession.h), which the program model sets when a context starts running.

#include <cstdint>

namespace qel {

// Factors from radians into the unit and back; 1 for radians. An unknown unit turns
// nothing back, and the way out refuses it (999).
double trigFactorFromRadians(int unit, const class Object* source);
double trigFactorToRadians(int unit);

}  // namespace qel
