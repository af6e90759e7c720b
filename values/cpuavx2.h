#pragma once

// Whether the processor runs AVX2 code: the element loops that dominate array
// arithmetic carry a clone built for it beside the baseline one.

namespace qel {

inline bool cpuHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

}  // namespace qel
