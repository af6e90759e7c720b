// A Real delivered through a chain of 1,000 objects: each object hands the value on
// its input to its output, and the output pings the next object's input (the checks
// and bookkeeping of a 3.x-mode delivery). Against a plain loop copying a double
// through 1,000 slots, timed in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "values/compatmode.h"
#include "values/container.h"

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

// Times two loops back to back in each benchmark turn: one sends a value through linked objects,
// the other copies a double along an array. Both work on a single Chain, built on the first call
// of chain() and kept for later runs, so setup stays out of the figures. Elapsed time is summed
// per side and divided by turns times length, which gives nanoseconds per step and their ratio.
constexpr int length = 1000;

struct Chain {
    Chain() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        setCompatMode(COMPAT_3X);
        for (int i = 0; i < length; ++i) {
            NPortDevice* d = NPortDevice::new_();
            d->addInput()->requireType(EVAL_REAL);
            d->addOutput();
            // Runs before the push_back, so objects.back() is still the previous object: at i = 5,
            // input 1 takes output 1 of object 4. Object 0 stays unconnected.
            if (i > 0) d->connectInputTo(1, objects.back(), 1);
            objects.push_back(d);
        }
        value = Container::makeContainerWrapperFor(qdcCreateDoubleScalar(1.5));
        // One more than length, since plainLoop writes slots[i + 1] up to slots[1000].
        slots.assign(length + 1, 0.0);
    }
    std::vector<NPortDevice*> objects;
    Container* value;
    std::vector<double> slots;
};

Chain& chain() {
    static Chain c;
    return c;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[gnu::noinline]] void plainLoop(double* slots, double x) {
    slots[0] = x;
    for (int i = 0; i < length; ++i) {
        // Makes the compiler treat the slot as changed, so each turn loads it from memory instead
        // of storing x everywhere.
        benchmark::DoNotOptimize(slots[i]);
        slots[i + 1] = slots[i];
    }
}

void BM_RealThroughPinChain(benchmark::State& state) {
    Chain& c = chain();
    double pins = 0, plain = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Container* v = c.value;
        for (int i = 0; i < length; ++i) {
            OutputTerm* out = c.objects[i]->outputAt(1);
            out->sharedSignal(v);
            out->propagateMode(nullptr, 0);
            // What arrived at the next input becomes the value to send on; the last object has no
            // successor.
            if (i + 1 < length) v = c.objects[i + 1]->inputSignalAt(1);
        }
        const auto middle = Clock::now();
        plainLoop(c.slots.data(), 1.5);
        benchmark::ClobberMemory();
        pins += seconds(middle - start);
        plain += seconds(Clock::now() - middle);
    }
    const double deliveries = static_cast<double>(state.iterations()) * length;
    state.SetItemsProcessed(static_cast<std::int64_t>(deliveries));
    state.counters["pin_ns_per_delivery"] = benchmark::Counter(pins * 1e9 / deliveries);
    state.counters["plain_ns_per_slot"] = benchmark::Counter(plain * 1e9 / deliveries);
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? pins / plain : 0);
}
BENCHMARK(BM_RealThroughPinChain)->Unit(benchmark::kMicrosecond);

}  // namespace
