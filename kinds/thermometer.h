#pragma once

// Thermometer, Fill Bar and Tank: one model, three views. A number shown as a column
// filled from the range's minimum, coloured by the low and high limits; after each run
// step a range whose maximum is not above its minimum is refused (the value still shows).

#include "kinds/indicator.h"
#include "kinds/scalerange.h"

namespace qel {

class Real;

class Thermometer : public Indicator {
    QEL_CLASS(Thermometer, Indicator)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    ScaleRange& range() { return range_; }
    const ScaleRange& range() const { return range_; }
    Real* minValContainer() const { return range_.minValContainer(); }
    Real* maxValContainer() const { return range_.maxValContainer(); }
    void getRange(double* min, double* max) const;
    Thermometer* setRange(const double* min, const double* max);
    bool isLogarithmic() const { return range_.isLogarithmic(); }
    Thermometer* isLogarithmic(bool flag);

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    Thermometer* setMaxValue();
    Thermometer* setMinValue();

    void execute() override;

private:
    ScaleRange range_{0, 100};
};

}  // namespace qel
