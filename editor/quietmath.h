#pragma once

// Math errors of graph arithmetic (logarithms of the limits, far-away pixels) are
// ignored while one of these lives; the previous setting comes back after it.

#include "runtime/errors.h"

namespace qel {

class QuietMath {
public:
    QuietMath() : was_(errorState.mathErrorsSuppressed) { errorState.mathErrorsSuppressed = true; }
    ~QuietMath() { errorState.mathErrorsSuppressed = was_; }
    QuietMath(const QuietMath&) = delete;
    QuietMath& operator=(const QuietMath&) = delete;

private:
    bool was_;
};

}  // namespace qel
