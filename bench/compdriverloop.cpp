// A Component Driver reading the voltmeter's READING in a loop of 10,000 run by qelrun (a
// For Count feeding a Component Driver object of the example driver dmm.id, whose GET
// actions send "INIT" and "MEAS:VOLT?" and read the number), beside the same exchange by a
// Direct I/O object in the same loop, both to one simulated serial instrument with no
// delays. The driver's instrument is configured without error checking, so that both sides
// make one exchange a read; the driver with its error check (a "SYST:ERR?" exchange after
// every read) is timed as well. The sides take turns in each iteration; the figures are the
// first (cold) and the best (warm) wall time of each whole process and their ratios (goal:
// the Component Driver at most 1.3 times Direct I/O).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "bench/runquietly.h"
#include "bench/timedrun.h"
#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

const char* qelrunPath();
const char* qelsimPath();
const char* xoidcPath();
const char* driversDir();
const char* tarqFolder();

namespace {

constexpr int reads = 10000;

std::string ioConfig(const std::string& driver, bool errorChecking) {
    return "(sysconfig\n (iodevice \"dvm\"\n  (type Serial)\n  (channel 9)\n  (timeout 5)\n  (errorChecking " +
           std::string(errorChecking ? "1" : "0") + ")\n  (idFileName \"" + driver + "\")\n ))\n";
}

struct Times {
    std::vector<double> runs;
    double cold() const { return runs.front(); }
    double warm() const { return *std::min_element(runs.begin(), runs.end()); }
};

std::string loop(const std::string& body) {
    return "(saveFormat \"2.3\")\n(execMode fast)\n(device 0 ROOTCONTEXT\n (deviceList\n"
           "  (device 1 FORCOUNT (properties (count " + std::to_string(reads) + "))\n"
           "   (interface (output 1 (name \"Count\") (lock name constraints))))\n" + body +
           "  (configuration (connect D0:1 D1:0))))\n";
}

std::string componentDriver() {
    return loop("  (device 2 XOIDINCR\n   (interface (output 1 (name \"READING\") (tag \"READING\") (lock constraints)))\n"
                "   (implementation (driver \"dvm\")))\n");
}

std::string directIO() {
    return loop("  (device 2 IODEVICE\n   (properties (transactions 3 \"WRITE TEXT \\\"INIT\\\" EOL\""
                " \"WRITE TEXT \\\"MEAS:VOLT?\\\" EOL\" \"READ TEXT reading REAL\"))\n"
                "   (interface (output 1 (name \"reading\")))\n   (implementation (iopath \"dvm\")))\n");
}

void BM_ComponentDriverReadLoop(benchmark::State& state) {
    TempFolder folder;
    SimProcess sim(qelsimPath(), {folder.write("dvm.qelsim", "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (serial)"
                                                             " (command \"INIT\") (query \"MEAS:VOLT?\" \"+1.2345E+00\")"
                                                             " (delay answer 0 byte 0 command 0))\n")});
    if (!sim.ready()) return state.SkipWithError("the simulator did not start");
    const std::string source = std::string(driversDir()) + "/dmm.id";
    if (!runQuietly({xoidcPath(), "-o", folder.path().c_str(), source.c_str()}))
        return state.SkipWithError("the driver did not compile");
    const ScopedEnv units("QEL_TARQ_UNITS", folder.write("tarq.units", "9 COM1 serial " + sim.value("pty.dvm") + "\n").c_str());
    const ScopedEnv libraries("LD_LIBRARY_PATH", tarqFolder());
    const ScopedEnv config("XDG_CONFIG_HOME", folder.path().c_str());
    const std::string sameExchange = "-qelio" + folder.write("same.io", ioConfig(folder.file("dmm.cid"), false));
    const std::string errorChecked = "-qelio" + folder.write("checked.io", ioConfig(folder.file("dmm.cid"), true));
    const std::string driverProgram = folder.write("driver.qel", componentDriver());
    const std::string directProgram = folder.write("direct.qel", directIO());
    struct Side {
        const char* name;
        const std::string& config;
        const std::string& program;
        Times times;
    };
    Side sides[] = {{"driver", sameExchange, driverProgram, {}},
                    {"checked_driver", errorChecked, driverProgram, {}},
                    {"directio", sameExchange, directProgram, {}}};
    for (auto _ : state) {
        for (Side& side : sides) {
            bool ok = true;
            side.times.runs.push_back(seconds([&] { ok = runQuietly({qelrunPath(), side.config.c_str(), side.program.c_str()}); }));
            if (!ok) return state.SkipWithError((std::string("qelrun did not run the loop of ") + side.name + " to a 0 exit").c_str());
        }
    }
    const Times& direct = sides[2].times;
    if (direct.runs.empty()) return;
    for (const Side& side : sides) {
        state.counters[std::string("cold_") + side.name + "_ms"] = side.times.cold() * 1e3;
        state.counters[std::string("warm_") + side.name + "_ms"] = side.times.warm() * 1e3;
    }
    for (const Side& side : std::span(sides, 2)) {
        state.counters[std::string("cold_") + side.name + "_times_directio"] = side.times.cold() / direct.cold();
        state.counters[std::string("warm_") + side.name + "_times_directio"] = side.times.warm() / direct.warm();
    }
}
BENCHMARK(BM_ComponentDriverReadLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qel
