/*
 * Keeps the one installed run function and passes programs to it; running before one is installed
 * raises error 931.
 */
#include "app/programrunner.h"

#include "runtime/classrecord.h"

namespace qel {
namespace {
ProgramRunner installedRunner = nullptr;
}

void installProgramRunner(ProgramRunner runner) { installedRunner = runner; }

void runLoadedProgram(RootContext* program) {
    if (!installedRunner) Object::classRecord()->errorNumberWithStr(931, "run");
    installedRunner(program);
}

}  // namespace qel
