// A Meter updated 100,000 times from a loop, its open view on the work area of the
// editor's main window on an X server, beside the same loop feeding an AlphaNumeric. The
// figures: meter_s and alpha_s, the run of each; cold, the first run after the program
// is read; warm, the best of the runs after it; and each ratio, the meter's over the
// AlphaNumeric's (goal: 1.2 or less: the views show the values at the screen's pace).
// The figures are the second round's: the process's own first-time costs fall on the
// first round, whichever program it reads first.
// The X server is the DISPLAY given, else an Xvfb of the benchmark's own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/editorsession.h"
#include "bench/pythonfigure.h"
#include "model/runcontrol.h"

namespace qel {
namespace {

constexpr int updates = 100000;

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A For Range of 100,000 reals (the type the meter's input takes, so neither display
// converts) going to the display, its open view on the work area.
std::string programText(const char* display, const char* properties, const char* extent) {
    return std::string("(saveFormat \"2.3\")\n(execMode ole)\n(device 0 ROOTCONTEXT\n (deviceList\n"
                       "  (device 1 FORRANGE (properties (from 1) (thru ") +
           std::to_string(updates) +
           ") (step 1))\n   (interface (output 1 (name \"Data\") (lock name constraints))))\n"
           "  (device 2 " +
           display + " (properties " + properties +
           ")\n   (interface (input 1 (name \"Data\"))))\n"
           "  (configuration (connect D0:1 D1:1))\n )\n"
           " (contextCarrier (detail (extent 400 260) (anchorPt 0 0) (configuration\n"
           "  (devCarrierFor 1 (active icon) (icon (extent 59 14)) (pinCenter 79 67))\n"
           "  (devCarrierFor 2 (active open) (open (extent " +
           extent +
           ")) (pinCenter 250 67))\n"
           "  (connect D0:1 D1:1 (points 2 111 67 188 67)))\n  (stackingOrder 0 1)))\n)\n";
}

struct ProgramFile {
    explicit ProgramFile(const std::string& text) {
        TempFile base;
        path = std::string(base.path) + ".qel";
        std::ofstream(path) << text;
    }
    ~ProgramFile() { std::remove(path.c_str()); }
    std::string path;
};

struct Runs {
    double cold = 0;
    double warm = 1e9;
};

// The first run after reading, then the best of the runs that follow.
Runs timeRuns(WorkspaceFrame* frame, const std::string& path, int warmRuns, benchmark::State& state) {
    Runs r;
    frame->getProgramFrom(path.c_str());
    for (int k = 0; k <= warmRuns; ++k) {
        const auto start = std::chrono::steady_clock::now();
        frame->runProgram();
        const double s = since(start);
        if (!isStopped()) state.SkipWithError("a run did not end stopped");
        k == 0 ? r.cold = s : r.warm = std::min(r.warm, s);
    }
    return r;
}

void BM_MeterUpdate(benchmark::State& state) {
    const ProgramFile meter(programText("METER", "(range 0 100000)", "160 120"));
    const ProgramFile alpha(programText("TEXTDISPLAY", "", "120 30"));
    EditorSession editor("800x600+0+0", false);
    if (!editor.open(alpha.path)) {
        state.SkipWithError("the main window could not open the program");
        return;
    }
    WorkspaceFrame* frame = editor.window->frame();
    Runs m, a;
    for (auto _ : state) {
        // Alternating, so that a change of the machine's load falls on both.
        a = timeRuns(frame, alpha.path, 3, state);
        m = timeRuns(frame, meter.path, 3, state);
    }
    state.counters["meter_cold_s"] = m.cold;
    state.counters["alpha_cold_s"] = a.cold;
    state.counters["ratio_cold"] = a.cold > 0 ? m.cold / a.cold : 0;
    state.counters["meter_warm_s"] = m.warm;
    state.counters["alpha_warm_s"] = a.warm;
    state.counters["ratio_warm"] = a.warm > 0 ? m.warm / a.warm : 0;
}

BENCHMARK(BM_MeterUpdate)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
}  // namespace qel
