/*
 * Declares a struct of window pointers and a macro that expands to a comma-separated list of
 * selector entries; it holds no behaviour of its own. The pointers need only forward declarations,
 * so an includer does not pull in the dialogs' headers. The macro names members of WorkspaceFrame,
 * so that class and QEL_METHOD must both be known where it is expanded.
 */
#pragma once

// The main window's run-tool windows, each made on first use and kept until the program
// changes, and the selectors by which menus reach the main window's commands for them.

namespace qel {

class CallGraphDlg;
class CallStackDlg;
class ProfilerDlg;
class WatchDlg;

// A null member means that window has not been made yet, so test it before use. The struct has no
// destructor and frees none of the windows.
struct RunToolWindows {
    CallStackDlg* callStack = nullptr;
    WatchDlg* watch = nullptr;
    ProfilerDlg* profiler = nullptr;
    CallGraphDlg* callGraph = nullptr;
};

}  // namespace qel

// The last entry has no trailing comma, so the list can end an argument list; an entry added after
// it needs a comma and a backslash on the line before. The colon in updateWatch: is part of the
// selector.
#define QEL_RUN_TOOL_COMMANDS                                                                               \
    QEL_METHOD("showCallStack", &WorkspaceFrame::showCallStack),                                           \
        QEL_METHOD("toggleCallStack", &WorkspaceFrame::toggleCallStack),                                   \
        QEL_METHOD("updateCallStack", &WorkspaceFrame::updateCallStack),                                   \
        QEL_METHOD("callStackVisible", &WorkspaceFrame::callStackVisible),                                 \
        QEL_METHOD("callStackAllowed", &WorkspaceFrame::callStackAllowed),                                 \
        QEL_METHOD("showWatchWindow", &WorkspaceFrame::showWatchWindow),                                   \
        QEL_METHOD("toggleWatchWindow", &WorkspaceFrame::toggleWatchWindow),                               \
        QEL_METHOD("watchWindowVisible", &WorkspaceFrame::watchWindowVisible),                             \
        QEL_METHOD("updateWatch:", &WorkspaceFrame::updateWatch),                                          \
        QEL_METHOD("updateWatchWindow", &WorkspaceFrame::updateWatchWindow),                               \
        QEL_METHOD("toggleProfiler", &WorkspaceFrame::toggleProfiler),                                     \
        QEL_METHOD("profilerVisible", &WorkspaceFrame::profilerVisible),                                   \
        QEL_METHOD("profilerAllowed", &WorkspaceFrame::profilerAllowed),                                   \
        QEL_METHOD("showCallGraph", &WorkspaceFrame::showCallGraph),                                       \
        QEL_METHOD("closeCallGraph", &WorkspaceFrame::closeCallGraph),                                     \
        QEL_METHOD("updateToolWindows", &WorkspaceFrame::updateToolWindows),                               \
        QEL_METHOD("showInternalsMenu", &WorkspaceFrame::showInternalsMenu)
