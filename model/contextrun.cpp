// Running a context: the one entry through which a program is run, continued and
// stepped on the installed engine, the run of one object by hand, and a context's part
// in pre-run and post-run.

#include "model/context.h"
#include "model/declglobs.h"
#include "model/errorhighlights.h"
#include "model/modelhooks.h"
#include "model/modelsession.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "textio/iopath.h"
#include "values/compatmode.h"
#include "values/runsession.h"

namespace qel {

namespace {

// The same numbers as Paused, Aborted and Exit in ControlCode, so that an outcome raised as an
// escape can be recognised here.
constexpr int pausedCode = 950;
constexpr int abortedCode = 951;
constexpr int exitCode = 952;

// The globals go and the session's program's declared variables lose their values.
void deleteGlobals(const RunSession& session) {
    // A session whose program is missing or is no Context passes null on.
    DeclGlobs::deleteGlobalsBeforeRun(dynamic_cast<Context*>(session.program));
}

// Mode 0 is a fresh start: globals go if the session asks for it, and the last error is forgotten
// before the tasks run. Mode 1 continues without either step, 2 steps, 3 steps out and 4 steps
// over. Any other number raises.
RunState runOn(RunEngine* engine, std::int16_t mode, RunSession& session) {
    switch (mode) {
        case 0:
            if (modelSession().deleteGlobalsAtPrerun) deleteGlobals(session);
            engine->forgetLastError();
            return engine->continueTasks(session);
        case 1:
            return engine->continueTasks(session);
        case 2:
            return engine->stepTasks(session);
        case 3:
            return engine->stepOutTasks(session);
        case 4:
            return engine->stepOverTasks(session);
        default:
            errNamed(NamedError::unknownRunMode);
    }
}

}  // namespace

// Runs the engine in one mode and turns the way it ended into the context's run state. It returns
// 0, or 951 or 952 when the run was aborted or exited; any other failure is raised again after the
// state is set and the I/O resources are given up.
int Context::executeMode(std::int16_t mode, RunSession& session) {
    RunEngine* engine = executeEngine();
    const RunSessionScope inForce(session);
    clearErrorSource();
    clearErrorHighlights(this);
    // Stepping from a stopped program is also a start, so the globals are deleted here for modes 2
    // to 4. Mode 0 does it in runOn(), and doing it while paused would lose values still in use.
    if (isStopped() && mode >= 2 && mode <= 4 && modelSession().deleteGlobalsAtPrerun) deleteGlobals(session);
    setRunState();
    RunState outcome = RunState::Pause;
    // Kept apart from the code, because an escape can carry code 0, which would otherwise look
    // like a normal return.
    bool raised = false;
    int failed = 0;
    escGuard([&] { outcome = runOn(engine, mode, session); },
             [&](int code) {
                 raised = true;
                 failed = code;
             });
    // A raised 950 is a pause and not a failure: outcome still holds its initial Pause, so the
    // switch below sets the pause state.
    if (raised && failed != pausedCode) {
        if (!isCompilerEnabled()) abort();
        if (failed == 0 || failed == abortedCode) {
            setStopState();
        } else {
            setErrorState();
        }
        IOPath::surrenderResources();
        if (failed == abortedCode || failed == exitCode) return failed;
        escRaise(failed);
    }
    switch (outcome) {
        case RunState::Stop:
            setStopState();
            break;
        case RunState::Run:
            setRunState();
            break;
        case RunState::Pause:
            setPauseState();
            break;
        case RunState::Break:
            setBreakState();
            break;
        case RunState::Error:
            setErrorState();
            break;
        default:
            // Not left running: nothing runs any more.
            setErrorState();
            IOPath::surrenderResources();
            errNamed(NamedError::unknownRunState);
    }
    IOPath::surrenderResources();
    return 0;
}

// Compiles and runs only what createSoloDeviceListFrom() returns for the device. soloRun_ tells
// postRun() that the code covers just a part of the context.
void Context::run(NPortDevice* device) {
    if (!isStopped()) setStopState();
    if (!isCompilerEnabled()) errNamed(NamedError::runOneObjectNeeds3x);
    soloRun_ = true;
    Owned<Collection> solo(createSoloDeviceListFrom(device));
    escGuard([&] { compile(solo.get()); },
             [&](int code) {
                 // Freed by hand before the code is raised on. Nothing has run yet, so soloRun_ is
                 // cleared here instead of being left to postRun().
                 solo.reset();
                 setErrorState();
                 soloRun_ = false;
                 escRaise(code);
             });
    escGuard(
        [&] {
            // The whole program is prepared, not just this context, since the object may depend on
            // things outside it.
            if (NPortDevice* program = runSession().program) program->preRun();
        },
        [&](int code) {
            solo.reset();
            // Code 0 is a stop rather than an error, as in executeMode().
            if (code) {
                setErrorState();
            } else {
                setStopState();
            }
            escRaise(code);
        });
    for (int i = 0; i < solo->size(); ++i) static_cast<NPortDevice*>(solo->at(i))->contextEntry();
    solo.reset();
    // Set before the trigger, and put back to 0 on each way out below except an abort.
    device->propMode(1);
    device->trigger();
    // The run starts at the object, never at a context input (939 refused those), so
    // the code reads no parameter list.
    int ended = 0;
    escGuard(
        [&] {
            executeEngine()->initChildEngineStartupThreadContextInputsOutputs(pCode_, this, nullptr, nullptr);
            ended = executeMode(0);
        },
        [&](int code) {
            device->propMode(0);
            escRaise(code);
        });
    // Stopped by hand, the object's deactivate clears its mode.
    if (ended == abortedCode) return;
    device->propMode(0);
    // executeMode() returns only 0, 951 or 952, so what is left to raise here is the exit code.
    if (ended) escRaise(ended);
}

// The base goes first, then the devices, which brings nested contexts in turn, and last the
// compiled code, once the objects it works on are ready. Without code or a prepare hook that last
// step is skipped.
NPortDevice* Context::preRun() {
    insideAtEntry_ = false;
    NPortDevice::preRun();
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->preRun();
    if (isCompilerEnabled() && pCode_)
        if (auto prepare = modelHooks().contextCompiler.prepareRun) prepare(this, pCode_);
    return this;
}

NPortDevice* Context::postRun(bool endedInError) {
    insideAtEntry_ = false;
    hidePopupPanel();
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->postRun(endedInError);
    // Code from a solo run holds only some of the objects, so it is marked as not compiled; a
    // later full run must not reuse it.
    if (soloRun_) {
        soloRun_ = false;
        compiled_ = false;
    }
    return NPortDevice::postRun(endedInError);
}

}  // namespace qel
