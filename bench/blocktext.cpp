// Reading a generated 10 MB program text as the program reader does (keywords,
// values, nested blocks), from a plain file, a compressed file and memory, in MB/s.
// Then a generated 15 MB program-like tree, read for its tokens only and read into a
// tree of lists, against Python's json.loads and rapidjson's DOM parser of the same tree
// written as JSON, timed in the same run: warm (medians of repeated parses in this
// process) and cold (the first parse in a fresh process, the file already in the page
// cache, so the first allocations and first touches of memory are paid as a user pays them).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "bench/pythonfigure.h"
#include "bench/samples.h"
#include "runtime/asciistream.h"
#include "runtime/classregistry.h"
#include "runtime/list.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/scfile.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace {

using namespace qel;

constexpr std::size_t textSize = 10u << 20;

// Objects with titles, numbers, reals, nested blocks and byte runs, in the compact
// layout of program files.
void writeProgram(MemStream* s) {
    s->compactFormat(true)->atPutName(0, "program");
    unsigned char state[48];
    for (int i = 0; i < 48; ++i) state[i] = static_cast<unsigned char>(i * 37);
    for (int i = 0; static_cast<std::size_t>(s->seekPosition()) < textSize; ++i) {
        s->atPutName(1, "object")->putInt(i)->putValue("Formula");
        s->atPutNameStr(2, "title", ("A \"quoted\" title, number " + std::to_string(i)).c_str());
        s->atPutName(2, "pos")->putInt(i % 800)->putInt(i % 600)->closeBlock();
        s->atPutName(2, "values")->putReal(i * 0.125)->putReal(-1.5e-7 * i)->putHex(i)->closeBlock();
        if (i % 16 == 0) s->atPutName(2, "state")->putBytesCountEncoding(state, sizeof state, 13)->closeBlock();
        s->closeBlockAt(1);
    }
    s->closeBlockAt(0);
}

void readBlocks(Stream* s, long& values) {
    while (s->nextKey()) {
        while (s->optionalArg()) ++values;
        readBlocks(s, values);
        s->findClosure();
    }
}

struct Files {
    Files() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        MemStream* m = MemStream::new_();
        writeProgram(m);
        m->close();
        text = m->readBuffer();
        m->free();
        std::FILE* f = std::fopen(plain.path, "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        AsciiStream* out = AsciiStream::new_()->compressedStream(true);
        out->writeTo(compressed.path);
        out->putChars(text.c_str());
        out->free();
    }
    std::string text;
    TempFile plain;
    TempFile compressed;
};

Files& files() {
    static Files f;
    return f;
}

void readFile(benchmark::State& state, const char* path) {
    for (auto _ : state) {
        AsciiStream* s = AsciiStream::readFromClass(path);
        long values = 0;
        readBlocks(s, values);
        benchmark::DoNotOptimize(values);
        s->free();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files().text.size()));
}

void BM_ReadPlainFile(benchmark::State& state) { readFile(state, files().plain.path); }

void BM_ReadCompressedFile(benchmark::State& state) { readFile(state, files().compressed.path); }

void BM_ReadMemory(benchmark::State& state) {
    for (auto _ : state) {
        MemStream* s = MemStream::new_()->readFromSharedMemory(files().text.data());
        long values = 0;
        readBlocks(s, values);
        benchmark::DoNotOptimize(values);
        s->free();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files().text.size()));
}

BENCHMARK(BM_ReadPlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompressedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond);

constexpr std::size_t treeSize = 15u << 20;

// One tree written twice: as block text, (key args... (child ...)), and as JSON,
// ["key", args..., [child ...]]. Numbers are words in the one and numbers in the other.
struct TreeWriter {
    std::string block, json;
    void open(const char* key) {
        block += '(';
        block += key;
        if (!json.empty() && json.back() != '[') json += ',';
        json += "[\"";
        json += key;
        json += '"';
    }
    void number(const std::string& n) {
        block += ' ';
        block += n;
        json += ',';
        json += n;
    }
    void word(const char* w) {
        block += ' ';
        block += w;
        json += ",\"";
        json += w;
        json += '"';
    }
    // Quotes and tabs are escaped alike in both.
    void quoted(const std::string& text) {
        std::string escaped;
        for (char c : text) {
            if (c == '"' || c == '\\') escaped += '\\';
            if (c == '\t') {
                escaped += "\\t";
                continue;
            }
            escaped += c;
        }
        block += " \"" + escaped + '"';
        json += ",\"" + escaped + '"';
    }
    void close() {
        block += ")\n";
        json += ']';
    }
};

