#pragma once

// Puts the process-wide state that a test may change back where a process starts, so
// that each test starts clean whatever the one before it did.

#include "model/declglobs.h"
#include "model/editorlinks.h"
#include "model/modelsession.h"
#include "textio/iopath.h"
#include "values/hal.h"
#include "values/runsession.h"

namespace qel {

inline void resetSessionState() {
    modelSession().reset();
    // The pop-up panel maker, the data-flow display and the windows that hear of freed
    // contexts are filled by the editor's start-up, not by a session.
    const EditorLinks started = editorLinks();
    editorLinks() = EditorLinks{};
    editorLinks().makePopupPanel = started.makePopupPanel;
    editorLinks().fireTorpedoes = started.fireTorpedoes;
    editorLinks().contextFreed = started.contextFreed;
    // The process's own run session as a process starts: the standard mode, the default
    // angle unit and no program.
    processSession() = RunSession{};
    IOPath::filterNAN(false);
    // No globals, declared or not.
    DeclGlobs::reset();
    Hal::resetGlobalSymbolTable();
}

}  // namespace qel
