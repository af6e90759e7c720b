#pragma once

// The value range of the scale indicators (Meter, Thermometer, Fill Bar, Tank): two real
// objects the view's minimum and maximum fields edit in place, the logarithmic flag the
// view mirrors here, and the control pins that move either end at run time.

#include <cstdint>

namespace qel {

class NPortDevice;
class Real;
class StrArray;

class ScaleRange {
public:
    ScaleRange(double min, double max);
    ~ScaleRange();
    ScaleRange(const ScaleRange&) = delete;
    ScaleRange& operator=(const ScaleRange&) = delete;

    Real* minValContainer() const { return min_; }
    Real* maxValContainer() const { return max_; }
    double min() const;
    double max() const;
    void set(double min, double max);
    // Whether both ends are equal, read cheaply: a meter asks before each value.
    bool isEmpty() const;
    bool isLogarithmic() const { return logarithmic_; }
    void isLogarithmic(bool flag) { logarithmic_ = flag; }

    // "Max Value", "Min Value".
    static void addPinNames(StrArray* names);
    // Binds "Min Value"/"MinValue" or "Max Value"/"MaxValue" on pin n to its action;
    // false for any other name.
    static bool bindPin(NPortDevice* owner, const char* name, std::int16_t n);
    // Puts the value of owner's "Max Value" (or "Min Value") pin into that end (999 when
    // there is no such pin; 520 for a value <= 0 on a logarithmic scale); the owner
    // announces a changed range when the stored value changed.
    void takeEnd(NPortDevice* owner, bool maxEnd);
    // The pin of a bound that is a plain double: the same checks, the value into *bound;
    // label names the pin in the error when it is missing.
    bool takeBound(NPortDevice* owner, const char* tag, const char* label, double* bound) const;

    // Sets the pin at n to take a real scalar, tagged tag, performing message.
    static void bindRealPin(NPortDevice* owner, std::int16_t n, const char* tag, const char* message);

private:
    Real* min_;
    Real* max_;
    bool logarithmic_ = false;
};

}  // namespace qel
