// The panel driver compiler over a generated driver of 20,000 lines: components with
// their SET and GET lists, and a panel with a control for each. Goal: under 0.5 s.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "tools/xoidc/compiler.h"

namespace {

// Builds a driver source text in memory and times how long compileDriver takes on it. The text is
// made once before timing starts, so the loop measures compilation alone. Components come in the
// order they are numbered, while their DISPLAY lines gather in a second string that is appended
// last, so the panel names only components already declared.
std::string driverText(int lines) {
    std::string text = "REVISION 2.0;\nEOL 10;\n";
    int count = 2;
    std::string panel = "PANEL FRONT;\n";
    for (int n = 0; count < lines; ++n) {
        const std::string c = "C" + std::to_string(n);
        text += "COMPONENT " + c + ";\n"
                "  TYPE CONTINUOUS;\n"
                "  VALUES RANGE -100 100 0.5;\n"
                "  INITIAL 1.5;\n"
                "  SET ACTIONS;\n"
                "    OUTPUT STRING \"SOUR:VOLT" + std::to_string(n) + " \";\n"
                "    OUTPUT " + c + " FORMAT \"SDDD.DDD\";\n"
                "    IF " + c + " > 10 THEN; FLUSH; ELSE; CLEAR; END IF;\n"
                "  END ACTIONS;\n"
                "  GET ACTIONS;\n"
                "    OUTPUT STRING \"SOUR:VOLT" + std::to_string(n) + "?\";\n"
                "    ENTER " + c + ";\n"
                "  END ACTIONS;\n"
                "END COMPONENT;\n";
        // Positions repeat after 40 controls: n = 39 gives 790 and n = 40 gives 10 again.
        panel += "  DISPLAY 10 " + std::to_string(10 + 20 * (n % 40)) + " " + c + ";\n";
        // Fourteen component lines plus one panel line. For 20000 the loop stops at 2 + 15 * 1334
        // = 20012.
        count += 15;
    }
    return text + panel + "END PANEL;\n";
}

void BM_CompileDriver(benchmark::State& state) {
    const std::string text = driverText(20000);
    int lines = 0;
    // Counted from the text, since the two lines around the panel are not in count.
    for (const char c : text) lines += c == '\n';
    std::ostringstream err;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::xoidc::compileDriver(text, "bench.id", {}, err).cid.size());
    }
    state.counters["lines"] = lines;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CompileDriver)->Unit(benchmark::kMillisecond);

}  // namespace
