// A Direct I/O "*IDN?" query in a loop of 10,000 run by qelrun (a For Count feeding a
// Direct I/O object, the whole process from spawn to exit), beside the same loop written
// in C against the instrument I/O library and in Python with pyvisa-py, all three to one
// simulated instrument with no delays over its raw socket (pyvisa-py reaches a serial
// port only through pyserial, so the socket is the transport all three share). The sides
// take turns in each iteration; the figures are the best wall time of each and the
// ratios to the C loop (goals: qelrun at most 1.2 times the C loop and faster than
// pyvisa-py).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/countloopprogram.h"
#include "bench/pythonfigure.h"
#include "bench/runquietly.h"
#include "bench/timedrun.h"
#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"
#include "tarq/tarq.h"

namespace qel {

const char* qelrunPath();
const char* qelsimPath();
const char* tarqFolder();

namespace {

constexpr int queries = 10000;

const char* const ioConfig =
    "(sysconfig\n (iodevice \"dvm\"\n  (type TCP)\n  (channel 20)\n  (readTerm \"\\n\")\n  (eol \"\\n\")\n  (timeout 5)\n ))\n";

std::string program() {
    return countLoopProgram("fast", queries,
                            "  (device 2 IODEVICE\n"
                            "   (properties (transactions 2 \"WRITE TEXT \\\"*IDN?\\\" EOL\" \"READ TEXT id STR\"))\n"
                            "   (interface (input 1 (name \"n\")) (output 1 (name \"id\")))\n"
                            "   (implementation (iopath \"dvm\")))\n");
}

// The same loop in C: one session, a query and its answer each time round.
bool cLoop() {
    const std::int32_t id = tq_open("dvmtcp");
    if (id <= 0) return false;
    char answer[256];
    bool ok = true;
    for (int i = 0; i < queries && ok; ++i) {
        std::int32_t written = 0, reason = 0, got = 0;
        ok = tq_write(id, "*IDN?\n", 6, 1, &written) == 0 && tq_read(id, answer, sizeof answer, &reason, &got) == 0 &&
             got > 0 && answer[got - 1] == '\n';
    }
    tq_close(id);
    return ok;
}

// The Python loop: its wall seconds, 0 when pyvisa-py is missing or the loop failed.
// The system's interpreter, which has the system's packages, before the first python3
// on PATH, which may not.
double pyvisaLoop(const std::string& port) {
    static const char* const script =
        "import sys, time\n"
        "import pyvisa\n"
        "port, n = open(sys.argv[1]).read().split()\n"
        "rm = pyvisa.ResourceManager('@py')\n"
        "dvm = rm.open_resource('TCPIP0::127.0.0.1::' + port + '::SOCKET', read_termination='\\n',"
        " write_termination='\\n', timeout=5000)\n"
        "start = time.perf_counter()\n"
        "for _ in range(int(n)):\n"
        "    if not dvm.query('*IDN?'): sys.exit(1)\n"
        "seconds = time.perf_counter() - start\n"
        "dvm.close()\n"
        "open(sys.argv[2], 'w').write(repr(seconds))\n";
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (const double seconds = pythonFigure(script, port + " " + std::to_string(queries), python); seconds > 0)
            return seconds;
    return 0;
}

void BM_DirectIOQueryLoop(benchmark::State& state) {
    TempFolder folder;
    SimProcess sim(qelsimPath(),
                   {folder.write("dvm.qelsim", "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\") (tcp)"
                                               " (delay answer 0 byte 0 command 0))\n")});
    if (!sim.ready()) return state.SkipWithError("the simulator did not start");
    const ScopedEnv units("QEL_TARQ_UNITS",
                          folder.write("tarq.units", "20 dvmtcp tcp 127.0.0.1:" + sim.value("tcp.dvm") + "\n").c_str());
    const ScopedEnv libraries("LD_LIBRARY_PATH", tarqFolder());
    const ScopedEnv config("XDG_CONFIG_HOME", folder.path().c_str());
    const std::string ioFile = "-qelio" + folder.write("qel.io", ioConfig);
    const std::string programFile = folder.write("loop.qel", program());
    double qel = 1e9, c = 1e9, python = 1e9;
    for (auto _ : state) {
        bool ok = true;
        qel = std::min(qel, seconds([&] { ok = runQuietly({qelrunPath(), ioFile.c_str(), programFile.c_str()}); }));
        if (!ok) return state.SkipWithError("qelrun did not run the loop to a 0 exit");
        c = std::min(c, seconds([&] { ok = cLoop(); }));
        if (!ok) return state.SkipWithError("the C loop failed");
        const double once = pyvisaLoop(sim.value("tcp.dvm"));
        if (once <= 0) return state.SkipWithError("the pyvisa-py loop did not run (python3-pyvisa-py missing?)");
        python = std::min(python, once);
    }
    state.counters["qelrun_ms"] = qel * 1e3;
    state.counters["c_ms"] = c * 1e3;
    state.counters["pyvisa_ms"] = python * 1e3;
    state.counters["times_c"] = qel / c;
    state.counters["pyvisa_times_c"] = python / c;
}
BENCHMARK(BM_DirectIOQueryLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace qel
