#pragma once

// The debugger of a service that has a main window: a call that asks for it runs as the
// one call of the service's main program, under the environment's stepping, with the
// function's window open, while the event loop runs until the call's run ends.

#include "extcall/qserv.h"
#include "toolkit/heldcursor.h"

namespace qel {

class MainWindowSession;
class RootContext;
class ServCall;
class Workspace;

class WindowDebugger final : public ServiceDebugger {
public:
    // None is owned; the program is the workspace's.
    WindowDebugger(Workspace* workspace, MainWindowSession* window, RootContext* program)
        : workspace_(workspace), window_(window), program_(program) {}

    void debugCall(UserFunc* f, Container** values, int nIn, int nOut) override;
    // The main window shows the wait cursor.
    void busy(bool on) override;

private:
    // Made and added to the program on first use.
    ServCall* call();

    Workspace* workspace_;
    MainWindowSession* window_;
    RootContext* program_;
    ServCall* call_ = nullptr;
    HeldCursor wait_;
};

}  // namespace qel
