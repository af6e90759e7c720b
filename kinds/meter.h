#pragma once

// Meter: a number shown by a needle on an arc from the range's minimum to its maximum,
// with three sub-ranges drawn as coloured bands (1 in the view's high colour, 2 its mid,
// 3 its low). A reversed range is drawn reversed; only an empty one is refused.

#include <array>

#include "kinds/alphanumeric.h"
#include "kinds/scalerange.h"

namespace qel {

class Real;

class Meter : public AlphaNumeric {
    QEL_CLASS(Meter, AlphaNumeric)
public:
    struct SubRange {
        bool shown = false;
        double min = 0;
        double max = 0;
    };
    static constexpr int subRanges = 3;

    Object* initialize() override;
    PropertyList* createPropertyList() override;

    ScaleRange& range() { return range_; }
    const ScaleRange& range() const { return range_; }
    Real* minValContainer() const { return range_.minValContainer(); }
    Real* maxValContainer() const { return range_.maxValContainer(); }
    void getRange(double* min, double* max) const;
    Meter* setRange(const double* min, const double* max);
    // Sub-range k, 0 to 2.
    const SubRange& subRange(int k) const { return sub_[static_cast<std::size_t>(k)]; }
    SubRange& subRange(int k) { return sub_[static_cast<std::size_t>(k)]; }
    // Sets both bounds and shows it (the properties and the view's page).
    Meter* setSubRange(int k, double min, double max);
    std::int16_t indicatorType() const { return 0; }
    bool isLogarithmic() const { return range_.isLogarithmic(); }
    Meter* isLogarithmic(bool flag);

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    Meter* setMaxValue();
    Meter* setMinValue();
    // The sub-range bounds' pins.
    Meter* setRedMin();
    Meter* setRedMax();
    Meter* setYellowMin();
    Meter* setYellowMax();
    Meter* setGreenMin();
    Meter* setGreenMax();

    void execute() override;
    void getComponentFrom(const char* name, Stream* reader) override;

private:
    template <int K, bool Max>
    Meter* setSubBound();
    template <int K>
    void getSub(double* min, double* max) const;
    template <int K>
    Meter* setSub(const double* min, const double* max);
    template <int K>
    bool subShown() const { return sub_[K].shown; }

    ScaleRange range_{0, 1};
    std::array<SubRange, subRanges> sub_;
};

}  // namespace qel
