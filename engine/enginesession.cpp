/*
 * Holds the compiler's one shared session and turns its phase times into a readable report.
 * Compiles add seconds to stats; printRunStats formats the sums for the statistics trace, and
 * reset puts numbering, pool, times and traces back to their starting state.
 */
#include "engine/enginesession.h"

#include <cstdio>

#include "engine/blob.h"
#include "runtime/errors.h"

namespace qel {

std::string compileStatsReport(const CompileStats& stats) {
    double total = 0;
    for (const double s : stats) total += s;
    // Leaves early because the percentages below divide by the total.
    if (total == 0) return "Total time to sort == 0.0 secs.\n";
    // One unit serves all lines. With a total of 2 s and a phase of 0.5 s the unit is ms, the
    // scale 1000, and the line shows 500 ms and 25%. Casts truncate, so the percentages may add up
    // to less than 100.
    const char* unit = total < 0.025 ? "us" : total < 10 ? "ms" : "s";
    const double scale = total < 0.025 ? 1e6 : total < 10 ? 1e3 : 1;
    static const char* const labels[] = {"build graph: ", "split graph: ", "sort graph:  ",
                                         "guard graph: ", "expand jct:  ", "gen pcode:   "};
    std::string report;
    char line[80];
    for (int i = 0; i < numCompilePhases; ++i) {
        std::snprintf(line, sizeof line, "%s%6ld %s, %3ld%%\n", labels[i], static_cast<long>(stats[i] * scale), unit,
                      static_cast<long>(stats[i] / total * 100));
        report += line;
    }
    std::snprintf(line, sizeof line, "total:       %6ld %s\n", static_cast<long>(total * scale), unit);
    return report + line;
}

void EngineSession::printRunStats() {
    if (errorState.debugLevel <= 0) return;
    std::FILE* f = traces.file(Trace::Stats);
    if (!f) return;
    std::fputs("\n    --- Total for run ---\n", f);
    std::fputs(compileStatsReport(stats).c_str(), f);
    std::fflush(f);
}

void EngineSession::reset() {
    Blob::freeAllBlobs();
    consPool.release();
    nextBlobNumber = 0;
    nextNodeNumber = 0;
    nextPusherNumber = -1000;
    debuggingEnabledForCompiler = true;
    stats = {};
    traces.closeAll();
}

EngineSession& engineSession() {
    static EngineSession session;
    return session;
}

}  // namespace qel
