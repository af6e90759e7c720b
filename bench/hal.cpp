#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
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

// The same pair of operations as plain loops: one kept scalar, one the compiler may
// vectorise.
template <class Op, class Undo>
[[gnu::noinline, gnu::optimize("no-tree-vectorize")]] void scalarLoop(double* a, const double* b, const double* c,
                                                                     Op op, Undo undo) {
    for (std::int32_t i = 0; i < count; ++i) a[i] = op(a[i], b[i]);
    for (std::int32_t i = 0; i < count; ++i) a[i] = undo(a[i], c[i]);
}

template <class Op, class Undo>
[[gnu::noinline]] void vectorLoop(double* a, const double* b, const double* c, Op op, Undo undo) {
#pragma GCC ivdep
    for (std::int32_t i = 0; i < count; ++i) a[i] = op(a[i], b[i]);
#pragma GCC ivdep
    for (std::int32_t i = 0; i < count; ++i) a[i] = undo(a[i], c[i]);
}

// Element-wise through the dispatcher, which computes into the left operand, against
// both plain loops over the same data, timed in the same run.
void run(benchmark::State& state, ExprOp op, ExprOp undo) {
    Operands& o = operands();
    const bool times = op == ExprOp::MULTIPLY;
    Container* second = times ? o.back : o.right;
    double hal = 0, scalar = 0, vector = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Hal::executeWith(op, o.left, o.right);
        Hal::executeWith(undo, o.left, second);
        const auto afterHal = Clock::now();
        double* a = o.plainLeft.data();
        const double* b = o.plainRight.data();
        const double* c = times ? o.plainBack.data() : b;
        if (times)
            scalarLoop(a, b, c, std::multiplies<>(), std::multiplies<>());
        else
            scalarLoop(a, b, c, std::plus<>(), std::minus<>());
        const auto afterScalar = Clock::now();
        if (times)
            vectorLoop(a, b, c, std::multiplies<>(), std::multiplies<>());
        else
            vectorLoop(a, b, c, std::plus<>(), std::minus<>());
        benchmark::DoNotOptimize(a);
        benchmark::ClobberMemory();
        hal += seconds(afterHal - start);
        scalar += seconds(afterScalar - afterHal);
        vector += seconds(Clock::now() - afterScalar);
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
    state.counters["hal_ms"] = benchmark::Counter(hal * 1e3 / state.iterations());
    state.counters["scalar_ms"] = benchmark::Counter(scalar * 1e3 / state.iterations());
    state.counters["vector_ms"] = benchmark::Counter(vector * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(scalar > 0 ? hal / scalar : 0);
    state.counters["ratio_vector"] = benchmark::Counter(vector > 0 ? hal / vector : 0);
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

// Int32 add and multiply through the dispatcher against plain unchecked loops over
// the same data (which wrap where Int32 raises).
template <class Op>
[[gnu::noinline, gnu::optimize("no-tree-vectorize")]] void intLoop(std::int32_t* a, const std::int32_t* b, Op op) {
    for (std::int32_t i = 0; i < count; ++i) a[i] = op(a[i], b[i]);
}

void runInt32(benchmark::State& state, ExprOp op, ExprOp undo) {
    Operands& o = operands();
    const bool times = op == ExprOp::MULTIPLY;
    std::vector<std::int32_t> ones(count, 1), small(count), plainLeft(count);
    for (std::int32_t i = 0; i < count; ++i) small[i] = i % 5 - 2;
    std::copy_n(static_cast<const std::int32_t*>(o.longs->rawBits()), count, plainLeft.data());
    Container* right = Container::makeContainerWrapperFor(qdcCreateLong1DArray(count, (times ? ones : small).data()));
    const std::int32_t* b = times ? ones.data() : small.data();
    double hal = 0, plain = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Hal::executeWith(op, o.longs, right);
        Hal::executeWith(undo, o.longs, right);
        const auto middle = Clock::now();
        if (times) {
            intLoop(plainLeft.data(), b, std::multiplies<>());
            intLoop(plainLeft.data(), b, std::multiplies<>());
        } else {
            intLoop(plainLeft.data(), b, std::plus<>());
            intLoop(plainLeft.data(), b, std::minus<>());
        }
        benchmark::ClobberMemory();
        hal += seconds(middle - start);
        plain += seconds(Clock::now() - middle);
    }
    right->free();
    state.SetItemsProcessed(state.iterations() * 2 * count);
    state.counters["hal_ms"] = benchmark::Counter(hal * 1e3 / state.iterations());
    state.counters["plain_ms"] = benchmark::Counter(plain * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? hal / plain : 0);
}

void BM_HalInt32Add(benchmark::State& state) { runInt32(state, ExprOp::ADD, ExprOp::SUBTRACT); }
BENCHMARK(BM_HalInt32Add)->Unit(benchmark::kMillisecond);

void BM_HalInt32Multiply(benchmark::State& state) { runInt32(state, ExprOp::MULTIPLY, ExprOp::MULTIPLY); }
BENCHMARK(BM_HalInt32Multiply)->Unit(benchmark::kMillisecond);

// One scalar Real addition through the dispatcher against a direct C++ addition, in ns
// per operation; subtraction follows each so the value stays put.
[[gnu::noinline]] double directAddSubtract(double x, double y, int n) {
    for (int i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(x = x + y);
        benchmark::DoNotOptimize(x = x - y);
    }
    return x;
}

void BM_HalScalar(benchmark::State& state) {
    constexpr int calls = 10'000;
    Container* x = Container::makeContainerWrapperFor(qdcCreateDoubleScalar(1.5));
    Container* y = Container::makeContainerWrapperFor(qdcCreateDoubleScalar(0.25));
    double hal = 0, direct = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            Hal::executeWith(ExprOp::ADD, x, y);
            Hal::executeWith(ExprOp::SUBTRACT, x, y);
        }
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(directAddSubtract(1.5, 0.25, calls));
        hal += seconds(middle - start);
        direct += seconds(Clock::now() - middle);
    }
    const double operations = 2.0 * calls * static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 2 * calls);
    state.counters["hal_ns"] = benchmark::Counter(hal * 1e9 / operations);
    state.counters["direct_ns"] = benchmark::Counter(direct * 1e9 / operations);
    state.counters["ratio"] = benchmark::Counter(direct > 0 ? hal / direct : 0);
    x->free();
    y->free();
}
BENCHMARK(BM_HalScalar)->Unit(benchmark::kMicrosecond);

}  // namespace
