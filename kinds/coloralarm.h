#pragma once

// Color Alarm: a lamp in the colour of the zone the shown number lies in (a limit belongs
// to the zone above it), with each zone's own text.

#include <array>
#include <string>

#include "kinds/indicator.h"

namespace qel {

class ColorAlarm : public Indicator {
    QEL_CLASS(ColorAlarm, Indicator)
public:
    enum Band { low = 0, mid = 1, high = 2 };

    PropertyList* createPropertyList() override;
    std::int16_t indicatorType() const override { return 2; }

    const char* text(Band b) const { return texts_[b].c_str(); }
    ColorAlarm* text(Band b, const char* s);
    // The control input that feeds band b's text.
    static const char* textPinName(Band b);
    const char* hiTextStr() const { return text(high); }
    ColorAlarm* hiTextStr(const char* s) { return text(high, s); }
    const char* midTextStr() const { return text(mid); }
    ColorAlarm* midTextStr(const char* s) { return text(mid, s); }
    const char* lowTextStr() const { return text(low); }
    ColorAlarm* lowTextStr(const char* s) { return text(low, s); }
    // The zone of v: NaN compares to nothing and shows the high one.
    Band bandOf(double v) const { return bandBetween(v, lowSplitValue(), highSplitValue()); }
    // The zone of v between the two limits, each belonging to the zone above it.
    static Band bandBetween(double v, double low, double high);

    // "High Text", "Mid Text", "Low Text" after the indicator's own.
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    ColorAlarm* setHiText() { return takeText(high); }
    ColorAlarm* setMidText() { return takeText(mid); }
    ColorAlarm* setLowText() { return takeText(low); }

private:
    ColorAlarm* takeText(Band b);

    std::array<std::string, 3> texts_;
};

}  // namespace qel