void writeTree(TreeWriter& w) {
    char real[32];
    w.open("program");
    for (int i = 0; w.block.size() < treeSize; ++i) {
        w.open("object");
        w.number(std::to_string(i));
        w.word(i % 3 ? "Formula" : "Constant");
        w.open("title");
        w.quoted("A \"quoted\" title\tnumber " + std::to_string(i));
        w.close();
        w.open("pos");
        w.number(std::to_string(i % 800));
        w.number(std::to_string(i % 600));
        w.close();
        w.open("values");
        for (int k = 1; k <= 3; ++k) {
            std::snprintf(real, sizeof real, "%.6g", i * 0.125 / k - 1.5e-7 * i);
            w.number(real);
        }
        w.close();
        w.open("lines");
        for (int k = 0; k < 3; ++k) {
            w.open("line");
            w.number(std::to_string(i + k));
            w.word("out");
            w.number(std::to_string(i - k));
            w.word("in");
            w.close();
        }
        w.close();
        w.close();
    }
    w.close();
}

// Read in one piece, so that the parse meets no heap left fragmented by a growing buffer.
std::string readWhole(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// json.loads of the file: the first parse in this process when runs is 1, else the
// median of runs, in seconds by the named clock of Python's time module; 0 when Python
// cannot be run.
double timeJsonLoads(const char* jsonPath, int runs, const char* clock) {
    static const char script[] =
        "import json, sys, time\n"
        "text = open(sys.argv[1], encoding='utf-8').read()\n"
        "clock = getattr(time, sys.argv[3])\n"
        "times = []\n"
        "for _ in range(int(sys.argv[2])):\n"
        "    start = clock()\n"
        "    json.loads(text)\n"
        "    times.append(clock() - start)\n"
        "open(sys.argv[4], 'w').write(repr(sorted(times)[len(times) // 2]))\n";
    const std::string count = std::to_string(runs);
    return spawnForNumber({"python3", "-c", script, jsonPath, count.c_str(), clock});
}

List* readNode(Stream* s, const char* key) {
    List* node = List::new_()->addStrLength(key, s->textLength());
    while (const char* arg = s->optionalArg()) node->addStrLength(arg, s->textLength());
    while (const char* child = s->nextKey()) {
        node->add(readNode(s, child));
        s->findClosure();
    }
    return node;
}

void freeNode(Object* x) {
    if (x->isKindOf(List::classRecord())) {
        auto* node = static_cast<List*>(x);
        for (int i = 0; i < node->size(); ++i) freeNode(node->at(i));
        node->flush();
    }
    x->free();
}

List* readTree(char* text) {
    MemStream* s = MemStream::new_()->readFromSharedMemory(text);
    List* root = List::new_();
    while (const char* key = s->nextKey()) {
        root->add(readNode(s, key));
        s->findClosure();
    }
    s->free();
    return root;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process's processor time, page faults included: on a shared machine the wall clock
// of a single parse mostly measures the other work.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One parse of the file into a tree by our reader or by rapidjson's DOM parser, in
// seconds of processor time.
double parseOnce(const char* parser, const char* path) {
    std::string text = readWhole(path);
    if (std::strcmp(parser, "block") == 0) {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        const double start = processSeconds();
        List* root = readTree(text.data());
        const double seconds = processSeconds() - start;
        freeNode(root);
        return seconds;
    }
    const double start = processSeconds();
    rapidjson::Document document;
    document.Parse(text.c_str());
    const double seconds = processSeconds() - start;
    return document.HasParseError() ? 0 : seconds;
}

constexpr const char* parseOnceFlag = "--parse-once";

// Each cold parse meets memory as the process before it left it (a heap of huge pages just
// freed, or one broken up by Python), so the rounds take the three in every order: each goes
// first, middle and last alike and follows each of the others as often, give or take one.
enum ColdSide { ourReader, rapidjsonParser, jsonLoads, sides };
constexpr ColdSide coldOrders[][sides] = {
    {ourReader, rapidjsonParser, jsonLoads}, {ourReader, jsonLoads, rapidjsonParser},
    {jsonLoads, rapidjsonParser, ourReader}, {rapidjsonParser, ourReader, jsonLoads},
    {rapidjsonParser, jsonLoads, ourReader}, {jsonLoads, ourReader, rapidjsonParser}};
constexpr int coldPasses = 2;

struct Tree {
    Tree() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        TreeWriter w;
        writeTree(w);
        block = std::move(w.block);
        std::ofstream(blockFile.path, std::ios::binary) << block;
        std::ofstream(jsonFile.path, std::ios::binary) << w.json;
        pythonSeconds = timeJsonLoads(jsonFile.path, 5, "perf_counter");
        Samples rapid;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            rapidjson::Document document;
            document.Parse(w.json.c_str());
            rapid.add(secondsSince(start));
        }
        rapidjsonSeconds = rapid.median();
    }
    std::string block;
    TempFile blockFile;
    TempFile jsonFile;
    double pythonSeconds;
    double rapidjsonSeconds;
};

