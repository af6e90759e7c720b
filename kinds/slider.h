#pragma once

// Slider and Knob: a Constant whose Int32 or Real scalar the operator sets between two
// limits, by dragging or turning, snapped to a detent. The limits and the detent come
// with the object, or from the control inputs MinValue, MaxValue and Detents; on a
// logarithmic control they must stay above 0.

#include "kinds/constant.h"

namespace qel {

class Slider : public Constant {
    QEL_CLASS(Slider, Constant)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    double lowerLimit() const { return lower_; }
    Slider* lowerLimit(double v);
    double upperLimit() const { return upper_; }
    Slider* upperLimit(double v);
    void getRange(double* lo, double* hi) const;
    Slider* setRange(const double* lo, const double* hi);
    bool isLogarithmic() const { return logarithmic_; }
    Slider* isLogarithmic(bool flag);
    bool detentsEnabled() const { return detentsEnabled_; }
    Slider* enableDetent();
    Slider* disableDetent();

    bool defValueRequiresScalar() const override { return true; }
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    Slider* setMinValue();
    Slider* setMaxValue();
    Slider* setDetentValue();

    // The value block's (values range LO HI) entry gives the limits.
    void getComponentFrom(const char* name, Stream* reader) override;

private:
    // The real arriving at the input tagged tag, checked for a logarithmic scale; false
    // when the input holds nothing.
    bool arriving(const char* tag, const char* label, double* v);

    double lower_ = 0;
    double upper_ = 0;
    bool detentsEnabled_ = true;
    bool logarithmic_ = false;
};

}  // namespace qel
