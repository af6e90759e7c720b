// How long a service request takes to reach its handler: the simulator raises one on
// request and the time until the library's thread calls the handler is measured, over
// TCP (the status byte asked every few milliseconds) and over VXI-11 (the interrupt
// channel). Each delay includes the control request's own round trip, so it is an upper
// bound. A handler stays installed and each request comes a varying time after the last,
// as an instrument's would, not just after the library looked. Medians and the largest
// are printed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testsupport/simprocess.h"
#include "tarq/tarq.h"

namespace qel {
const char* qelsimPath();
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* script =
    "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (tcp) (vxi11 \"inst0\") (delay answer 0 byte 0 command 0))\n";

constexpr int samples = 200;

std::atomic<std::int64_t> calledAt{0};
std::atomic<std::int32_t> watched{0};
// Both sessions reach the same instrument: only the one measured counts.
void handler(std::int32_t id) {
    if (id == watched) calledAt = Clock::now().time_since_epoch().count();
}

double median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

// Milliseconds from asking the simulator for a request to the handler's call; -1 when
// none came within a second.
double oneRequest(qel::SimProcess& sim, std::int32_t id) {
    watched = id;
    calledAt = 0;
    const auto start = Clock::now();
    sim.control("srq dvm");
    while (calledAt == 0 && Clock::now() - start < std::chrono::seconds(1)) std::this_thread::yield();
    const std::int64_t at = calledAt;
    // The request is cleared, and known to be, before the next.
    std::int32_t written = 0, reason = 0, actual = 0;
    char answer[32];
    tq_write(id, "*CLS;*OPC?\n", 11, 1, &written);
    tq_read(id, answer, sizeof answer, &reason, &actual);
    if (at == 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::duration(at) - start.time_since_epoch()).count();
}

void BM_ServiceRequestDelay(benchmark::State& state) {
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string scriptPath = folder + "/srq_bench.qelsim", units = folder + "/srq_bench.units";
    std::ofstream(scriptPath) << script;
    qel::SimProcess sim(qel::qelsimPath(), {"--transcript-limit", "0", scriptPath});
    if (!sim.ready()) {
        state.SkipWithError("qelsim did not start");
        return;
    }
    std::ofstream(units) << "20 dvmtcp tcp 127.0.0.1:" << sim.value("tcp.dvm") << "\n21 dvm vxi11 127.0.0.1:" << sim.value("vxi11")
                         << " inst0\n";
    ::setenv("QEL_TARQ_UNITS", units.c_str(), 1);
    const char* names[] = {"tcp", "vxi11"};
    const std::int32_t ids[] = {tq_open("dvmtcp"), tq_open("dvm")};
    std::vector<double> delays[2];
    bool ok = ids[0] > 0 && ids[1] > 0;
    std::minstd_rand pause(7);
    for (auto _ : state) {
        // One way at a time, its handler installed throughout.
        for (int way = 0; way < 2 && ok; ++way) {
            ok = tq_onsrq(ids[way], handler) == 0;
            for (int k = 0; k < samples && ok; ++k) {
                // Well past the status byte's asking period, so that the clear is seen and each
                // request is a new one.
                std::this_thread::sleep_for(std::chrono::microseconds(10000 + pause() % 5000));
                const double ms = oneRequest(sim, ids[way]);
                ok = ms >= 0;
                if (!ok) std::fprintf(stderr, "no request over %s after %d\n", names[way], k);
                delays[way].push_back(ms);
            }
            ok = tq_onsrq(ids[way], nullptr) == 0 && ok;
        }
    }
    for (std::int32_t id : ids) tq_close(id);
    ::unsetenv("QEL_TARQ_UNITS");
    std::remove(units.c_str());
    std::remove(scriptPath.c_str());
    if (!ok) {
        state.SkipWithError("a service request did not arrive");
        return;
    }
    for (int way = 0; way < 2; ++way) {
        const double most = *std::max_element(delays[way].begin(), delays[way].end());
        state.counters[std::string(names[way]) + "_median_ms"] = median(delays[way]);
        state.counters[std::string(names[way]) + "_max_ms"] = most;
        std::printf("service request to handler over %s: median %.2f ms, largest %.2f ms of %zu\n", names[way],
                    median(delays[way]), most, delays[way].size());
    }
}
BENCHMARK(BM_ServiceRequestDelay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
