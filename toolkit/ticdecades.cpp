#include "toolkit/ticdecades.h"

#include <algorithm>
#include <cmath>

namespace qel {

TicDecades::TicDecades(double axisMin, double axisMax)
    : bottom(std::pow(10.0, std::floor(std::log10(axisMin)))), top(std::pow(10.0, std::ceil(std::log10(axisMax)))),
      nDecades(std::max(1L, std::lround(std::log10(top) - std::log10(bottom)))), value(bottom), step_(bottom) {}

// Multiples of the decade's first value rather than sums, so that 9d and 10d stay exact.
void TicDecades::advance() {
    if (k_ == 10) {
        ++decadeCount;
        k_ = 1;
        step_ = value;
    }
    ++k_;
    value = step_ * k_;
    decade = k_ == 10;
}

}  // namespace qel
