// A Component Driver reading the voltmeter's READING in a loop of 10,000 run by qelrun (a
// For Count feeding a Component Driver object of the example driver dmm.id, whose GET
// actions send "INIT" and "MEAS:VOLT?" and read the number), beside the same exchange by a
// Direct I/O object in the same loop, both to one simulated serial instrument with no
// delays. The sides take turns in each iteration; the figures are the first (cold) and the
// best (warm) wall time of each whole process and their ratios (goal: the Component Driver
// at most 1.3 times Direct I/O).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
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

std::string ioConfig(const std::string& driver) {
    return "(sysconfig\n (iodevice \"dvm\"\n  (type Serial)\n  (channel 9)\n  (timeout 5)\n  (idFileName \"" + driver +
           "\")\n ))\n";
}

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
                " \"WRITE TEXT \\\"MEAS:VOLT?\\\" EOL\" \"READ TEXT reading REAL64\"))\n"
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
    const std::string ioFile = "-qelio" + folder.write("qel.io", ioConfig(folder.file("dmm.cid")));
    const std::string driverProgram = folder.write("driver.qel", componentDriver());
    const std::string directProgram = folder.write("direct.qel", directIO());
    std::vector<double> driver, direct;
    for (auto _ : state) {
        bool ok = true;
        driver.push_back(seconds([&] { ok = runQuietly({qelrunPath(), ioFile.c_str(), driverProgram.c_str()}); }));
        if (!ok) return state.SkipWithError("qelrun did not run the Component Driver loop to a 0 exit");
        direct.push_back(seconds([&] { ok = runQuietly({qelrunPath(), ioFile.c_str(), directProgram.c_str()}); }));
        if (!ok) return state.SkipWithError("qelrun did not run the Direct I/O loop to a 0 exit");
    }
    if (driver.empty()) return;
    const double warmDriver = *std::min_element(driver.begin(), driver.end());
    const double warmDirect = *std::min_element(direct.begin(), direct.end());
    state.counters["cold_driver_ms"] = driver.front() * 1e3;
    state.counters["cold_directio_ms"] = direct.front() * 1e3;
    state.counters["cold_times_directio"] = driver.front() / direct.front();
    state.counters["warm_driver_ms"] = warmDriver * 1e3;
    state.counters["warm_directio_ms"] = warmDirect * 1e3;
    state.counters["warm_times_directio"] = warmDriver / warmDirect;
}
BENCHMARK(BM_ComponentDriverReadLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qel
