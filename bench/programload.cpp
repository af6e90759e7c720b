// Loading a generated program of 10,000 objects and 10,000 lines with the program-file
// reader, against Python's json.load of the same structure written as JSON, timed
// inside Python in the same run. The counter ratio is objects per second here over
// objects per second there.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/kinds/benchkinds.h"
#include "bench/pythonfigure.h"
#include "model/context.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

// Builds one object graph in two notations, program-file text and JSON, and compares how fast each
// is parsed. The first call of program() makes both strings and runs Python once; later calls
// reuse them, so that work stays out of the timed loop. Each turn then parses the text from a
// fresh memory stream, and only the parse is added to the sum behind the counters.
constexpr int objects = 10000;

struct Program {
    Program() {
        startBenchKinds();
        text = "(saveFormat \"2.3\")\n(execMode fast)\n(device 0 ROOTCONTEXT\n (deviceList\n";
        json = "{\"saveFormat\":\"2.3\",\"execMode\":\"fast\",\"objects\":[";
        for (int i = 0; i < objects; ++i) {
            const std::string id = std::to_string(i);
            text += "  (device " + id + " FORMULA\n   (properties (name \"F" + id +
                    "\"))\n   (interface\n    (input 1\n     (name \"A\"))\n    (output 1\n     (name \"X\")))\n"
                    "   (implementation))\n";
            json += std::string(i ? "," : "") + "{\"id\":" + id + ",\"kind\":\"FORMULA\",\"name\":\"F" + id +
                    "\",\"inputs\":[{\"name\":\"A\"}],\"outputs\":[{\"name\":\"X\"}]}";
        }
        text += "  (configuration\n";
        json += "],\"lines\":[";
        for (int i = 0; i < objects; ++i) {
            // A chain of data lines, and one sequence line to make 10,000.
            const std::string from = i + 1 < objects ? "D" + std::to_string(i) + ":1" : "D0:0";
            // i = 9998 gives the last data line, D9998:1 to D9999:1; i = 9999 would need an object
            // D10000, so that turn writes D0:0 to D1:0 instead.
            const std::string to = i + 1 < objects ? "D" + std::to_string(i + 1) + ":1" : "D1:0";
            text += "   (connect " + from + " " + to + ")\n";
            json += std::string(i ? "," : "") + "[\"" + from + "\",\"" + to + "\"]";
        }
        text += "  )\n )\n)\n";
        json += "]}";
        pythonPerSecond = timeJsonLoad();
    }
    // Answers loads per second from the fastest of five, opening and reading the file included: a
    // best of 0.02 s gives 50. Needs json complete; 0 when Python fails.
    double timeJsonLoad() const {
        static const char script[] =
            "import json, sys, time\n"
            "best = 1e9\n"
            "for _ in range(5):\n"
            "    start = time.perf_counter()\n"
            "    with open(sys.argv[1]) as f: json.load(f)\n"
            "    best = min(best, time.perf_counter() - start)\n"
            "open(sys.argv[2], 'w').write(repr(1 / best))\n";
        return pythonFigure(script, json);
    }
    std::string text;
    std::string json;
    double pythonPerSecond = 0;
};

Program& program() {
    static Program p;
    return p;
}

void BM_ProgramLoad(benchmark::State& state) {
    const std::string& text = program().text;
    double seconds = 0;
    for (auto _ : state) {
        // Each turn reads its own copy of the text; the copy is made before the clock starts, and
        // the freeing comes after it stops.
        MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(text.c_str()));
        const auto start = std::chrono::steady_clock::now();
        Context* loaded = ProgramFile::getContextFrom(in, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(loaded);
        if (loaded) loaded->free();
        in->free();
    }
    const double perSecond = static_cast<double>(state.iterations()) / seconds;
    state.counters["loads_s"] = perSecond;
    state.counters["json_load_s"] = program().pythonPerSecond;
    // Loads per second serve for objects per second because both sides hold the same number of
    // objects, which cancels: 40 here against 50 there gives 0.8. A ratio of 0 marks a missing
    // Python figure.
    state.counters["ratio"] = program().pythonPerSecond > 0 ? perSecond / program().pythonPerSecond : 0;
}

BENCHMARK(BM_ProgramLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qel
