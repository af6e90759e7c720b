#pragma once

// The base of the bar indicators and the colour alarm: a shown number with a low and a
// high limit that split its scale into three coloured zones. The limits' control pins
// keep low <= high; the property setters take what they are given.

#include "kinds/alphanumeric.h"

namespace qel {

class Indicator : public AlphaNumeric {
    QEL_CLASS(Indicator, AlphaNumeric)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    double lowSplitValue() const { return low_; }
    Indicator* lowSplitValue(double v);
    double highSplitValue() const { return high_; }
    Indicator* highSplitValue(double v);
    // The same through pointers, as the properties carry reals.
    void lowSplit(double* v) const { *v = low_; }
    Indicator* lowSplit(const double* v) { return lowSplitValue(*v); }
    void highSplit(double* v) const { *v = high_; }
    Indicator* highSplit(const double* v) { return highSplitValue(*v); }
    // 0 meter, 1 bar, 2 colour alarm: which view the common indicator view serves.
    virtual std::int16_t indicatorType() const { return 1; }

    // "High Limit", "Low Limit" after the display's own.
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    Indicator* setlowSplit();
    Indicator* sethighSplit();

    void execute() override;
    // "indicatortype" of the menu templates is read and dropped.
    void getComponentFrom(const char* name, Stream* reader) override;

private:
    double low_ = 0.33;
    double high_ = 0.66;
};

}  // namespace qel
