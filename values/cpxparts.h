#pragma once

// Plain functions between the two complex forms: rectangular (re, im) and polar
// (magnitude, phase in radians).

namespace qel {

double cpxMagnitude(double re, double im);
// atan2 with the near-axis cases pinned: a ratio im/re beyond 1e15 in size is +-pi/2,
// below 1e-15 is 0 or pi; (0, 0) has phase 0.
double cpxPhase(double re, double im);
// The pair with a non-negative magnitude and the phase in [-pi, pi]; 403 for a phase
// above 1e10, which fmod could not reduce meaningfully.
void pcxNormalize(double& mag, double& phase);
// The parts of a polar pair, exact on the axes (phase 0, +-pi/2, +-pi).
double pcxRealPart(double mag, double phase);
double pcxImagPart(double mag, double phase);

}  // namespace qel
