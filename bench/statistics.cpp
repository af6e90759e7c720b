// sum, mean and sdev of 1,000,000 reals through the built-in functions of the value
// classes against plain loops over the same data, timed in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/functable.h"

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t count = 1'000'000;

// The constructor's order matters: the classes are registered and the message runtime started
// before the container that relies on them is made. Both sides then work from the same numbers in
// plain.
struct Samples {
    Samples() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        plain.resize(count);
        // A slow sine plus a small repeating step: i = 20 gives sin(0.02) * 100 + 3, about 5.0.
        for (std::int32_t i = 0; i < count; ++i) plain[i] = std::sin(0.001 * i) * 100 + (i % 17);
        value = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, plain.data()));
    }
    Container* value;
    std::vector<double> plain;
};

// Built on the first call and shared by the three benchmarks, so the set-up happens once and
// outside the timed spans.
Samples& samples() {
    static Samples s;
    return s;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[gnu::noinline]] double plainSum(const std::vector<double>& x) {
    double s = 0;
    for (const double v : x) s += v;
    return s;
}

[[gnu::noinline]] double plainMean(const std::vector<double>& x) { return plainSum(x) / static_cast<double>(x.size()); }

// Two passes, the mean first and then the squared deviations, divided by n - 1: for 1, 2, 3 the
// mean is 2, q is 2 and the answer 1. A single value would give 0/0, a NaN.
[[gnu::noinline]] double plainSdev(const std::vector<double>& x) {
    const double mean = plainMean(x);
    double q = 0;
    for (const double v : x) q += (v - mean) * (v - mean);
    return std::sqrt(q / static_cast<double>(x.size() - 1));
}

// Times both sides back to back in each iteration and adds up their seconds. The value side's time
// includes reading and freeing its answer.
void run(benchmark::State& state, FuncCode code, double (*plainLoop)(const std::vector<double>&)) {
    Samples& s = samples();
    double values = 0, plain = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Container* answer = s.value->applyArgsCount(code, nullptr, 0);
        benchmark::DoNotOptimize(answer->realValue());
        answer->free();
        // This one reading ends the first span and starts the second, so nothing falls between
        // them.
        const auto afterValues = Clock::now();
        benchmark::DoNotOptimize(plainLoop(s.plain));
        values += seconds(afterValues - start);
        plain += seconds(Clock::now() - afterValues);
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Seconds in total become milliseconds per iteration: 0.5 s over 100 iterations is 5 ms.
    state.counters["value_ms"] = benchmark::Counter(values * 1e3 / state.iterations());
    state.counters["plain_ms"] = benchmark::Counter(plain * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? values / plain : 0);
}

void BM_Sum(benchmark::State& state) { run(state, FuncCode::SUM, plainSum); }
BENCHMARK(BM_Sum)->Unit(benchmark::kMillisecond);

void BM_Mean(benchmark::State& state) { run(state, FuncCode::MEAN, plainMean); }
BENCHMARK(BM_Mean)->Unit(benchmark::kMillisecond);

void BM_Sdev(benchmark::State& state) { run(state, FuncCode::SDEV, plainSdev); }
BENCHMARK(BM_Sdev)->Unit(benchmark::kMillisecond);

}  // namespace
