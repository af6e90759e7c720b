// A compiled loop calling a compiled function: a For Count of 1,000,000 feeding a
// Formula `twice(i)`, where twice is double twice(double) of the tests' own shared
// library, imported under the name tf and called through libffi. Beside it, in the same
// run: CPython calling the same function through ctypes, and the loop calling a user
// function `Twice(i)` computing A*2. Warm figures are per call; the cold row times a
// fresh program's import, load and first call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/enginestart.h"
#include "bench/kinds/benchkinds.h"
#include "bench/kinds/realformula.h"
#include "bench/looptiming.h"
#include "bench/pythonfigure.h"
#include "bench/quiethost.h"
#include "engine/pcodeengine.h"
#include "extcall/compiledservices.h"
#include "extcall/dlllib.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "values/compatmode.h"
#include "values/runsession.h"

namespace qel {

const char* testFuncsLibrary();
const char* testFuncsHeader();

namespace {

constexpr std::int64_t calls = 1'000'000;

enum class Callee { compiled, userFunction };

// The program: the library or the user function, the loop and its Formula.
class CallingLoop {
public:
    explicit CallingLoop(Callee callee) {
        startEngineBenchmark();
        installCompiledFunctionServices();
        IPFiler::bindClasses([](const char* name) -> ClassRecord* {
            const std::string_view n = name;
            if (n == "RootContext") return RootContext::classRecord();
            if (n == "ForCount") return BenchForCount::classRecord();
            return nullptr;
        });
        setCompatMode(COMPAT_4X);
        main_ = RootContext::new_();
        main_->name("Main");
        processSession().program = main_;
        if (callee == Callee::compiled) {
            auto* library = static_cast<DLLLib*>(DLLLib::new_());
            library->name("tf");
            library->importFromFile(testFuncsLibrary(), testFuncsHeader());
            main_->addLibrary(library, Library::compiledFunctions);
        } else {
            UserFunc* twice = UserFunc::new_();
            twice->name("Twice");
            twice->addInput()->name("A");
            twice->addOutput()->name("X");
            main_->addLocalUF(twice);
            RealFormula* body = formula(twice, "A*2", "A");
            body->connectInputTo(1, twice->inputBufferAt(1), 1);
            twice->outputBufferAt(1)->connectInputTo(1, body, 1);
        }
        loop_ = BenchForCount::new_();
        loop_->name("For Count");
        loop_->optMask(0x20);
        loop_->addOutput()->name("X");
        main_->addDevice(loop_);
        RealFormula* call = formula(main_, callee == Callee::compiled ? "twice(i)" : "Twice(i)", "i");
        call->connectInputTo(1, loop_, 1);
        engine_ = PCodeEngine::new_();
        engine_->host(&host_);
        installExecuteEngine(engine_);
        main_->compile();
    }
    ~CallingLoop() {
        installExecuteEngine(nullptr);
        engine_->free();
        main_->free();
        processSession().program = nullptr;
        IPFiler::unbindClasses();
    }
    void run(std::int64_t n) {
        loop_->count = static_cast<double>(n);
        main_->preRun();
        engine_->initStartupThreadContext(nullptr, main_);
        (void)engine_->continueTasks(runSession());
    }

private:
    static RealFormula* formula(Context* holder, const char* text, const char* input) {
        RealFormula* f = RealFormula::new_();
        f->name("Formula");
        f->text = text;
        f->addInput()->name(input);
        f->addOutput()->name("X");
        holder->addDevice(f);
        return f;
    }

    RootContext* main_ = nullptr;
    BenchForCount* loop_ = nullptr;
    PCodeEngine* engine_ = nullptr;
    QuietHost host_;
};

// CPython calling the same function through ctypes: ns per call.
double ctypesNsPerCall() {
    static const double ns = pythonNsPerTurn(
        "import ctypes\n"
        "f = ctypes.CDLL('" + std::string(testFuncsLibrary()) + "').twice\n"
        "f.restype = ctypes.c_double\n"
        "f.argtypes = [ctypes.c_double]\n"
        "def run(n):\n"
        "    for i in range(n):\n"
        "        f(i)\n",
        calls);
    return ns;
}

// The same loop calling the user function: ns per call, the best of five runs.
double userFunctionNsPerCall() {
    CallingLoop program(Callee::userFunction);
    program.run(calls);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double start = cpuSeconds();
        program.run(calls);
        best = std::min(best, cpuSeconds() - start);
    }
    return best * 1e9 / static_cast<double>(calls);
}

void BM_CompiledCallWarm(benchmark::State& state) {
    const double py = ctypesNsPerCall();
    const double userNs = userFunctionNsPerCall();
    CallingLoop program(Callee::compiled);
    const LoopFigures f = timeLoop(state, calls, 1000, 100000, [&](std::int64_t n) {
        program.run(n);
        return 0.0;
    });
    state.counters["ns_call"] = f.nsPerTurn;
    state.counters["allocs_call"] = f.allocsPerTurn;
    state.counters["ctypes_ns_call"] = py;
    state.counters["userfunc_ns_call"] = userNs;
    state.counters["x_ctypes"] = py > 0 ? f.nsPerTurn / py : 0;
    state.counters["x_userfunc"] = userNs > 0 ? f.nsPerTurn / userNs : 0;
}

void BM_CompiledCallCold(benchmark::State& state) {
    double best = 1e9;
    for (auto _ : state) {
        const double start = cpuSeconds();
        CallingLoop program(Callee::compiled);
        program.run(1);
        best = std::min(best, cpuSeconds() - start);
    }
    state.counters["cold_us"] = best * 1e6;
}

BENCHMARK(BM_CompiledCallWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompiledCallCold)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace qel
