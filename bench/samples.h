#pragma once

// Per-iteration figures of a benchmark that times two sides in each iteration, reported
// as medians: a few iterations slowed by other work on the machine move neither the
// times nor the ratio of the sides, which is taken within each iteration.

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qel {

class Samples {
public:
    void add(double v) { values_.push_back(v); }
    double median() const {
        if (values_.empty()) return 0;
        std::vector<double> sorted = values_;
        const std::size_t middle = sorted.size() / 2;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(middle), sorted.end());
        return sorted[middle];
    }

private:
    std::vector<double> values_;
};

// The calling thread's processor time (user and system), in seconds.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace qel
