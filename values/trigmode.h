#pragma once

// The angle unit of the running context, read by the trigonometric built-in functions:
// 1 radians, 2 degrees, 3 gradians. The program model sets it when a context starts
// running; it lives here so that the value classes need nothing above them.

#include <cstdint>

namespace qel {

extern std::int16_t currentTrigMode;  // 1 until set

// Factors from radians into the unit and back; 1 for radians. An unknown unit turns
// nothing back, and the way out refuses it (999).
double trigFactorFromRadians(int unit, const class Object* source);
double trigFactorToRadians(int unit);

}  // namespace qel
