#pragma once

// Test helper: the processor time the calling thread has used, to tell a wait that
// holds the processor from one that leaves it.

#include <sys/resource.h>

namespace qel {

inline double threadCpuSeconds() {
    rusage use{};
    ::getrusage(RUSAGE_THREAD, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

}  // namespace qel
