#pragma once

// The run as the main window shows it: the setters a run goes through. The state itself
// is the session's (ModelSession::runState, read by the queries beside it), so a reset
// stops it; the engine that runs it is runengine.h's. Whether the mode compiles is
// values/compatmode.h's isCompilerEnabled.

#include "model/modelsession.h"
#include "model/runengine.h"

namespace qel {

// From stopped or error the previous run's highlights go first.
void setRunState();
// A run still in the engine is asked to stop and sets the state when it returns;
// otherwise the engine's threads end, and a run that was not stopped ends with the
// post-run of the open program (code 951) and its error source cleared.
void setStopState();
void setPauseState();
void setBreakState();
void setErrorState();

}  // namespace qel
