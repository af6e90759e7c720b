// The web image server of the editor's main window on an X server: pictures of a user
// function's 800 by 600 panel asked for over loopback, while the editor idles and while it
// runs a program. The figures: cold_ms, the first picture after the program opened;
// idle_rps, 1,000 pictures in a row with the editor waiting for input; run_rps, the
// pictures served while a For Count of 10,000,000 runs, asked for 100 a second; slowdown,
// that run's time over the same run with no client (goal: 1.1 or less; 100 pictures a
// second or more); five runs of each, the rate their median, the slowdown the fastest
// loaded run over the fastest run alone. The X
// server is the DISPLAY given, else an Xvfb of the benchmark's own.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/web/httpdaemon.h"
#include "app/web/webmanager.h"
#include "bench/editorsession.h"
#include "editor/workspaceframe.h"
#include "model/runcontrol.h"
#include "runtime/testsupport/rawhttp.h"
#include "runtime/testsupport/simprocess.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mainthreadtasks.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

constexpr int pictures = 1000;
constexpr long turns = 10000000;
constexpr int pairs = 5;

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A For Count feeding an AlphaNumeric, and the user function Big with a panel of 800 by
// 600 holding a toggle.
std::string programText(long count) {
    return "(saveFormat \"2.3\")\n(execMode ole)\n(device 0 ROOTCONTEXT\n (deviceList\n"
           "  (UserFunctions (nextID 2)\n   (context 1 (properties (name \"Big\") (nextID 2))\n"
           "    (deviceList\n     (device 1 TOGGLE25 (properties (name \"Switch\"))\n"
           "      (interface (output 1 (name \"Toggle\") (lock name constraints)))\n"
           "      (implementation (value Int32 (data 0)) (initValue Int32 (data 0))))\n     (configuration))\n"
           "    (contextCarrier (active panel)\n     (panel (extent 800 600)\n"
           "      (widget 0 detail (relativeOrigin 20 10) (title on) (borderStyle flat) (extent 60 40)))\n"
           "     (detail (extent 300 200) (anchorPt 0 0) (configuration\n"
           "      (devCarrierFor 1 (active open) (open (extent 60 40)) (pinCenter 60 50)))))))\n"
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

// One picture request; true for a PNG.
bool picture(int port) {
    const RawReply reply = exchange(port, "GET /viewpanel?Big HTTP/1.0\r\n\r\n");
    return reply.header("Content-Type") == "image/png" && reply.body().starts_with("\x89PNG");
}

// Requests from a client thread while this, the main thread, waits for input as the
// editor's loop does; answers the seconds the requests took.
double servedWhileIdle(int port, int count, bool& allPictures) {
    const auto start = std::chrono::steady_clock::now();
    auto client = std::async(std::launch::async, [&] {
        bool all = true;
        for (int i = 0; i < count; ++i) all = picture(port) && all;
        return all;
    });
    while (client.wait_for(std::chrono::seconds(0)) != std::future_status::ready) currentDispDriver->eventReadyBefore(
        currentDispDriver->eventSeconds() + 0.05);
    allPictures = client.get();
    return since(start);
}

void BM_WebPictures(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("webbench" + std::to_string(getpid()));
    fs::create_directories(folder / "www");
    const fs::path program = folder / "bigpanel.qel";
    std::ofstream(program) << programText(turns);
    EditorSession editor("1000x700+0+0", false);
    if (!editor.window) {
        state.SkipWithError("no main window");
        return;
    }
    WorkspaceFrame* frame = editor.window->frame();
    frame->getProgramFrom(program.c_str());
    httpSetDocRoot((folder / "www").c_str());
    webSetLogFile("");
    const int port = freePort();
    webStartServer(port);
    double coldMs = 0, idleRps = 0, runRps = 0, slowdown = 0;
    for (auto _ : state) {
        bool ok = true;
        coldMs = servedWhileIdle(port, 1, ok) * 1000;
        const double idle = servedWhileIdle(port, pictures, ok);
        idleRps = pictures / idle;
        if (!ok) state.SkipWithError("a request got no picture");

        // Runs alone and runs with the client take turns, so that a change in the machine's
        // load falls on both; the slowdown compares the fastest of each, as noise only adds.
        std::vector<double> rates;
        double fastestAlone = 1e9, fastestLoaded = 1e9;
        for (int pair = 0; pair < pairs; ++pair) {
            auto start = std::chrono::steady_clock::now();
            frame->runProgram();
            const double alone = since(start);
            std::atomic<bool> running{true};
            std::atomic<int> served{0};
            // A browser's pace: a request every 10 ms, the next at once when one came late.
            std::thread client([&] {
                auto next = std::chrono::steady_clock::now();
                while (running) {
                    if (picture(port)) ++served;
                    next += std::chrono::milliseconds(10);
                    std::this_thread::sleep_until(next);
                }
            });
            start = std::chrono::steady_clock::now();
            frame->runProgram();
            const double loaded = since(start);
            running = false;
            // The last request waits for the main thread.
            auto last = std::async(std::launch::async, [&] { client.join(); });
            while (last.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) runMainThreadTasks();
            rates.push_back(served / loaded);
            fastestAlone = std::min(fastestAlone, alone);
            fastestLoaded = std::min(fastestLoaded, loaded);
        }
        runRps = median(rates);
        slowdown = fastestLoaded / fastestAlone;
    }
    webStopServer();
    fs::remove_all(folder);
    state.counters["cold_ms"] = coldMs;
    state.counters["idle_rps"] = idleRps;
    state.counters["run_rps"] = runRps;
    state.counters["slowdown"] = slowdown;
}

BENCHMARK(BM_WebPictures)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace qel
