/*
 * Times a million-element complex multiply through Hal::executeWith against a plain loop over
 * equal starting data. The operands are built once, after the class registry and runtime are
 * started, and are shared by later calls of the benchmark. Both sides multiply in place, so the
 * left values carry over from one iteration to the next.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/exprop.h"
#include "values/hal.h"

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;
using Cpx = std::complex<double>;

constexpr std::int32_t count = 1'000'000;

// Factors on the unit circle, so that repeated products neither overflow nor vanish.
struct Operands {
    Operands() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        plainLeft.resize(count);
        plainRight.resize(count);
        for (std::int32_t i = 0; i < count; ++i) {
            // The real part runs from 1 to 1000 and is never zero; the right angles stop at 6.282,
            // just short of a full turn.
            plainLeft[i] = {1.0 + i % 1000, 0.5 - i % 7};
            plainRight[i] = std::polar(1.0, 0.001 * (i % 6283));
        }
        // std::complex<double> guarantees adjacent real and imaginary doubles, which is what makes
        // this cast valid.
        left = Container::makeContainerWrapperFor(
            qdcCreateComplex1DArray(count, reinterpret_cast<const double*>(plainLeft.data())));
        right = Container::makeContainerWrapperFor(
            qdcCreateComplex1DArray(count, reinterpret_cast<const double*>(plainRight.data())));
    }
    Container* left;
    Container* right;
    std::vector<Cpx> plainLeft, plainRight;
};

Operands& operands() {
    static Operands o;
    return o;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Kept out of line so that the loop stays a real call and is not merged into the timed body.
[[gnu::noinline]] void plainLoop(Cpx* a, const Cpx* b) {
    for (std::int32_t i = 0; i < count; ++i) a[i] *= b[i];
}

// Element-wise complex product through the dispatcher, which computes into the left
// operand, against a plain std::complex loop over the same data, timed in the same run.
void BM_ComplexMultiply(benchmark::State& state) {
    Operands& o = operands();
    double hal = 0, plain = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Hal::executeWith(ExprOp::MULTIPLY, o.left, o.right);
        // One reading ends the first span and starts the second.
        const auto middle = Clock::now();
        plainLoop(o.plainLeft.data(), o.plainRight.data());
        benchmark::DoNotOptimize(o.plainLeft.data());
        benchmark::ClobberMemory();
        hal += seconds(middle - start);
        plain += seconds(Clock::now() - middle);
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Summed seconds become mean milliseconds: 0.5 s over 100 iterations gives 5.
    state.counters["hal_ms"] = benchmark::Counter(hal * 1e3 / state.iterations());
    state.counters["plain_ms"] = benchmark::Counter(plain * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? hal / plain : 0);
}
BENCHMARK(BM_ComplexMultiply)->Unit(benchmark::kMillisecond);

}  // namespace
