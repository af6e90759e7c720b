// A program read from a .qel file, as qelrun reads it: a Formula x = 0, then a For
// Count feeding a Formula x = x*0.5 + i, x a Real declared in the main program,
// compiled by the kinds themselves and run 10,000,000 times on the p-code engine
// through the main program's run entry, run-only (no debugging instructions, as the
// run-only edition compiles). Against the same loop in a CPython function, spawned in
// the same run; the engine-only figure is bench_pcode's BM_PCodeCompiledLoopGoto.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/installlayers.h"
#include "bench/looptiming.h"
#include "bench/pythonfigure.h"
#include "engine/pcodeengine.h"
#include "kinds/forcount.h"
#include "model/editorlinks.h"
#include "model/progfile.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/runsession.h"

namespace qel {

const char* formulaProgramPath();

namespace {

constexpr std::int64_t iterations = 10'000'000;

// The program, loaded once; each run answers x at its end.
class Program {
public:
    Program() {
        installLayers();
        runOnly = true;
        setCompatMode(COMPAT_50);
        Owned<ProgramText> text(ProgramText::readFile(formulaProgramPath()));
        program_ = ProgramFile::getContextFrom(text.get(), false);
        if (!program_) return;
        processSession().program = program_;
        engine_ = PCodeEngine::new_();
        installExecuteEngine(engine_);
    }
    bool loaded() const { return program_ != nullptr; }
    double run(std::int64_t n) {
        static_cast<ForCount*>(program_->deviceAt(2))->countValue(static_cast<std::int32_t>(n));
        program_->uncompile();
        program_->inferContext();
        program_->compile();
        program_->preRun();
        engine_->initStartupThreadContext(nullptr, program_);
        (void)program_->executeMode(0);
        bool notSet = false, found = false;
        Container* x = program_->declaredVariableWithNameNotSetYetFound("x", &notSet, &found);
        return x ? x->realValue() : -1;
    }

private:
    RootContext* program_ = nullptr;
    PCodeEngine* engine_ = nullptr;
};

Program& program() {
    static Program p;
    return p;
}

double pythonNsPerIteration() {
    static const double ns = pythonNsPerTurn(
        "def run(n):\n"
        "    x = 0.0\n"
        "    for i in range(n):\n"
        "        x = x*0.5 + i\n"
        "    return x\n",
        iterations);
    return ns;
}

void BM_FormulaKindLoopFromFile(benchmark::State& state) {
    Program& p = program();
    if (!p.loaded()) {
        state.SkipWithError("the program did not load");
        return;
    }
    const double pythonNs = pythonNsPerIteration();
    const LoopFigures f = timeLoop(state, iterations, 1000, 100000, [&](std::int64_t n) { return p.run(n); });
    state.counters["ns_iter"] = f.nsPerTurn;
    state.counters["allocs_iter"] = f.allocsPerTurn;
    state.counters["python_ns_iter"] = pythonNs;
    state.counters["ratio"] = f.nsPerTurn > 0 ? pythonNs / f.nsPerTurn : 0;
    state.SetLabel("x=" + std::to_string(f.x));
}
BENCHMARK(BM_FormulaKindLoopFromFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qel
