// Writing a program of 20,000 objects and 20,000 lines with the program-file writer, in
// bytes per second of text, against Python's json.dumps of the same structure timed
// inside Python in the same run. The counter ratio is bytes per second here over bytes
// per second there. Both sides count the thread's processor time: on a shared machine
// the time waiting for a processor says nothing about either.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/kinds/benchkinds.h"
#include "bench/pythonfigure.h"
#include "bench/samples.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

constexpr int objects = 20000;

struct Program {
    Program() {
        startBenchKinds();
        std::string text = "(saveFormat \"2.3\")\n(execMode fast)\n(device 0 ROOTCONTEXT\n (deviceList\n";
        std::string json = "{\"saveFormat\":\"2.3\",\"execMode\":\"fast\",\"objects\":[";
        for (int i = 0; i < objects; ++i) {
            const std::string id = std::to_string(i);
            text += "(device " + id + " FORMULA (properties (name \"F" + id +
                    "\")) (interface (input 1 (name \"A\")) (output 1 (name \"X\"))))\n";
            json += std::string(i ? "," : "") + "{\"id\":" + id + ",\"kind\":\"FORMULA\",\"name\":\"F" + id +
                    "\",\"inputs\":[{\"name\":\"A\"}],\"outputs\":[{\"name\":\"X\"}]}";
        }
        text += "(configuration\n";
        json += "],\"lines\":[";
        for (int i = 0; i + 1 < objects; ++i) {
            const std::string from = "D" + std::to_string(i) + ":1";
            const std::string to = "D" + std::to_string(i + 1) + ":1";
            text += "(connect " + from + " " + to + ")\n";
            json += std::string(i ? "," : "") + "[\"" + from + "\",\"" + to + "\"]";
        }
        text += ")))\n";
        json += "]}";
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(text.c_str()));
        root = ProgramFile::getContextFrom(in.get(), false);
        static const char script[] =
            "import json, sys, time\n"
            "tree = json.load(open(sys.argv[1]))\n"
            "best = float('inf')\n"
            "for _ in range(5):\n"
            "    start = time.thread_time()\n"
            "    size = len(json.dumps(tree))\n"
            "    best = min(best, time.thread_time() - start)\n"
            "open(sys.argv[2], 'w').write(repr(size / best))\n";
        pythonBytesPerSecond = pythonFigure(script, json);
    }
    RootContext* root = nullptr;
    double pythonBytesPerSecond = 0;
};

Program& program() {
    static Program p;
    return p;
}

void BM_ProgramWrite(benchmark::State& state) {
    RootContext* root = program().root;
    if (!root || root->numDevices() != objects) {
        state.SkipWithError("the generated program did not load");
        return;
    }
    Samples seconds;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Owned<MemStream> out(MemStream::new_());
        out->compactFormat(state.range(0) != 0);
        const double start = threadSeconds();
        ProgramFile::saveContext(root, out.get(), "Mon 14/Dec/2026 04:00:00");
        seconds.add(threadSeconds() - start);
        bytes = sc_strlen(out->readBuffer());
    }
    const double perSecond = static_cast<double>(bytes) / seconds.median();
    state.counters["MB_s"] = perSecond / 1e6;
    state.counters["json_dumps_MB_s"] = program().pythonBytesPerSecond / 1e6;
    state.counters["ratio"] = program().pythonBytesPerSecond > 0 ? perSecond / program().pythonBytesPerSecond : 0;
}

// 0 the indented layout, 1 the compact one.
BENCHMARK(BM_ProgramWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qel
