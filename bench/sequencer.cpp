// A Sequencer of 1,000 trivial tests, each calling the user function Half(i) (A*0.5 + 1)
// and checking its result against a range, run 100 times by a For Count; beside it, in
// the same run, the same For Count calling Half(i) directly from a Formula. Both are
// read from their .qel files and run compiled in the fast mode through the main
// program's run entry. The ratio is a test's time over a direct call's: the per-test
// overhead of the sequencer (the goal is at most 2). Warm: runs of programs already
// compiled; cold: each program read, its tests added, compiled and run once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/installlayers.h"
#include "bench/looptiming.h"
#include "bench/quiethost.h"
#include "engine/pcodeengine.h"
#include "kinds/forcount.h"
#include "kinds/sequencer.h"
#include "model/progfile.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "values/compatmode.h"
#include "values/runsession.h"

namespace qel {

const char* dataDir();

namespace {

constexpr std::int32_t tests = 1000;
constexpr std::int32_t runs = 100;

// One program at a time: two programs of one process would share their user functions' names.
class Program {
public:
    explicit Program(const char* file) {
        static const bool installed = [] {
            installLayers();
            return true;
        }();
        (void)installed;
        setCompatMode(COMPAT_4X);
        Owned<ProgramText> text(ProgramText::readFile((std::string(dataDir()) + "/" + file).c_str()));
        program_ = ProgramFile::getContextFrom(text.get(), false);
        if (!program_) return;
        processSession().program = program_;
        engine_ = PCodeEngine::new_();
        engine_->host(&host_);
        installExecuteEngine(engine_);
    }
    ~Program() {
        installExecuteEngine(nullptr);
        if (engine_) engine_->free();
        if (program_) program_->free();
        processSession().program = nullptr;
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    RootContext* program() const { return program_; }
    // Runs the program with its For Count at n.
    void run(std::int32_t n) {
        static_cast<ForCount*>(program_->deviceAt(0))->countValue(n);
        program_->uncompile();
        program_->inferFromTheLeaves();
        program_->compile();
        program_->preRun();
        errorState.errorSource = nullptr;
        engine_->initStartupThreadContext(nullptr, program_);
        (void)engine_->continueTasks(runSession());
    }

private:
    RootContext* program_ = nullptr;
    PCodeEngine* engine_ = nullptr;
    QuietHost host_;
};

// ns per direct call: the best processor time of three runs after a warm one.
double directCallNs() {
    Program d("callhalf.qel");
    if (!d.program()) return 0;
    d.run(tests);
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        const double start = cpuSeconds();
        d.run(tests * runs);
        best = std::min(best, cpuSeconds() - start);
    }
    return best * 1e9 / (tests * runs);
}

// The sequence of the program's Sequencer, as a file of it would hold it; nil when the
// program has none.
Sequencer* addTests(const Program& p) {
    auto* sequencer = p.program() ? dynamic_cast<Sequencer*>(p.program()->deviceAt(1)) : nullptr;
    if (!sequencer) return nullptr;
    for (std::int32_t k = 1; k <= tests; ++k)
        sequencer->addTransStr(("t" + std::to_string(k) + " LOGEN TESTEX:Half(i) \tRANGEEX: -1e9 LE 0 LE 1e9 \t").c_str());
    return sequencer;
}

void BM_SequencerTestsAgainstDirectCalls(benchmark::State& state) {
    const double directNs = directCallNs();
    Program s("seqhalf.qel");
    if (!addTests(s) || directNs <= 0) {
        state.SkipWithError("a program did not load");
        return;
    }
    // Runs of the sequence: each turn is a whole sequence of `tests` tests.
    const LoopFigures sequenced = timeLoop(state, runs, 2, 8, [&](std::int64_t n) {
        s.run(static_cast<std::int32_t>(n));
        return 0.0;
    });
    const double nsPerTest = sequenced.nsPerTurn / tests;
    state.counters["ns_test"] = nsPerTest;
    state.counters["ns_direct_call"] = directNs;
    state.counters["allocs_test"] = sequenced.allocsPerTurn / tests;
    state.counters["ratio"] = nsPerTest / directNs;
}
BENCHMARK(BM_SequencerTestsAgainstDirectCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

// ns a test (a call) of a fresh program: read, its tests added, compiled and run once.
template <class Start>
double coldNs(const char* file, std::int32_t count, Start start) {
    const double begin = cpuSeconds();
    Program p(file);
    if (!p.program() || !start(p)) return 0;
    p.run(count);
    return (cpuSeconds() - begin) * 1e9 / tests;
}

void BM_SequencerTestsAgainstDirectCallsCold(benchmark::State& state) {
    double sequenced = 1e9, direct = 1e9;
    for (auto _ : state) {
        const double s = coldNs("seqhalf.qel", 1, [](const Program& p) { return addTests(p) != nullptr; });
        const double d = coldNs("callhalf.qel", tests, [](const Program&) { return true; });
        if (s <= 0 || d <= 0) {
            state.SkipWithError("a program did not load");
            return;
        }
        sequenced = std::min(sequenced, s);
        direct = std::min(direct, d);
    }
    state.counters["cold_ns_test"] = sequenced;
    state.counters["cold_ns_direct_call"] = direct;
    state.counters["ratio"] = sequenced / direct;
}
BENCHMARK(BM_SequencerTestsAgainstDirectCallsCold)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace qel