Tree& tree() {
    static Tree t;
    return t;
}

// The median iteration against the peers' medians, as times for the same tree (the JSON
// text is longer): the first iterations meet a cold heap and other work on the machine
// slows a few.
void report(benchmark::State& state, const Samples& seconds) {
    const double ours = seconds.median();
    state.counters["MB_s"] = static_cast<double>(tree().block.size()) / ours / 1e6;
    state.counters["json_loads_ms"] = tree().pythonSeconds * 1e3;
    state.counters["rapidjson_ms"] = tree().rapidjsonSeconds * 1e3;
    state.counters["x_faster_json_loads"] = tree().pythonSeconds / ours;
    state.counters["x_slower_rapidjson"] = ours / tree().rapidjsonSeconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tree().block.size()));
}

void BM_TreeTokens(benchmark::State& state) {
    char* text = tree().block.data();
    Samples seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MemStream* s = MemStream::new_()->readFromSharedMemory(text);
        long values = 0;
        readBlocks(s, values);
        benchmark::DoNotOptimize(values);
        s->free();
        seconds.add(secondsSince(start));
    }
    report(state, seconds);
}

void BM_TreeValues(benchmark::State& state) {
    char* text = tree().block.data();
    Samples seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        List* root = readTree(text);
        seconds.add(secondsSince(start));
        benchmark::DoNotOptimize(root);
        freeNode(root);
    }
    report(state, seconds);
}

// The first parse in fresh processes, median of each side's rounds in processor time: this
// program run again to parse once, and Python.
void BM_TreeValuesCold(benchmark::State& state) {
    Samples ours, rapid, python;
    for (auto _ : state) {
        for (int pass = 0; pass < coldPasses; ++pass) {
            for (const auto& order : coldOrders) {
                for (ColdSide side : order) {
                    if (side == ourReader)
                        ours.add(spawnForNumber({"/proc/self/exe", parseOnceFlag, "block", tree().blockFile.path}));
                    else if (side == rapidjsonParser)
                        rapid.add(
                            spawnForNumber({"/proc/self/exe", parseOnceFlag, "rapidjson", tree().jsonFile.path}));
                    else
                        python.add(timeJsonLoads(tree().jsonFile.path, 1, "process_time"));
                }
            }
        }
    }
    state.counters["ms"] = ours.median() * 1e3;
    state.counters["json_loads_ms"] = python.median() * 1e3;
    state.counters["rapidjson_ms"] = rapid.median() * 1e3;
    state.counters["x_faster_json_loads"] = python.median() / ours.median();
    state.counters["x_slower_rapidjson"] = ours.median() / rapid.median();
}

BENCHMARK(BM_TreeTokens)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TreeValues)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_TreeValuesCold)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// With the flag, parses the named file once and writes the time to the file named last.
int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], parseOnceFlag) == 0) {
        const double seconds = parseOnce(argv[2], argv[3]);
        std::ofstream(argv[4]) << seconds;
        return seconds > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
