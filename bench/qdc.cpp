#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/qdc.h"
#include "values/conutils.h"

namespace {

// A million scalar containers created, copied and freed: one allocation each, the
// value inside the handle and the descriptor shared.
void BM_ScalarCreateCopyFree(benchmark::State& state) {
    constexpr int count = 1'000'000;
    std::vector<QDC*> made(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) made[i] = qdcCreateDoubleScalar(i);
        for (int i = 0; i < count; ++i) {
            QDC* copy = qdcCopy(made[i]);
            qdcFree(made[i]);
            made[i] = copy;
        }
        for (int i = 0; i < count; ++i) qdcFree(made[i]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ScalarCreateCopyFree)->Unit(benchmark::kMillisecond);

// Appending element by element; the growth of the block keeps the total cost near linear.
void BM_AppendElementByElement(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QDC* array = qdcCreateDouble1DArray(0, nullptr);
        for (int i = 0; i < count; ++i) {
            const double v = i;
            conAppendScalarValue(array, &v);
        }
        benchmark::DoNotOptimize(qdcGetValue(array));
        qdcFree(array);
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendElementByElement)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

}  // namespace
