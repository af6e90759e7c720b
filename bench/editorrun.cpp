// A For Count of 1,000,000 feeding an AlphaNumeric, run from the editor's main window on
// an X server (the Run command, as the tool bar sends it, through the screen driver,
// with debugging on) beside the same program run by the qelrun process. The figures:
// editor_s, the run alone; qelrun_s, the process less its start and exit (the same
// program with a count of 0); ratio, the first over the second (goal: 1.5 or less); and
// stop_ms, how long after the moment Stop is due a run of 1,000,000,000 turns ends
// (goal: 100 ms). The X server is the DISPLAY given, else an Xvfb of the benchmark's own.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/mainwindow.h"
#include "app/startoptions.h"
#include "app/installlayers.h"
#include "app/workspace.h"
#include "bench/editorsession.h"
#include "bench/pythonfigure.h"
#include "editor/workspaceframe.h"
#include "model/runcontrol.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/selector.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mswindow.h"

namespace qel {

const char* qelrunPath();

namespace {

constexpr int turns = 1000000;
constexpr int stopAfterMs = 300;

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A For Count whose count goes straight to an AlphaNumeric, open on the work area.
std::string programText(long count) {
    return "(saveFormat \"2.3\")\n(execMode ole)\n(device 0 ROOTCONTEXT\n (deviceList\n"
           "  (device 1 FORCOUNT (properties (count " +
           std::to_string(count) +
           "))\n   (interface (output 1 (name \"Count\") (lock name constraints))))\n"
           "  (device 2 TEXTDISPLAY (interface (input 1 (name \"Data\"))))\n"
           "  (configuration (connect D0:1 D1:1))\n )\n"
           " (contextCarrier (detail (extent 400 260) (anchorPt 0 0) (configuration\n"
           "  (devCarrierFor 1 (active icon) (icon (extent 59 14)) (pinCenter 79 67))\n"
           "  (devCarrierFor 2 (active open) (open (extent 120 30)) (pinCenter 250 67))\n"
           "  (connect D0:1 D1:1 (points 2 111 67 188 67)))\n  (stackingOrder 0 1)))\n)\n";
}

// A program file the loader takes as it is: the name ends in .qel.
struct CountFile {
    explicit CountFile(long count) {
        TempFile base;
        path = std::string(base.path) + ".qel";
        std::ofstream(path) << programText(count);
    }
    ~CountFile() { std::remove(path.c_str()); }
    std::string path;
};

double qelrunSeconds(const std::string& path) {
    const char* argv[] = {qelrunPath(), path.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? since(start) : 0;
}

void BM_EditorRun(benchmark::State& state) {
    const CountFile counted(turns), empty(0), endless(1000000000);
    EditorSession editor("800x600+0+0", true);
    if (!editor.open(counted.path)) {
        state.SkipWithError("the main window could not open the program");
        return;
    }
    WorkspaceFrame* frame = editor.window->frame();
    double best = 1e9, bestQelrun = 1e9, stopMs = 0;
    for (auto _ : state) {
        frame->getProgramFrom(counted.path.c_str());
        const auto start = std::chrono::steady_clock::now();
        frame->runProgram();
        best = std::min(best, since(start));
        if (!isStopped()) state.SkipWithError("the editor's run did not end stopped");
        bestQelrun = std::min(bestQelrun, qelrunSeconds(counted.path) - qelrunSeconds(empty.path));

        // Stop comes as a timer message on the main thread, as a click would.
        frame->getProgramFrom(endless.path.c_str());
        currentDispDriver->setTimerMessageReceiver(stopAfterMs, Selector("stopProgram"), frame);
        const auto running = std::chrono::steady_clock::now();
        frame->runProgram();
        stopMs = std::max(stopMs, since(running) * 1000 - stopAfterMs);
    }
    state.counters["editor_s"] = best;
    state.counters["qelrun_s"] = bestQelrun;
    state.counters["ratio"] = bestQelrun > 0 ? best / bestQelrun : 0;
    state.counters["stop_ms"] = stopMs;
}

BENCHMARK(BM_EditorRun)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
}  // namespace qel
