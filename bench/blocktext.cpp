// Reading a generated 10 MB program text as the program reader does (keywords,
// values, nested blocks), from a plain file, a compressed file and memory, in MB/s.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "runtime/asciistream.h"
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
        msgStartRuntime(0, 0);
        MemStream* m = MemStream::new_();
        writeProgram(m);
        m->close();
        text = m->readBuffer();
        m->free();
        plain = sc_tempfilename();
        compressed = sc_tempfilename();
        std::FILE* f = std::fopen(plain, "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        AsciiStream* out = AsciiStream::new_()->compressedStream(true);
        out->writeTo(compressed);
        out->putChars(text.c_str());
        out->free();
    }
    ~Files() {
        std::remove(plain);
        std::remove(compressed);
        sc_free(plain);
        sc_free(compressed);
    }
    std::string text;
    char* plain;
    char* compressed;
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

void BM_ReadPlainFile(benchmark::State& state) { readFile(state, files().plain); }

void BM_ReadCompressedFile(benchmark::State& state) { readFile(state, files().compressed); }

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

}  // namespace
