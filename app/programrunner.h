#pragma once

// How start-up runs a loaded program. The run entry lives in a layer that start-up
// installs; until one is installed a run fails with the error that says so.

namespace qel {

class RootContext;

// Runs the program to its end; raises the run's error.
using ProgramRunner = void (*)(RootContext* program);

void installProgramRunner(ProgramRunner runner);
void runLoadedProgram(RootContext* program);

}  // namespace qel
