#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/exprop.h"
#include "values/hal.h"

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t count = 1'000'000;

struct Operands {
    Operands() {
        msgStartRuntime(0, 0);
        std::vector<double> a(count), b(count), inverse(count);
        for (std::int32_t i = 0; i < count; ++i) {
            a[i] = 1.0 + i % 1000;
            b[i] = 0.5 + (i % 7) * 0.25;
            inverse[i] = 1.0 / b[i];
        }
        left = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, a.data()));
        right = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, b.data()));
        back = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, inverse.data()));
        std::vector<std::int32_t> whole(count);
        for (std::int32_t i = 0; i < count; ++i) whole[i] = i % 1000;
        longs = Container::makeContainerWrapperFor(qdcCreateLong1DArray(count, whole.data()));
        plainLeft = a;
        plainRight = b;
        plainBack = inverse;
    }
    Container* left;
    Container* right;
    Container* back;
    Container* longs;
    std::vector<double> plainLeft, plainRight, plainBack;
};

Operands& operands() {
    static Operands o;
    return o;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Element-wise through the dispatcher, which computes into the left operand; the same
// pair of operations as a plain loop over the same data, timed in the same run.
void run(benchmark::State& state, ExprOp op, ExprOp undo) {
    Operands& o = operands();
    Container* second = op == ExprOp::MULTIPLY ? o.back : o.right;
    double hal = 0, loop = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Hal::executeWith(op, o.left, o.right);
        Hal::executeWith(undo, o.left, second);
        const auto middle = Clock::now();
        double* a = o.plainLeft.data();
        const double* b = o.plainRight.data();
        const double* c = op == ExprOp::MULTIPLY ? o.plainBack.data() : b;
        if (op == ExprOp::MULTIPLY) {
            for (std::int32_t i = 0; i < count; ++i) a[i] = a[i] * b[i];
            for (std::int32_t i = 0; i < count; ++i) a[i] = a[i] * c[i];
        } else {
            for (std::int32_t i = 0; i < count; ++i) a[i] = a[i] + b[i];
            for (std::int32_t i = 0; i < count; ++i) a[i] = a[i] - c[i];
        }
        benchmark::DoNotOptimize(a);
        benchmark::ClobberMemory();
        hal += seconds(middle - start);
        loop += seconds(Clock::now() - middle);
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
    state.counters["hal_ms"] = benchmark::Counter(hal * 1e3 / state.iterations());
    state.counters["loop_ms"] = benchmark::Counter(loop * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(loop > 0 ? hal / loop : 0);
}

void BM_HalAdd(benchmark::State& state) { run(state, ExprOp::ADD, ExprOp::SUBTRACT); }
BENCHMARK(BM_HalAdd)->Unit(benchmark::kMillisecond);

void BM_HalMultiply(benchmark::State& state) { run(state, ExprOp::MULTIPLY, ExprOp::MULTIPLY); }
BENCHMARK(BM_HalMultiply)->Unit(benchmark::kMillisecond);

// Int32 + Real converts the left operand first; against Real + Real on the same data.
void BM_Int32PlusReal(benchmark::State& state) {
    Operands& o = operands();
    double mixed = 0, reals = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Container* sum = Hal::executeWith(ExprOp::ADD, o.longs, o.right);
        const auto middle = Clock::now();
        Hal::executeWith(ExprOp::ADD, o.left, o.right);
        const auto end = Clock::now();
        Hal::executeWith(ExprOp::SUBTRACT, o.left, o.right);
        if (sum != o.longs) sum->free();
        mixed += seconds(middle - start);
        reals += seconds(end - middle);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["int32_real_ms"] = benchmark::Counter(mixed * 1e3 / state.iterations());
    state.counters["real_real_ms"] = benchmark::Counter(reals * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(reals > 0 ? mixed / reals : 0);
}
BENCHMARK(BM_Int32PlusReal)->Unit(benchmark::kMillisecond);

}  // namespace
