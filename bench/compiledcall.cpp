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

#include "bench/callingloop.h"
#include "bench/looptiming.h"
#include "bench/pythonfigure.h"
#include "extcall/compiledservices.h"
#include "extcall/dlllib.h"
#include "model/rootcontext.h"

namespace qel {

const char* testFuncsLibrary();
const char* testFuncsHeader();

namespace {

constexpr std::int64_t calls = 1'000'000;

// The library of the tests' own functions, imported as tf.
void addTestLibrary(RootContext* main) {
    installCompiledFunctionServices();
    auto* library = static_cast<DLLLib*>(DLLLib::new_());
    library->name("tf");
    library->importFromFile(testFuncsLibrary(), testFuncsHeader());
    main->addLibrary(library, Library::compiledFunctions);
}

void addTwice(RootContext* main) { addUserFunction(main, "Twice", "A*2"); }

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
    CallingLoop program("Twice(i)", addTwice);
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
    CallingLoop program("twice(i)", addTestLibrary);
    const LoopFigures f = timeLoop(state, calls, 1000, 100000, [&](std::int64_t n) {
        program.run(n);
        return 0.0;
    });
    countLoop(state, f);
    countPeer(state, f, "ctypes", py);
    countPeer(state, f, "userfunc", userNs);
}

void BM_CompiledCallCold(benchmark::State& state) {
    double best = 1e9;
    for (auto _ : state) {
        const double start = cpuSeconds();
        CallingLoop program("twice(i)", addTestLibrary);
        program.run(1);
        best = std::min(best, cpuSeconds() - start);
    }
    state.counters["cold_us"] = best * 1e6;
}

BENCHMARK(BM_CompiledCallWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompiledCallCold)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace qel
