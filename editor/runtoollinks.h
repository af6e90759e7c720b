#pragma once

// What the run-tool windows (call stack, watch, profiler) ask of the application that
// runs programs. The application fills these when it opens the main window; unset, the
// windows answer as if a run's stack were always known and debugging always on.

namespace qel {

struct RunToolLinks {
    // A run was prepared and not stopped since: the engine's stack is worth reading.
    bool (*callStackInfoAvailable)() = nullptr;
    bool (*debuggingEnabled)() = nullptr;
    // Pauses the running program, for a watched variable whose row asks for it.
    void (*pauseProgram)() = nullptr;
};

RunToolLinks& runToolLinks();

}  // namespace qel
