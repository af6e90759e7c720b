/*
 * Times ioParse on a generated text of about 1 MB beside CPython's ast.parse on the same text. The
 * text is built once, given to the parser anew on each turn, and after the loop written to a
 * temporary file for a python3 process. A Python run that yields no number counts as 0 seconds,
 * which makes the ratio 0.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "expr/exprlexer.h"
#include "expr/exprnode.h"
#include "expr/exprparser.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "values/compatmode.h"

namespace {

// About 1 MB of assignments of arithmetic formulas, in the syntax that both this parser
// and CPython read ("**" is the power in both).
std::string formulaText() {
    std::string text;
    // The size is tested before each append, so the text ends on a whole assignment, a little over
    // the limit.
    for (int i = 1; text.size() < 1'000'000; ++i) {
        const std::string n = std::to_string(i);
        if (i > 1) text += "; ";
        text += "r" + n + " = (a" + n + "*2.5+b" + n + ")/(c" + n + "-1.25)**2-d" + n + "*3+sin(e" + n + ", 0.5)";
    }
    return text;
}

// Seconds per ast.parse of the same text, timed inside CPython.
double cpythonSeconds(const std::string& text) {
    std::string path = (std::filesystem::temp_directory_path() / "qelbenchXXXXXX").string();
    // mkstemp overwrites the six X's in place, so path then names the file it created.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return 0;
    ::close(fd);
    // The unnamed stream closes at the end of this statement, so the text is on file before
    // python3 reads it.
    std::ofstream(path) << text;
    const std::string command =
        std::string("python3 -c \"import ast,sys,time\ns=open(sys.argv[1]).read()\nn=5\nt=time.perf_counter()\n"
                    "for _ in range(n): ast.parse(s)\nprint((time.perf_counter()-t)/n)\" ") + path;
    double seconds = 0;
    if (FILE* out = ::popen(command.c_str(), "r")) {
        if (std::fscanf(out, "%lf", &seconds) != 1) seconds = 0;
        ::pclose(out);
    }
    ::unlink(path.c_str());
    return seconds;
}

void BM_ParseFormulaText(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count.
    static const bool started = [] { return qel::registerProgramClasses(), qel::msgStartRuntime(0, 0), true; }();
    (void)started;
    qel::setCompatMode(qel::COMPAT_50);
    const std::string text = formulaText();
    qel::ExprLexer& lexer = qel::exprLexer();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        lexer.assignmentAllowed = true;
        qel::parserSetInput(text.c_str());
        qel::Object* tree = qel::ioParse();
        // The clock is read before the tree is freed, so ms_per_parse leaves out the freeing,
        // while the library's own time includes it.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tree->free();
    }
    const double ours = total / static_cast<double>(state.iterations());
    const double cpython = cpythonSeconds(text);
    state.counters["ms_per_parse"] = benchmark::Counter(ours * 1e3);
    state.counters["cpython_ms"] = benchmark::Counter(cpython * 1e3);
    // Above 1: faster than CPython's ast.parse.
    state.counters["ratio_vs_cpython"] = benchmark::Counter(ours > 0 ? cpython / ours : 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseFormulaText)->Unit(benchmark::kMillisecond);

}  // namespace
