#pragma once

// The ticks of a logarithmic scale: every decade from the one at or below the smaller
// limit, its value d, then 2d to 9d, then 10d, which starts the next decade.

namespace qel {

struct TicDecades {
    // The decades that take in both limits (both above 0).
    TicDecades(double axisMin, double axisMax);

    double bottom, top;
    long nDecades;
    double value;
    // Whether value is a decade tick, and the decades begun before it.
    bool decade = true;
    int decadeCount = 0;

    void advance();

private:
    int k_ = 10;
    double step_;
};

}  // namespace qel
