#pragma once

// Wall time of one run of a body, for benchmarks that time ours and a peer's side by
// side in each iteration; the body's stores are forced out before the clock stops.

#include <benchmark/benchmark.h>

#include <chrono>

namespace qel {

template <class Body>
double seconds(Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qel
