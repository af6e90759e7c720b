#include "app/servicedebugger.h"

#include "app/mainwindow.h"
#include "app/servcall.h"
#include "app/workspace.h"
#include "editor/contextcarrier.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stdcursors.h"
#include "values/compatmode.h"

namespace qel {

namespace {

constexpr int abortedCode = 951;

}  // namespace

ServCall* WindowDebugger::call() {
    if (!call_) {
        Owned<ServCall> made(static_cast<ServCall*>(ServCall::new_()));
        program_->addDevice(made.get());
        call_ = made.release();
    }
    return call_;
}

void WindowDebugger::busy(bool on) {
    if (on)
        wait_.show(window_->driver(), stdCursors[waitCursor]);
    else
        wait_.takeBack();
}

void WindowDebugger::debugCall(UserFunc* f, Container** values, int nIn, int nOut) {
    DispDriver* driver = window_->driver();
    ServCall* servCall = call()->symFunc(f)->argsArray(values);
    ContextCarrier* window = nullptr;
    // The function's window and the main window go, however the call ends.
    auto putAway = [&] {
        servCall->argsArray(nullptr);
        if (window) window->close();
        driver->hideWindow();
        driver->flush();
    };
    bool aborted = false;
    escGuard(
        [&] {
            driver->restoreWindow();
            window_->frame()->display();
            window = ContextCarrier::forContext(f);
            window->open();
            window->title("Debug User Function");
            driver->flush();
            workspace_->stepProgram();
            // The run holds first at the call itself: the user starts inside the function.
            if (workspace_->pendingDevice() == servCall) workspace_->stepProgram();
            // The hold at the call opened the main program's window, which shows nothing.
            if (RootCarrier* main = window_->frame()->rootCarrier()) main->close();
            // A run the first step ended has already ended the loop it would run in.
            if (!isStopped()) aborted = driver->serviceControlStart();
            if (aborted) workspace_->stopProgram();
            if (isCompilerEnabled()) servCall->getOutputParms(values, nIn, nOut);
        },
        [&](int code) {
            putAway();
            workspace_->stopProgram();
            escRaise(code);
        });
    putAway();
    // The user saw the error in the loop; the client hears that the call did not end.
    if (aborted) errNumber(abortedCode);
}

}  // namespace qel
