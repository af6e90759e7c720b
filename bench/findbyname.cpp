// Find by name over a main program of 10,000 and 100,000 objects of real kinds (Formula,
// Counter, Constant, Delay in turn), every property and pin name tested as Find tests
// them, against a plain scan of the objects' names in the same run. The goal is under
// 50 ms at 100,000 objects, linear in the objects; the counter ratio is Find's time
// over the plain scan's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>

#include "app/installlayers.h"
#include "model/findengine.h"
#include "model/findscope.h"
#include "model/nportdev.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

// Read from program text, as a file is loaded: objects added one by one would infer
// the program's types after each.
RootContext* programOf(int objects) {
    static std::map<int, RootContext*> made;
    RootContext*& program = made[objects];
    if (program) return program;
    installLayers();
    static const char* const kinds[] = {"FORMULA", "COUNTER", "CONSTANT", "DELAY"};
    std::string text = "(saveFormat \"2.3\")\n(device 0 ROOTCONTEXT\n (deviceList\n";
    for (int i = 0; i < objects; ++i) {
        const std::string id = std::to_string(i + 1);
        text += "  (device " + id + " " + kinds[i % 4] + "\n   (properties (name \"Obj" + std::to_string(i) +
                "\"))\n   (interface\n    (input 1\n     (name \"A\"))\n    (output 1\n     (name \"X\"))))\n";
    }
    text += "  (configuration)))\n";
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(text.c_str()));
    program = static_cast<RootContext*>(ProgramFile::getContextFrom(in, false));
    in->free();
    return program;
}

// Seconds of one plain scan: each object's name searched for the text, letters of
// either case.
double plainScan(RootContext* program, const char* text) {
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (int i = 0; i < program->numDevices(); ++i)
        if (const char* name = program->deviceAt(i)->name(); name && strcasestr(name, text)) ++found;
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FindByName(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    RootContext* program = programOf(objects);
    if (!program || program->numDevices() != objects) {
        state.SkipWithError("the program was not read whole");
        return;
    }
    const std::string wanted = "Obj" + std::to_string(objects - 3);
    FindSpec request;
    request.searchFor(wanted);
    FindEngine engine;
    engine.searchStruct(&request);
    engine.allObjectsSearch(true);
    FindHits hits;
    engine.findDlgBox(&hits);
    double findSeconds = 0;
    for (auto _ : state) {
        hits.hits.clear();
        const auto start = std::chrono::steady_clock::now();
        findInScope(program, engine);
        findSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (hits.hits.size() != 1) state.SkipWithError("the object was not found once");
    double scan = 1e9;
    for (int i = 0; i < 5; ++i) scan = std::min(scan, plainScan(program, wanted.c_str()));
    state.counters["ratio"] = findSeconds / double(state.iterations()) / scan;
    state.SetComplexityN(objects);
}
BENCHMARK(BM_FindByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

}  // namespace qel
