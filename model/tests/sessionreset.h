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
    // The pop-up panel maker is filled by the editor's start-up, not by a session.
    const auto makePopupPanel = editorLinks().makePopupPanel;
    editorLinks() = EditorLinks{};
    editorLinks().makePopupPanel = makePopupPanel;
    // The process's own run session as a process starts: the standard mode, the default
    // angle unit and no program.
    processSession() = RunSession{};
    IOPath::filterNAN(false);
    // No globals, declared or not.
    DeclGlobs::reset();
    Hal::resetGlobalSymbolTable();
}

}  // namespace qel
