#pragma once

// Timing of a loop run n turns at a time, for the benchmarks that compare loops: the
// best processor time of the state's iterations after one untimed run (so the processor
// is at speed), in thread CPU time so that a busy machine skews no side, and what a
// warm loop allocates per turn. Include it in the one source of a benchmark program: it
// brings the allocation counter with it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>

#include "bench/countedmalloc.h"

namespace qel {

inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct LoopFigures {
    double nsPerTurn = 0;
    double allocsPerTurn = 0;
    double x = 0;  // what the last timed run answered
};

// run(n) runs the loop n turns and answers its result. The allocations are the
// difference between a run of `warm` turns and one of warm + extra, per extra turn.
template <class Run>
LoopFigures timeLoop(benchmark::State& state, std::int64_t turns, std::int64_t warm, std::int64_t extra, Run run) {
    LoopFigures f;
    run(turns);
    double best = 1e9;
    for (auto _ : state) {
        const double start = cpuSeconds();
        f.x = run(turns);
        best = std::min(best, cpuSeconds() - start);
    }
    const std::uint64_t before = allocations.load();
    run(warm);
    const std::uint64_t shortRun = allocations.load() - before;
    run(warm + extra);
    const std::uint64_t longRun = allocations.load() - before - shortRun;
    f.nsPerTurn = best * 1e9 / static_cast<double>(turns);
    f.allocsPerTurn = static_cast<double>(longRun - shortRun) / static_cast<double>(extra);
    return f;
}

// The loop's counters: its time and allocations per turn.
inline void countLoop(benchmark::State& state, const LoopFigures& f) {
    state.counters["ns_call"] = f.nsPerTurn;
    state.counters["allocs_call"] = f.allocsPerTurn;
}

// A peer's time per turn, measured in the same run, and the loop's ratio to it.
inline void countPeer(benchmark::State& state, const LoopFigures& f, const std::string& peer, double peerNs) {
    state.counters[peer + "_ns_call"] = peerNs;
    state.counters["x_" + peer] = peerNs > 0 ? f.nsPerTurn / peerNs : 0;
}

}  // namespace qel
