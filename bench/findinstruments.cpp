// Find Instruments on the Instrument Manager's root over one GPIB bus of 31 addresses of
// which 3 answer (the simulator's bus behind its VXI-11 gateway), the whole command: the
// discovery library's scan and identification and the merge into the configuration.
// Beside it, the same bus probed address by address in bare library calls, one listener
// test (10 ms to settle) per address and secondary address, as a scan without grouped
// addressing does. Medians of wall time. Goal: the command under 2 s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/nvlist.h"
#include "runtime/testsupport/simprocess.h"
#include "textio/iopath.h"
#include "tarq/tarq.h"

namespace qel {
const char* qelsimPath();
const char* tarqLibraryPath();
const char* busprobeLibraryPath();
const char* busesScriptPath();
}  // namespace qel

namespace {

using Clock = std::chrono::steady_clock;

std::string folder() { return std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp"; }

double median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One listener test in bare library calls: address, release ATN, settle, read NDAC.
bool listens(int primary, int secondary) {
    const std::int32_t id = tq_open("gpib1");
    if (!id) return false;
    tq_timeout(id, 10);
    std::string bytes{63, 64};
    bytes += static_cast<char>(32 + primary);
    if (secondary >= 0) bytes += static_cast<char>(96 + secondary);
    tq_gpibsendcmd(id, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    tq_gpibatnctl(id, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::int32_t ndac = 0;
    tq_gpibbusstatus(id, 3, &ndac);
    tq_close(id);
    return ndac != 0;
}

int scanAddressByAddress() {
    int found = 0;
    for (int p = 1; p <= 30; ++p) {
        if (listens(p, -1)) {
            ++found;
            continue;
        }
        for (int s = 0; s <= 31; ++s)
            if (listens(p, s)) ++found;
    }
    return found;
}

int findOnRoot() {
    qel::IODevCreat* manager = qel::IODevCreat::manager();
    manager->tree().select(&manager->tree().root());
    manager->refreshDevice(true);
    const int found = qel::IOPath::configList() ? qel::IOPath::configList()->size() : 0;
    qel::IOPath::clearConfigList();
    qel::IODriver::removeAll();
    qel::IODevCreat::dropManager();
    return found;
}

void BM_FindInstruments(benchmark::State& state) {
    qel::SimProcess sim(qel::qelsimPath(), {qel::busesScriptPath()});
    if (!sim.ready()) return state.SkipWithError("the simulator did not start");
    const std::string units = folder() + "/findinstruments_bench.units";
    std::ofstream(units) << "7 gpib1 vxi11 127.0.0.1:" << sim.value("vxi11") << " gpib0\n";
    ::setenv("QEL_TARQ_UNITS", units.c_str(), 1);
    ::setenv("QEL_TARQ_LIBRARY", qel::tarqLibraryPath(), 1);
    qel::registerProgramClasses();
    qel::msgStartRuntime(0, 0);
    qel::SysConfig::tarqLibraryName(qel::tarqLibraryPath());
    qel::SysConfig::initTarq();
    qel::InstrumentFinder::libraryName(qel::busprobeLibraryPath());

    std::vector<double> find, oneByOne;
    bool ok = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        ok = ok && findOnRoot() == 3;
        find.push_back(millisecondsSince(start));
    }
    const auto start = Clock::now();
    ok = ok && scanAddressByAddress() == 3;
    oneByOne.push_back(millisecondsSince(start));

    qel::SysConfig::dropTarq();
    ::unsetenv("QEL_TARQ_UNITS");
    std::remove(units.c_str());
    if (!ok) return state.SkipWithError("the scan did not find the 3 instruments");
    const double ratio = median(find) / median(oneByOne);
    state.counters["find_ms"] = median(find);
    state.counters["address_by_address_ms"] = median(oneByOne);
    state.counters["ratio"] = ratio;
    std::printf("Find Instruments over 31 GPIB addresses, 3 answering (median wall time): %.0f ms, goal under 2000 ms "
                "(%.2f of it); address by address in bare library calls: %.0f ms (%.2fx)\n",
                median(find), median(find) / 2000, median(oneByOne), ratio);
}
BENCHMARK(BM_FindInstruments)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
