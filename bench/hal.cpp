/*
 * Times arithmetic through the Hal dispatcher and compares it with plain C++ loops that do the
 * same sums. The large benchmarks share one set of million-element operands, built on first use,
 * and the array operations change the left operand in place. For that reason each operation is
 * followed by its inverse, which keeps the values in range from one iteration to the next. Array
 * contestants mostly go through warmSeconds, which reports the second of two runs, and ratios are
 * formed within one iteration so that both sides saw the same machine load. A last benchmark
 * repeats the comparison for single numbers, where the cost of dispatch itself dominates.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

#include "bench/samples.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/exprop.h"
#include "values/hal.h"

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

// Elements in an array operand: 8 MB of doubles or 4 MB of 32-bit integers.
constexpr std::int32_t count = 1'000'000;

// The operands of one plain loop, a copy of its own.
struct PlainOperands {
    std::vector<double> left, right, back;
};

// Built once, through operands(), and then shared, so a benchmark that changes left or longs has
// to bring the values back before the next one uses them.
struct Operands {
    Operands() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        std::vector<double> a(count), b(count), inverse(count);
        for (std::int32_t i = 0; i < count; ++i) {
            a[i] = 1.0 + i % 1000;
            // b runs through 0.5, 0.75 and so on to 2.0. Like a, these are exact in binary, so
            // adding b and then subtracting it returns the same a, with no drift however many
            // iterations run.
            b[i] = 0.5 + (i % 7) * 0.25;
            // Multiplying by the reciprocal stands in for division as the undo: at i = 1, 2 * 0.75
            // gives 1.5, and 1.5 * (1 / 0.75) gives 2 again, to within rounding.
            inverse[i] = 1.0 / b[i];
        }
        left = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, a.data()));
        right = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, b.data()));
        back = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, inverse.data()));
        std::vector<std::int32_t> whole(count);
        for (std::int32_t i = 0; i < count; ++i) whole[i] = i % 1000;
        longs = Container::makeContainerWrapperFor(qdcCreateLong1DArray(count, whole.data()));
        // Two separate copies, one for the scalar loop and one for the vector loop, because each
        // writes to its own left array.
        scalarData = {a, b, inverse};
        vectorData = {a, b, inverse};
    }
    Container* left;
    Container* right;
    Container* back;
    Container* longs;
    PlainOperands scalarData, vectorData;
};

Operands& operands() {
    static Operands o;
    return o;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The time of the second of two runs: each contestant meets its data in the caches as
// the one before it left them, not as a rival's pass left them.
template <class F>
double warmSeconds(F run) {
    // This untimed run does the operation and its undo as well, so the timed run starts from the
    // values the first one started from.
    run();
    const auto start = Clock::now();
    run();
    return seconds(Clock::now() - start);
}

// The same pair of operations as plain loops: one kept scalar, one the compiler may
// vectorise.
template <class Op, class Undo>
[[gnu::noinline, gnu::optimize("no-tree-vectorize")]] void scalarLoop(double* a, const double* b, const double* c,
                                                                     Op op, Undo undo) {
    // The undo is a second pass over the whole array, not part of the first, to match two separate
    // dispatcher calls. Fused into one loop it would walk memory only once.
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
// both plain loops on the same values, timed in the same run. Each contestant has its
// own arrays, so each finds them as its own runs left them: were the two loops to share
// theirs, the second would meet the arrays warmed by three passes, the dispatcher by one.
void run(benchmark::State& state, ExprOp op, ExprOp undo) {
    Operands& o = operands();
    const bool times = op == ExprOp::MULTIPLY;
    // Addition is undone by subtracting the same right operand, multiplication by multiplying with
    // the reciprocals.
    Container* second = times ? o.back : o.right;
    Samples hal, scalar, vector, ratio, ratioVector;
    for (auto _ : state) {
        auto pointers = [times](PlainOperands& d) {
            return std::tuple(d.left.data(), d.right.data(), times ? d.back.data() : d.right.data());
        };
        const double h = warmSeconds([&] {
            Hal::executeWith(op, o.left, o.right);
            Hal::executeWith(undo, o.left, second);
        });
        const double s = warmSeconds([&] {
            const auto [a, b, c] = pointers(o.scalarData);
            if (times)
                scalarLoop(a, b, c, std::multiplies<>(), std::multiplies<>());
            else
                scalarLoop(a, b, c, std::plus<>(), std::minus<>());
        });
        const double v = warmSeconds([&] {
            const auto [a, b, c] = pointers(o.vectorData);
            if (times)
                vectorLoop(a, b, c, std::multiplies<>(), std::multiplies<>());
            else
                vectorLoop(a, b, c, std::plus<>(), std::minus<>());
            // Makes the compiler treat the array as read afterwards, so the stores of the loops
            // cannot be dropped.
            benchmark::DoNotOptimize(a);
            benchmark::ClobberMemory();
        });
        hal.add(h);
        scalar.add(s);
        vector.add(v);
        // One ratio per iteration, with the median taken over those, so a slow spell that hits
        // both contestants largely cancels out.
        ratio.add(h / s);
        ratioVector.add(h / v);
    }
    // Two operations on each element: 2,000,000 items an iteration.
    state.SetItemsProcessed(state.iterations() * 2 * count);
    state.counters["hal_ms"] = hal.median() * 1e3;
    state.counters["scalar_ms"] = scalar.median() * 1e3;
    state.counters["vector_ms"] = vector.median() * 1e3;
    state.counters["ratio"] = ratio.median();
    state.counters["ratio_vector"] = ratioVector.median();
}

void BM_HalAdd(benchmark::State& state) { run(state, ExprOp::ADD, ExprOp::SUBTRACT); }
BENCHMARK(BM_HalAdd)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HalMultiply(benchmark::State& state) { run(state, ExprOp::MULTIPLY, ExprOp::MULTIPLY); }
BENCHMARK(BM_HalMultiply)->Unit(benchmark::kMillisecond)->MinTime(2);

// Int32 + Real converts the left operand first; against Real + Real on the same data.
void BM_Int32PlusReal(benchmark::State& state) {
    Operands& o = operands();
    Samples mixed, reals, ratio;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The sum may come back in another container than longs, since the left operand is
        // converted; the result is kept so that it can be released below.
        Container* sum = Hal::executeWith(ExprOp::ADD, o.longs, o.right);
        const auto middle = Clock::now();
        Hal::executeWith(ExprOp::ADD, o.left, o.right);
        const auto end = Clock::now();
        // Takes right off left again, after the last clock reading, so that neither interval pays
        // for it.
        Hal::executeWith(ExprOp::SUBTRACT, o.left, o.right);
        // A separate result belongs to this loop and is freed here, outside both intervals. The
        // comparison keeps the shared longs from being freed if the result was put there.
        if (sum != o.longs) sum->free();
        mixed.add(seconds(middle - start));
        reals.add(seconds(end - middle));
        ratio.add(seconds(middle - start) / seconds(end - middle));
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["int32_real_ms"] = mixed.median() * 1e3;
    state.counters["real_real_ms"] = reals.median() * 1e3;
    state.counters["ratio"] = ratio.median();
}
BENCHMARK(BM_Int32PlusReal)->Unit(benchmark::kMillisecond)->MinTime(2);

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
    // Values from -2 to 2. With longs between 0 and 999 the sums stay within -2 and 1001, far from
    // the overflow that Int32 raises on.
    for (std::int32_t i = 0; i < count; ++i) small[i] = i % 5 - 2;
    std::copy_n(static_cast<const std::int32_t*>(o.longs->rawBits()), count, plainLeft.data());
    // Multiplication uses ones, as integers have no reciprocal to undo it with: the product equals
    // the left operand, and the undo can be the same multiplication.
    Container* right = Container::makeContainerWrapperFor(qdcCreateLong1DArray(count, (times ? ones : small).data()));
    const std::int32_t* b = times ? ones.data() : small.data();
    Samples hal, plain, ratio;
    for (auto _ : state) {
        const double h = warmSeconds([&] {
            Hal::executeWith(op, o.longs, right);
            Hal::executeWith(undo, o.longs, right);
        });
        const double p = warmSeconds([&] {
            if (times) {
                intLoop(plainLeft.data(), b, std::multiplies<>());
                intLoop(plainLeft.data(), b, std::multiplies<>());
            } else {
                intLoop(plainLeft.data(), b, std::plus<>());
                intLoop(plainLeft.data(), b, std::minus<>());
            }
            // Without this the compiler could treat the plain loops' stores as unused.
            benchmark::ClobberMemory();
        });
        hal.add(h);
        plain.add(p);
        ratio.add(h / p);
    }
    right->free();
    state.SetItemsProcessed(state.iterations() * 2 * count);
    state.counters["hal_ms"] = hal.median() * 1e3;
    state.counters["plain_ms"] = plain.median() * 1e3;
    state.counters["ratio"] = ratio.median();
}

void BM_HalInt32Add(benchmark::State& state) { runInt32(state, ExprOp::ADD, ExprOp::SUBTRACT); }
BENCHMARK(BM_HalInt32Add)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HalInt32Multiply(benchmark::State& state) { runInt32(state, ExprOp::MULTIPLY, ExprOp::MULTIPLY); }
BENCHMARK(BM_HalInt32Multiply)->Unit(benchmark::kMillisecond)->MinTime(2);

// One scalar Real addition through the dispatcher against a direct C++ addition, in ns
// per operation; subtraction follows each so the value stays put.
[[gnu::noinline]] double directAddSubtract(double x, double y, int n) {
    for (int i = 0; i < n; ++i) {
        // Each result is forced out before the next step, otherwise x + y - y could be folded or
        // the loop removed. With 1.5 and 0.25 the value goes to 1.75 and back exactly.
        benchmark::DoNotOptimize(x = x + y);
        benchmark::DoNotOptimize(x = x - y);
    }
    return x;
}

void BM_HalScalar(benchmark::State& state) {
    // One scalar operation is too short for the clock, so each interval covers 10,000 add and
    // subtract pairs.
    constexpr int calls = 10'000;
    Container* x = Container::makeContainerWrapperFor(qdcCreateDoubleScalar(1.5));
    Container* y = Container::makeContainerWrapperFor(qdcCreateDoubleScalar(0.25));
    Samples hal, direct, ratio;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            Hal::executeWith(ExprOp::ADD, x, y);
            Hal::executeWith(ExprOp::SUBTRACT, x, y);
        }
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(directAddSubtract(1.5, 0.25, calls));
        const double h = seconds(middle - start), d = seconds(Clock::now() - middle);
        hal.add(h);
        direct.add(d);
        ratio.add(h / d);
    }
    constexpr double operations = 2.0 * calls;
    state.SetItemsProcessed(state.iterations() * 2 * calls);
    // Seconds for the whole interval become nanoseconds for one operation: 100 microseconds over
    // 20,000 operations is 5 ns.
    state.counters["hal_ns"] = hal.median() * 1e9 / operations;
    state.counters["direct_ns"] = direct.median() * 1e9 / operations;
    state.counters["ratio"] = ratio.median();
    x->free();
    y->free();
}
BENCHMARK(BM_HalScalar)->Unit(benchmark::kMicrosecond);

}  // namespace
