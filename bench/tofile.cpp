// To File of 1,000,000 Reals as text (one per line, a WRITE TEXT transaction on a file
// stream) and From File reading them back (READ TEXT REAL to the end), beside Python
// writing the same numbers with f.write("%g\n" % x) and reading them with float(line),
// timed in the same run. Both sides go through the file system; the figures are the
// thread's processor time (user and system), so other work on a shared machine moves
// them little: ours the median of the iterations, Python's the best of five.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pythonfigure.h"
#include "bench/samples.h"
#include "expr/symbolicexpr.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "textio/iostream.h"
#include "textio/iotrans.h"
#include "textio/textioinstall.h"
#include "values/container.h"
#include "values/termsymtab.h"

namespace qel {
namespace {


constexpr std::int32_t count = 1'000'000;

// The values both sides write: the same formula in C++ and in Python.
constexpr char pythonValues[] = "xs = [(i % 1000) * 0.37 - 123.25 + i * 1e-3 for i in range(1000000)]\n";

struct Setup {
    Setup() {
        registerProgramClasses();
        msgStartRuntime(0, 0);
        installTextio();
        std::vector<double> x(count);
        for (std::int32_t i = 0; i < count; ++i) x[i] = (i % 1000) * 0.37 - 123.25 + i * 1e-3;
        values.reset(Container::makeContainerWrapperFor(qdcCreateDouble1DArray(count, x.data())));
        const std::string timeWrite = std::string("import sys, time\n") + pythonValues +
                                      "best = float('inf')\n"
                                      "for _ in range(5):\n"
                                      "    start = time.thread_time()\n"
                                      "    with open(sys.argv[1], 'w') as f:\n"
                                      "        for x in xs:\n"
                                      "            f.write('%g\\n' % x)\n"
                                      "    best = min(best, time.thread_time() - start)\n"
                                      "open(sys.argv[2], 'w').write(repr(best))\n";
        const std::string timeRead = std::string("import sys, time\n") + pythonValues +
                                     "with open(sys.argv[1], 'w') as f:\n"
                                     "    for x in xs:\n"
                                     "        f.write('%g\\n' % x)\n"
                                     "best = float('inf')\n"
                                     "for _ in range(5):\n"
                                     "    start = time.thread_time()\n"
                                     "    with open(sys.argv[1]) as f:\n"
                                     "        ys = [float(line) for line in f]\n"
                                     "    best = min(best, time.thread_time() - start)\n"
                                     "open(sys.argv[2], 'w').write(repr(best))\n";
        pythonWrite = pythonFigure(timeWrite.c_str(), "");
        pythonRead = pythonFigure(timeRead.c_str(), "");
    }
    Owned<Container> values;
    double pythonWrite = 0;
    double pythonRead = 0;
};

Setup& setup() {
    static Setup s;
    return s;
}

void run(const char* line, TermSymTab* symbols, IOStream* path, int mode) {
    Owned<IOTrans> t(static_cast<IOTrans*>(SymbolicExpr::parseIsIO(line, true)));
    path->rwMode(mode);
    t->evalWithDeviceState(symbols, path, nullptr);
}

void report(benchmark::State& state, const Samples& ours, double python) {
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["qel_ms"] = ours.median() * 1e3;
    state.counters["python_ms"] = python * 1e3;
    state.counters["times_faster"] = ours.median() > 0 ? python / ours.median() : 0;
}

void BM_ToFileReals(benchmark::State& state) {
    Setup& s = setup();
    TempFile file;
    Owned<TermSymTab> symbols(TermSymTab::new_());
    symbols->addNameValueOwnedDirtyRemove("a", s.values.get(), 0, 0, 0);
    Samples ours;
    for (auto _ : state) {
        const double start = threadSeconds();
        Owned<IOStream> path(IOStream::new_());
        path->arraySep("\n")->arrayFormat(false);
        path->eolSequence("\n");
        path->writeTo(file.path);
        run("WRITE TEXT a EOL", symbols.get(), path.get(), IOBuffer::WriteMode);
        path->close();
        ours.add(threadSeconds() - start);
    }
    report(state, ours, s.pythonWrite);
}
BENCHMARK(BM_ToFileReals)->Unit(benchmark::kMillisecond);

void BM_FromFileReals(benchmark::State& state) {
    Setup& s = setup();
    TempFile file;
    Owned<TermSymTab> symbols(TermSymTab::new_());
    symbols->addNameValueOwnedDirtyRemove("a", s.values.get(), 0, 0, 0);
    symbols->addNameValueOwnedDirtyRemove("x", nullptr, 0, 0, 0);
    {
        Owned<IOStream> path(IOStream::new_());
        path->arraySep("\n")->arrayFormat(false);
        path->eolSequence("\n");
        path->writeTo(file.path);
        run("WRITE TEXT a EOL", symbols.get(), path.get(), IOBuffer::WriteMode);
    }
    Samples ours;
    std::int32_t read = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        Owned<IOStream> path(IOStream::new_());
        path->readFrom(file.path);
        run("READ TEXT x REAL ARRAY:*", symbols.get(), path.get(), IOBuffer::ReadMode);
        ours.add(threadSeconds() - start);
        read = static_cast<Container*>(symbols->atName("x"))->curNumElements();
    }
    if (read != count) state.SkipWithError("count differs");
    report(state, ours, s.pythonRead);
}
BENCHMARK(BM_FromFileReals)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qel
