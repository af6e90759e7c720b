#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "runtime/classrecord.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;

// Two classes with one registered virtual method, so that neither the virtual call nor
// the runtime's cache sees a single receiver class.
class Tally : public Object {
    QEL_CLASS(Tally, Object)
public:
    virtual Tally* bump(long n) {
        total += n;
        return this;
    }
    long total = 0;
};
QEL_DEFINE_CLASS(Tally, "l", QEL_METHOD("bump:", &Tally::bump));

class DoubleTally : public Tally {
    QEL_CLASS(DoubleTally, Tally)
public:
    DoubleTally* bump(long n) override {
        total += 2 * n;
        return this;
    }
};
QEL_DEFINE_CLASS(DoubleTally, nullptr);

constexpr int receiverCount = 16;
constexpr int callsPerBatch = 4096;

struct Receivers {
    Receivers() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        for (int i = 0; i < receiverCount; ++i)
            all[i] = i % 2 ? static_cast<Tally*>(DoubleTally::new_()) : Tally::new_();
    }
    std::array<Tally*, receiverCount> all{};
};

Receivers& receivers() {
    static Receivers r;
    return r;
}

template <class Call>
double batchSeconds(Call&& call) {
    Receivers& r = receivers();
    const auto start = Clock::now();
    for (int i = 0; i < callsPerBatch; ++i) {
        Tally* receiver = r.all[i % receiverCount];
        benchmark::DoNotOptimize(receiver);
        call(receiver);
    }
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same one-argument message three ways in every iteration: a C++ virtual call, a
// send by selector id (cache probe and invoker) and a send by name (the name is
// looked up first), so that the ratios compare timings taken side by side.
void BM_Dispatch(benchmark::State& state) {
    receivers();  // starts the runtime, which interns the selectors
    const SelectorId id = msgSelectorIdForName("bump:");
    double virtualCall = 0, byId = 0, byName = 0;
    for (auto _ : state) {
        virtualCall += batchSeconds([](Tally* t) { benchmark::DoNotOptimize(t->bump(1)); });
        byId += batchSeconds([id](Tally* t) { benchmark::DoNotOptimize(msgSend(t, id, 1)); });
        byName += batchSeconds([](Tally* t) { benchmark::DoNotOptimize(msgSend(t, "bump:", 1)); });
    }
    const double calls = static_cast<double>(state.iterations()) * callsPerBatch;
    state.SetItemsProcessed(static_cast<std::int64_t>(3 * calls));
    state.counters["virtual_ns"] = benchmark::Counter(virtualCall * 1e9 / calls);
    state.counters["id_ns"] = benchmark::Counter(byId * 1e9 / calls);
    state.counters["name_ns"] = benchmark::Counter(byName * 1e9 / calls);
    state.counters["id_ratio"] = benchmark::Counter(virtualCall > 0 ? byId / virtualCall : 0);
    state.counters["name_ratio"] = benchmark::Counter(virtualCall > 0 ? byName / virtualCall : 0);
}
BENCHMARK(BM_Dispatch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qel
