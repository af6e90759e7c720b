// Find by name over a main program of 10,000 and 100,000 objects of real kinds (Formula,
// Counter, Constant, Delay in turn), every property and pin name tested as Find tests
// them, against a plain scan of the objects' names in the same run. The goal is under
// 50 ms at 100,000 objects, linear in the objects; the counter ratio is Find's time
// over the plain scan's, warm (one program searched again and again) and cold (the
// first search of a program just read).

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
RootContext* readProgram(int objects) {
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
    auto* program = static_cast<RootContext*>(ProgramFile::getContextFrom(in, false));
    in->free();
    return program;
}

// One program of each size, kept for the warm runs.
RootContext* programOf(int objects) {
    static std::map<int, RootContext*> made;
    RootContext*& program = made[objects];
    if (!program) program = readProgram(objects);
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

std::string wantedIn(int objects) { return "Obj" + std::to_string(objects - 3); }

// Seconds of one Find by name over the program; the number of hits in found.
double findOnce(RootContext* program, const std::string& wanted, std::size_t& found) {
    FindSpec request;
    request.searchFor(wanted);
    FindEngine engine;
    engine.searchStruct(&request);
    engine.allObjectsSearch(true);
    FindHits hits;
    engine.findDlgBox(&hits);
    const auto start = std::chrono::steady_clock::now();
    findInScope(program, engine);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    found = hits.hits.size();
    return seconds;
}

bool readWhole(benchmark::State& state, const RootContext* program, int objects) {
    if (program && program->numDevices() == objects) return true;
    state.SkipWithError("the program was not read whole");
    return false;
}

// Warm: the same program searched again and again, against the best of five plain scans.
void BM_FindByName(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    RootContext* program = programOf(objects);
    if (!readWhole(state, program, objects)) return;
    const std::string wanted = wantedIn(objects);
    double findSeconds = 0;
    std::size_t found = 0;
    for (auto _ : state) findSeconds += findOnce(program, wanted, found);
    if (found != 1) state.SkipWithError("the object was not found once");
    double scan = 1e9;
    for (int i = 0; i < 5; ++i) scan = std::min(scan, plainScan(program, wanted.c_str()));
    state.counters["ratio"] = findSeconds / double(state.iterations()) / scan;
    state.SetComplexityN(objects);
}

// Cold: the first Find over a program just read, against the first plain scan over
// another just read.
void BM_FindByNameCold(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const std::string wanted = wantedIn(objects);
    double findSeconds = 0, scanSeconds = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RootContext* searched = readProgram(objects);
        RootContext* scanned = readProgram(objects);
        state.ResumeTiming();
        if (readWhole(state, searched, objects) && readWhole(state, scanned, objects)) {
            findSeconds += findOnce(searched, wanted, found);
            scanSeconds += plainScan(scanned, wanted.c_str());
        }
        state.PauseTiming();
        if (searched) searched->free();
        if (scanned) scanned->free();
        state.ResumeTiming();
    }
    if (found != 1) state.SkipWithError("the object was not found once");
    state.counters["find_ms"] = findSeconds * 1000 / double(state.iterations());
    state.counters["ratio"] = scanSeconds > 0 ? findSeconds / scanSeconds : 0;
}

BENCHMARK(BM_FindByNameCold)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

}  // namespace qel
