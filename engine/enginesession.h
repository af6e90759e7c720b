#pragma once

// Program-wide state of the compiler: the cons pool of the compile in progress, the
// numbers it gives blobs and graph nodes, the compile statistics and the trace files.
// One instance; reset() starts afresh, so tests and listings do not depend on what
// compiled before.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/conslist.h"
#include "engine/tracefiles.h"

namespace qel {

class Blob;

// The timed phases of a compile, in the order the statistics report them.
enum class CompilePhase { BuildGraph, SplitGraph, SortGraph, GuardGraph, ExpandJunctions, GenPCode };
inline constexpr int numCompilePhases = 6;

using CompileStats = std::array<double, numCompilePhases>;

// The statistics report: seconds per phase, in one unit chosen from their total.
std::string compileStatsReport(const CompileStats& stats);

struct EngineSession {
    ConsPool consPool;
    std::int32_t nextBlobNumber = 0;
    // Every blob made and not yet freed.
    std::vector<Blob*> allBlobs;
    std::int32_t nextNodeNumber = 0;
    // Junction pushers number apart from the other nodes made.
    std::int32_t nextPusherNumber = -1000;
    // The main window's switch: generators emit the debugging instructions.
    bool debuggingEnabledForCompiler = true;
    // Seconds per phase, summed over the compiles since initRunStats.
    CompileStats stats{};
    TraceFiles traces;

    void initRunStats() { stats = {}; }
    // With debugLevel above 0: "\n    --- Total for run ---\n" and the report go to the
    // statistics trace.
    void printRunStats();
    void reset();
};

EngineSession& engineSession();

}  // namespace qel
