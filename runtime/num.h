#pragma once

// Numeric helpers with exact contracts: the random source, tolerant comparisons,
// the overflow-guarded difference, SI prefixes and the invalid-value check.

namespace qel {

// Stands for a real that is not a finite normal number.
inline constexpr double numInvalidValue = 9.9e37;

// The classic linear congruential generator; the state starts at 1.
void numSeedRandom(int seed);
int numRandom();  // 0..32767
double numRandomUnit();
int numRandomHigh();
int numRandomSigned();

double numAbsDiff(double a, double b);
bool numAlmostEqual(double a, double b, double tolerance);
bool numAlmostEqualFloor(double a, double b, double floor, double tolerance);
double numFmodSafe(double a, double b);
double numPow10(double x);
double numMaxDouble();
double numMinDouble();
int numBitWidth(int n);
const char* numSIPrefix(int exponent);
double numCheckedFloat(float value);
double numCheckedDouble(double value);

// Raises 911 when a division by zero or an overflow has set its floating-point flag
// since the last check; clears those flags. Traps stay off, so maths code calls this.
void numCheckFloatingPoint();

}  // namespace qel
