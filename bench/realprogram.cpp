// Real program files run as users run them, beside CPython running the same loop in the
// same run. The programs are bench/data/forcountformula.qel (a For Count feeding
// x = x*0.5 + i, x a declared Real) and bench/data/callhalf.qel (a For Count feeding a
// Formula Half(i), Half a user function of one input); each row writes its variant
// (mode, count, the function's body, whether its input is typed, the caller's formula)
// to a file of its own.
//
// cold: the qelrun process on that file, start to exit, against python3 on the same
// loop: the best processor time of the process (user and system) less that of the same
// process running no turn, per turn; and each side's start to exit with no turn.
// warm: the file loaded in this process by the application's own loader and run again
// and again through the main window's run command, run-only as qelrun runs it, or, on
// the rows named debugging, with the debugging instructions on as qel compiles by
// default; against the loop in a CPython function, timed inside Python.
//
// ratio is CPython's time over ours: above 1 we are faster.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/programload.h"
#include "app/workspace.h"
#include "bench/cachesemptied.h"
#include "bench/looptiming.h"
#include "bench/processtime.h"
#include "bench/pythonfigure.h"
#include "bench/runonlyprogram.h"
#include "kinds/forcount.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"

namespace qel {

const char* qelrunPath();
const char* dataDir();

namespace {

struct Variant {
    const char* file;
    const char* mode;  // the execMode word: compat, fast, ole
    std::int64_t turns;
    const char* body = nullptr;  // the function's formula, for callhalf.qel
    bool typed = true;           // the function's input requires a Real scalar
    const char* call = nullptr;  // the caller's formula when not Half(i)
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The variant's program text: the file as saved, with its mode, count and body.
std::string programText(const Variant& v, std::int64_t turns) {
    std::ifstream in(std::string(dataDir()) + "/" + v.file);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = replaced(whole.str(), "(execMode ole)", std::string("(execMode ") + v.mode + ")");
    text = replaced(text, "(count 10)", "(count " + std::to_string(turns) + ")");
    if (v.body) text = replaced(text, "\"A*0.5 + 1\"", std::string("\"") + v.body + "\"");
    if (!v.typed) text = replaced(text, "(requires\n       (datatype Real)\n       (shape \"Scalar\")\n      )\n", "");
    if (v.call) text = replaced(text, "\"Half(i)\"", std::string("\"") + v.call + "\"");
    return text;
}

// The Python loop of the variant: run(n) runs n turns.
std::string pythonLoop(const Variant& v) {
    if (!v.body)
        return "def run(n):\n"
               "    x = 0.0\n"
               "    for i in range(n):\n"
               "        x = x*0.5 + i\n"
               "    return x\n";
    std::string body = replaced(v.body, "sqrt(", "math.sqrt(");
    for (std::size_t at = body.find('A'); at != std::string::npos; at = body.find('A')) body[at] = 'a';
    const std::string call = v.call ? replaced(v.call, "Half(", "f(") : "f(i)";
    return "import math\n"
           "def f(a):\n"
           "    return " + body + "\n"
           "def run(n):\n"
           "    for i in range(n):\n"
           "        x = " + call + "\n";
}

// A variant's program file loaded in this process and run again and again.
class WarmProgram {
public:
    WarmProgram(const Variant& v, bool debugging) : program_(written(file_, v), debugging) {
        if (RootContext* main = program_.program())
            for (int i = 0; i < main->numDevices(); ++i)
                if (auto* loop = dynamic_cast<ForCount*>(main->deviceAt(i))) loop_ = loop;
    }

    bool loaded() const { return loop_ != nullptr; }
    // Runs n turns; answers the run's status.
    double run(std::int64_t n) {
        if (loop_->countValue() != n) {
            loop_->countValue(static_cast<std::int32_t>(n));
            program_.program()->uncompile();
        }
        return program_.run();
    }

private:
    static std::string written(const TempFile& file, const Variant& v) {
        std::ofstream(file.path) << programText(v, 10);
        return file.path;
    }

