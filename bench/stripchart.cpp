// A strip chart with a history of 1,000,000 points fed one Real scalar per run, as a
// loop feeds it: the time per point over 100,000 points (the history still filling)
// and over 10,000,000 (trimmed every 200,000), and the allocations per warm point,
// counted once the history is full and one trim has happened. The run's start makes the
// history's room, outside the timing as in a program; the 100,000 run comes again last,
// so that the process's warm-up shows as the difference between the two short runs.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>

#include "bench/countedmalloc.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "values/real.h"

namespace qel {
namespace {

constexpr std::int32_t history = 1'000'000;

// The thread's own processor time: the machine is shared, and waiting is not the chart's.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_StripChartAppend(benchmark::State& state) {
    registerProgramClasses();
    msgStartRuntime(0, 0);
    const std::int64_t points = state.range(0);
    // The ring settles once the history is full and one trim has happened.
    const std::int64_t warmFrom = points > 2 * history ? 2 * history : points / 2;
    for (auto _ : state) {
        Owned<XYMonDev> chart(static_cast<XYMonDev*>(XYMonDev::new_()));
        chart->addDataInputAt("Trace1", 1);
        chart->changeGraphModeTo(stripMode, "Strip Chart");
        chart->bufferSize(history);
        Owned<Real> value(static_cast<Real*>(Real::new_()));
        chart->inputAt(1)->signal(value.get());
        // What the run's start does for the chart, before the first point.
        chart->reserveHistory();
        std::uint64_t warmAllocations = 0;
        const double start = cpuSeconds();
        for (std::int64_t k = 0; k < points; ++k) {
            if (k == warmFrom) warmAllocations = allocations.load();
            value->realValue(static_cast<double>(k % 1000));
            chart->execute();
        }
        const double seconds = cpuSeconds() - start;
        warmAllocations = allocations.load() - warmAllocations;
        benchmark::DoNotOptimize(chart->ymodelForTrace(0).back()->last());
        state.counters["ns_per_point"] = seconds * 1e9 / static_cast<double>(points);
        state.counters["allocs_per_warm_point"] =
            static_cast<double>(warmAllocations) / static_cast<double>(points - warmFrom);
        state.counters["points_kept"] = chart->ymodelForTrace(0).back()->size();
        chart->inputAt(1)->signal(nullptr);
    }
}
BENCHMARK(BM_StripChartAppend)->Arg(100'000)->Arg(10'000'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qel
