/*
 * Measures how fast the pretty printer lays out a generated program, as bytes per second. The text
 * is built once before timing starts, and each iteration gives it to a new printer.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/prettyprinter.h"

namespace {

// About 1 MB of program text in the compact form the program writer produces, with
// debug lines between the objects.
std::string programText() {
    std::string text = "(saveFormat \"2.3\")\n(date \"Fri 06/Mar/2026 09:41:17\")\n"
                       "(device 0 ROOTCONTEXT\n(properties\n(name \"Main\"))\n(deviceList\n";
    // The size is checked before an object is added, so the last one may carry the text past
    // 1,000,000 bytes.
    for (int id = 1; text.size() < 1'000'000; ++id) {
        const std::string n = std::to_string(id);
        // The number runs into the ".5": object 7 gets the formula A*7.5+sin(A)/2.
        text += "# stage " + n + "\n(device " + n + " FORMULA\n(properties\n(name \"Scale " + n +
                "\")\n(description2 1\n\"Scales the reading (volts) by the gain \\\"G\\\"\"))\n"
                "(interface\n(input 1\n(name \"A\")\n(optional no))\n(output 1\n(name \"Result\")"
                "\n(tag \"Result\")))\n(implementation\n(formula \"A*" + n +
                ".5+sin(A)/2\")))\n(configuration\n(connect D" + n + ":0 D" + n + ":1))\n";
    }
    // Closes the deviceList and device 0 opened in the header.
    text += "))\n";
    return text;
}

void BM_LayOutProgram(benchmark::State& state) {
    const std::string text = programText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::PrettyPrinter().run(text).size());
    }
    // Counts input bytes, not the laid-out output.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LayOutProgram)->Unit(benchmark::kMillisecond);

}  // namespace