    TempFile file_;
    RunOnlyProgram program_;
    ForCount* loop_ = nullptr;
};

void runVariant(benchmark::State& state, const Variant& v, bool debugging) {
    const std::string python = pythonLoop(v);
    // cold: each process run for the turns and for none; the difference is the turns'.
    TempFile cold, empty;
    std::ofstream(cold.path) << programText(v, v.turns);
    std::ofstream(empty.path) << programText(v, 0);
    double qelrunSeconds = 1e9, pythonSeconds = 1e9, qelrunStart = 1e9, pythonStart = 1e9;
    const std::string script = python + "run(" + std::to_string(v.turns) + ")\n";
    const std::string startOnly = python + "run(0)\n";
    if (!debugging)
        for (int k = 0; k < 3; ++k) {
            qelrunSeconds = std::min(qelrunSeconds, processSeconds({qelrunPath(), cold.path}));
            qelrunStart = std::min(qelrunStart, processSeconds({qelrunPath(), empty.path}));
            pythonSeconds = std::min(pythonSeconds, processSeconds({"python3", "-I", "-S", "-c", script.c_str()}));
            pythonStart = std::min(pythonStart, processSeconds({"python3", "-I", "-S", "-c", startOnly.c_str()}));
        }
    // warm
    WarmProgram program(v, debugging);
    if (!program.loaded()) {
        state.SkipWithError("the program did not load");
        return;
    }
    const double pythonNs = pythonNsPerTurn(python, v.turns);
    const LoopFigures f = timeLoop(state, v.turns, 1000, 100000, [&](std::int64_t n) { return program.run(n); });
    state.counters["ns_iter"] = f.nsPerTurn;
    state.counters["allocs_iter"] = f.allocsPerTurn;
    state.counters["python_ns_iter"] = pythonNs;
    state.counters["ratio"] = f.nsPerTurn > 0 ? pythonNs / f.nsPerTurn : 0;
    if (!debugging) {
        const double turns = static_cast<double>(v.turns);
        const double ours = (qelrunSeconds - qelrunStart) * 1e9 / turns;
        const double theirs = (pythonSeconds - pythonStart) * 1e9 / turns;
        state.counters["cold_ns_iter"] = ours;
        state.counters["cold_python_ns_iter"] = theirs;
        state.counters["cold_ratio"] = ours > 0 ? theirs / ours : 0;
        state.counters["start_ms"] = qelrunStart * 1e3;
        state.counters["python_start_ms"] = pythonStart * 1e3;
    }
    state.SetLabel(f.x == 0 ? "ran" : "failed with " + std::to_string(static_cast<int>(f.x)));
}

constexpr std::int64_t loopTurns = 10'000'000;
constexpr std::int64_t calls = 1'000'000;

void BM_LoopFile(benchmark::State& state, const char* mode, bool debugging) {
    runVariant(state, {"forcountformula.qel", mode, loopTurns}, debugging);
}
BENCHMARK_CAPTURE(BM_LoopFile, compat, "compat", false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoopFile, fast, "fast", false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoopFile, ole, "ole", false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoopFile, ole_debugging, "ole", true)->Unit(benchmark::kMillisecond)->Iterations(3);

// The calls in every mode: the function's body and whether its input is typed, row by row.
void registerCallRows() {
    struct Body {
        const char* name;
        const char* formula;
        bool typed;
        const char* call = nullptr;
    };
    constexpr Body bodies[] = {{"typed", "A*0.5 + 1", true},
                               {"untyped", "A*0.5 + 1", false},
                               {"sqrt_typed", "sqrt(A) + 1", true},
                               {"sqrt_untyped", "sqrt(A) + 1", false},
                               {"parens_untyped", "(A + 1)*(A + 2) + (A + 3)*(A + 4)", false},
                               {"times_int", "A*0.5 + 1", true, "Half(i)*2"}};
    for (const char* mode : {"compat", "fast", "ole"})
        for (const Body& b : bodies) {
            const Variant v{"callhalf.qel", mode, calls, b.formula, b.typed, b.call};
            benchmark::RegisterBenchmark((std::string("BM_CallFile/") + b.name + "_" + mode).c_str(),
                                         [v](benchmark::State& state) { runVariant(state, v, false); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    benchmark::RegisterBenchmark("BM_CallFile/typed_ole_debugging", [](benchmark::State& state) {
        runVariant(state, {"callhalf.qel", "ole", calls, "A*0.5 + 1", true}, true);
    })->Unit(benchmark::kMillisecond)->Iterations(3);
}
const int callRowsRegistered = (registerCallRows(), 0);

// A chain of n Formulas, each adding 1 to what the one before gives, as a program file;
// or, not joined, n Formulas answering 1 each, every one a thread of its own.
std::string chainText(int n, bool joined) {
    std::string text =
        "(saveFormat \"2.3\")\n(qelrev \"5.0\")\n(platform \"PC\")\n(execMode ole)\n"
        "(device 0 ROOTCONTEXT\n (properties (name \"Main\"))\n (deviceList\n";
    for (int k = 1; k <= n; ++k) {
        const std::string name = "F" + std::to_string(k);
        const bool fed = joined && k > 1;
        text += "  (device " + std::to_string(k) + " FORMULA (properties (name \"" + name + "\") (expr 1 \"" +
                (fed ? "A + 1" : "1") + "\")) (interface " + (fed ? "(input 1 (name \"A\")) " : "") +
                "(output 1 (name \"Result\"))))\n";
    }
    text += "  (configuration\n";
    for (int k = 1; k < n && joined; ++k)
        text += "   (connect D" + std::to_string(k - 1) + ":1 D" + std::to_string(k) + ":1)\n";
    return text + "  )\n )\n)\n";
}

// Microseconds an object at the smallest size, warm and cold, for each row's ratio.
struct SmallestSize {
    int n = 0;
    double warm = 0;
    double cold = 0;
};

// The program loaded as qelrun loads it, then prepared for its run as the run command
// prepares it (inference, compiling, the pre-run), timed per object: it does not grow
// with the program. warm is the best of the compiles that follow another, whose memory a
// small program finds still in the caches; cold the best of those after the caches were
// emptied, as every compile of a large program is. The ratios are this size's time over
// the smallest size's, the first row of the same kind in the run.
void compileTimed(benchmark::State& state, bool joined) {
    static SmallestSize smallest[2];
    startLayers();
    runOnly = true;
    const int n = static_cast<int>(state.range(0));
    Owned<Workspace> workspace(installWorkspace());
    workspace->configPreferredExecuteEngine();
    workspace->disableDebugging();
    TempFile file;
    std::ofstream(file.path) << chainText(n, joined);
    RootContext* program = loadProgramFile(workspace.get(), file.path);
    workspace->rootContext(program);
    const auto compile = [&](bool emptyCaches) {
        if (emptyCaches) writeOverCaches();
        const double start = cpuSeconds();
        workspace->prepareForRun();
        const double seconds = cpuSeconds() - start;
        program->uncompile();
        return seconds;
    };
    double warm = 1e9, cold = 1e9;
    for (auto _ : state) {
        cold = std::min(cold, compile(true));
        warm = std::min(warm, compile(false));
    }
    warm *= 1e6 / n;
    cold *= 1e6 / n;
    SmallestSize& first = smallest[joined];
    if (first.n == 0 || n < first.n) first = {n, warm, cold};
    state.counters["compile_us_object"] = warm;
    state.counters["cold_us_object"] = cold;
    state.counters["warm_ratio"] = warm / first.warm;
    state.counters["cold_ratio"] = cold / first.cold;
    workspace->rootContext(nullptr);
    program->free();
    runOnly = false;
}
void BM_CompileChain(benchmark::State& state) { compileTimed(state, true); }
void BM_CompileSeparate(benchmark::State& state) { compileTimed(state, false); }
BENCHMARK(BM_CompileChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompileSeparate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qel
