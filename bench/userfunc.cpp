// A compiled loop calling a user function: a For Count of 1,000,000 feeding a Formula
// `Half(i)`, where Half is a user function of one Real input and one Real output
// computing A*0.5 + 1. A body of Real arithmetic runs whole in the caller's step; the
// second row runs the same calls instruction by instruction (no fused instructions),
// entering the function as a nested frame on the loop's green thread. Beside each, in
// the same run, CPython calls a def in a loop; and the allocations of a warm call are
// counted.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "bench/callingloop.h"
#include "bench/looptiming.h"
#include "bench/pythonfigure.h"

namespace qel {
namespace {

constexpr std::int64_t calls = 1'000'000;

// CPython calling a def in a loop: ns per call, the best processor time of five runs.
double pythonNsPerCall() {
    static const double ns = pythonNsPerTurn(
        "def half(a):\n"
        "    return a*0.5 + 1\n"
        "def run(n):\n"
        "    for i in range(n):\n"
        "        half(i)\n",
        calls);
    return ns;
}

void BM_UserFunctionCall(benchmark::State& state, bool fused) {
    const double py = pythonNsPerCall();
    CallingLoop program("Half(i)", [](RootContext* main) { addUserFunction(main, "Half", "A*0.5 + 1"); }, fused);
    const LoopFigures f = timeLoop(state, calls, 1000, 100000, [&](std::int64_t n) {
        program.run(n);
        return 0.0;
    });
    countLoop(state, f);
    state.counters["python_ns_call"] = py;
    state.counters["ratio"] = f.nsPerTurn > 0 ? py / f.nsPerTurn : 0;
}

BENCHMARK_CAPTURE(BM_UserFunctionCall, whole, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_UserFunctionCall, instructions, false)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qel
