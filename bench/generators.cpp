// The Function Generator filling 1,000,000 samples, and that waveform fitted by a
// Regression (a polynomial of order 2 over its 1,000,000 points), run as programs users
// write, beside numpy doing the same work in the same run: np.sin over the sample times,
// and np.polyfit with np.polyval and the goodness of fit.
//
// cold: the qelrun process on the program file, start to exit, less the same process
// on the program of one sample, against python3 with numpy on the same work less its
// run on one sample (processor time, user and system).
// warm: the program loaded once in this process and run again and again through the
// run command, against the work timed inside Python; the best of five on each side
// (wall time).
//
// ratio is numpy's time over ours: above 1 we are faster; the goal is above 1/1.5.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/installlayers.h"
#include "app/programload.h"
#include "app/workspace.h"
#include "bench/processtime.h"
#include "bench/pythonfigure.h"
#include "bench/timedrun.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"

namespace qel {

const char* qelrunPath();

namespace {

constexpr std::int32_t points = 1'000'000;

// A sine of 5 cycles, amplitude 2, offset 0.5 and phase 0.3 radians over a span of 1;
// with a fit, a Regression of order 2 over the waveform's (time, sample) points.
std::string programText(std::int32_t n, bool fit) {
    std::string text =
        "(saveFormat \"2.3\")\n(qelrev \"5.0\")\n(platform \"PC\")\n(execMode ole)\n"
        "(device 0 ROOTCONTEXT\n (properties (name \"Main\"))\n (deviceList\n"
        "  (device 1 VFUNCTIONGENERATOR (properties (function Sine) (frequency 5) (amplitude 2) (dcOffset 0.5)"
        " (degRad Rad) (phaseShift 0.3) (interval 1) (errorOnAlias 0) (numPoints " +
        std::to_string(n) + "))\n   (interface (output 1 (name \"Func\"))))\n";
    if (fit)
        text +=
            "  (device 2 REGRESSION (interface (input 1 (name \"Point List\") (tag \"InCoords\"))"
            " (output 1 (name \"Fitted Data\") (tag \"OutCoords\")) (output 2 (name \"Coeffs\") (tag \"Coeffs\"))"
            " (output 3 (name \"Goodness\") (tag \"Goodness\")))\n"
            "   (implementation (attr fit POLY) (attr order 2)))\n"
            "  (configuration (connect D0:1 D1:1))\n";
    return text + " )\n)\n";
}

// The same work in numpy: run() does it once.
std::string numpyWork(std::int32_t n, bool fit) {
    std::string work = "import numpy as np\n"
                       "n = " + std::to_string(n) + "\n"
                       "def run():\n"
                       "    t = np.arange(n) * (1.0 / n)\n"
                       "    y = np.sin(t * 5.0 * (2 * np.pi) + 0.3) * 2.0 + 0.5\n";
    if (fit)
        work += "    c = np.polyfit(t, y, 2)\n"
                "    f = np.polyval(c, t)\n"
                "    m = y.mean()\n"
                "    g = ((f - m) ** 2).sum() / ((y - m) ** 2).sum()\n";
    return work;
}

// The first Python that has numpy: the system's, for which the Debian package is built.
const char* numpyPython() {
    static const char* const found = [] {
        for (const char* python : {"/usr/bin/python3", "python3"})
            if (spawnForNumber({python, "-c", "import sys, numpy; open(sys.argv[1], 'w').write('1')"}) == 1)
                return python;
        return static_cast<const char*>(nullptr);
    }();
    return found;
}

// numpy's best wall time of five runs, in seconds; 0 without numpy.
double numpyWarmSeconds(bool fit) {
    if (!numpyPython()) return 0;
    const std::string script = numpyWork(points, fit) +
                               "import sys, time\n"
                               "best = 1e9\n"
                               "for _ in range(5):\n"
                               "    start = time.perf_counter()\n"
                               "    run()\n"
                               "    best = min(best, time.perf_counter() - start)\n"
                               "open(sys.argv[1], 'w').write(repr(best))\n";
    return spawnForNumber({numpyPython(), "-c", script.c_str()});
}

// The processor time of python3 doing the work once, less doing it on one sample.
double numpyColdSeconds(bool fit) {
    if (!numpyPython()) return 0;
    const std::string full = numpyWork(points, fit) + "run()\n", one = numpyWork(1 + fit * 3, fit) + "run()\n";
    double work = 1e9, start = 1e9;
    for (int k = 0; k < 3; ++k) {
        work = std::min(work, processSeconds({numpyPython(), "-c", full.c_str()}));
        start = std::min(start, processSeconds({numpyPython(), "-c", one.c_str()}));
    }
    return work - start;
}

// The same for qelrun on the program file.
double qelrunColdSeconds(bool fit) {
    TempFile full, one;
    std::ofstream(full.path) << programText(points, fit);
    std::ofstream(one.path) << programText(1 + fit * 3, fit);
    double work = 1e9, start = 1e9;
    for (int k = 0; k < 3; ++k) {
        work = std::min(work, processSeconds({qelrunPath(), full.path}));
        start = std::min(start, processSeconds({qelrunPath(), one.path}));
    }
    return work - start;
}

void startLayers() {
    static const bool started = [] {
        installLayers();
        return true;
    }();
    (void)started;
}

void BM_Generated(benchmark::State& state, bool fit) {
    const double numpyCold = numpyColdSeconds(fit), ourCold = qelrunColdSeconds(fit);
    startLayers();
    runOnly = true;
    Owned<Workspace> workspace(installWorkspace());
    workspace->configPreferredExecuteEngine();
    workspace->disableDebugging();
    TempFile file;
    std::ofstream(file.path) << programText(points, fit);
    RootContext* program = loadProgramFile(workspace.get(), file.path);
    if (!program) {
        state.SkipWithError("the program did not load");
        runOnly = false;
        return;
    }
    workspace->rootContext(program);
    int status = 0;
    double best = 1e9;
    for (auto _ : state)
        for (int k = 0; k < 5; ++k) best = std::min(best, seconds([&] { status = workspace->runProgram(); }));
    const double numpyWarm = numpyWarmSeconds(fit);
    state.counters["ms"] = best * 1e3;
    state.counters["numpy_ms"] = numpyWarm * 1e3;
    state.counters["ratio"] = best > 0 ? numpyWarm / best : 0;
    state.counters["cold_ms"] = ourCold * 1e3;
    state.counters["cold_numpy_ms"] = numpyCold * 1e3;
    state.counters["cold_ratio"] = ourCold > 0 ? numpyCold / ourCold : 0;
    state.SetLabel(!numpyPython() ? "no numpy" : status == 0 ? "ran" : "failed with " + std::to_string(status));
    workspace->rootContext(nullptr);
    program->free();
    runOnly = false;
}
BENCHMARK_CAPTURE(BM_Generated, function_generator, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Generated, regression, true)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qel
