// The main window's debugging aids: the debugging switch of the compiled modes, the
// breakpoint switch, and the data-flow and execution-flow animation.

#include "app/workspace.h"
#include "engine/enginesession.h"
#include "engine/executeengine.h"
#include "model/exectrail.h"
#include "model/modelsession.h"
#include "model/runcontrol.h"
#include "model/rootcontext.h"

namespace qel {

namespace {

// The switch is kept twice: the preferences copy answers debuggingEnabled(), the engine session's
// copy is for the compiler. Both are set before the program is uncompiled, so that a later compile
// meets the new value. In the 3.x mode just the two copies change. Setting the value already in
// force uncompiles all the same.
Workspace* switchDebugging(Workspace* workspace, Preferences& prefs, bool on) {
    prefs.debuggingEnabled = on;
    engineSession().debuggingEnabledForCompiler = on;
    if (RootContext* program = workspace->rootContext(); program && workspace->isCompilerEnabled())
        program->uncompileAll();
    return workspace;
}

}  // namespace

Workspace* Workspace::enableDebugging() { return switchDebugging(this, preferences_, true); }
Workspace* Workspace::disableDebugging() { return switchDebugging(this, preferences_, false); }

bool Workspace::breakpointsActive() const {
    const RootContext* program = rootContext();
    // A secured program masks the switch without changing it: breakpointsActivated() still answers
    // true, and the breakpoints count as active again once another program is open.
    return breakpointsActive_ && !(program && program->isSecured());
}

Workspace* Workspace::activateBreakpoints() {
    breakpointsActive_ = true;
    if (engine_) engine_->activateBreakpoints();
    return this;
}

Workspace* Workspace::deactivateBreakpoints() {
    breakpointsActive_ = false;
    if (engine_) engine_->deactivateBreakpoints();
    return this;
}

Workspace* Workspace::clearBreakpoints() {
    if (RootContext* program = rootContext()) program->clearBreakpoints();
    return this;
}

bool Workspace::dataFlowEnabled() const { return modelSession().dataFlowEnabled; }
bool Workspace::execFlowEnabled() const { return modelSession().execFlowEnabled; }

Workspace* Workspace::toggleDataFlow() {
    modelSession().dataFlowEnabled = !modelSession().dataFlowEnabled;
    return this;
}

Workspace* Workspace::toggleExecFlow() {
    const bool on = modelSession().execFlowEnabled = !modelSession().execFlowEnabled;
    if (engine_ && isCompilerEnabled()) engine_->showExecFlow(on);
    // Done when switching off as well, and after the flag has changed.
    if (RootContext* program = rootContext()) program->updateAllExecutedHighlight();
    // Switched on in the middle of a run, the trail is marked at once; a stopped program has none
    // to mark.
    if (on && !qel::isStopped()) markTascorTrail();
    return this;
}

}  // namespace qel
