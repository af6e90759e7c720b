#pragma once

// What the toolkit asks of the application that owns the main window: its idle work,
// quitting, its edit windows, the main frame's client area and workspace colour, and
// the status bar. The application sits above the toolkit, so it implements this
// interface and installs it at start-up with toolkitHost(host). Until a host is
// installed, and in programs without the application, DefaultToolkitHost answers.

#include "toolkit/drawingtypes.h"
#include "toolkit/packedpoint.h"

namespace qel {

class Object;
class View;

class ToolkitHost {
public:
    ToolkitHost() = default;
    ToolkitHost(const ToolkitHost&) = delete;
    ToolkitHost& operator=(const ToolkitHost&) = delete;
    virtual ~ToolkitHost() = default;

    // The event loop found no input: idle work with the number of calls since the last
    // input; answers whether it wants another call.
    virtual bool onIdle(int count) = 0;
    // The user asked to quit: the application asks to save and ends the session when
    // allowed.
    virtual void quit() = 0;
    // The window system asks whether the session may end.
    virtual bool confirmQuit() = 0;
    // The active edit window, or nil.
    virtual View* activeWindow() = 0;
    // Whether Control+Tab cycles the edit windows, and the cycling itself.
    virtual bool windowsActive() = 0;
    virtual void nextWindow() = 0;
    virtual void prevWindow() = 0;
    // Whether a program runs (F1 then shows no help).
    virtual bool isRunning() = 0;
    // Whether v is one of the edit windows, whose title bars the application colours.
    virtual bool isInMDIWindowList(View* v) = 0;
    // The edit windows' title bars show active, or inactive while a modal view or
    // another application has the user's attention.
    virtual void activateMDIWindows() = 0;
    virtual void deactivateMDIWindows() = 0;
    // The main frame's view that holds the edit windows, or nil.
    virtual View* mdiClientView() = 0;
    // The workspace background, the colour of outlines the user drags.
    virtual ColorIndex defaultWorkspaceBgIndex() = 0;
    // The status bar's text, and its idle "ready" text.
    virtual void displayStatus(const char* text) = 0;
    virtual void displayStatusReady() = 0;
    // The main tool bar's Stop button, which may end a dialog that allows it; nil without one.
    virtual View* stopButton() { return nullptr; }
    // Whether a run is stopping in error or an object is executing: its first error is
    // then shown beside the work instead of modally.
    virtual bool errorOccurred() { return false; }
    // An error that leaves the program's state in doubt was reported.
    virtual void seriousErrorHappened() {}
    // The work area under a screen point, nil where there is none; willModify: the caller
    // means to change what it shows.
    virtual View* contextContainingPtWillModify(PackedPoint, bool) { return nullptr; }
    // The model that holds the model m, nil at the top; and whether m is a user object.
    // Outlines dragged by the user ask them, so that nothing is dropped inside itself.
    virtual Object* contextOfModel(Object*) { return nullptr; }
    virtual bool isUserObject(Object*) { return false; }
    // The error dialog's Go To: whether the object an error came from is in the open
    // program, and bringing its edit window forward (opening it when it is not yet) with
    // the object selected. The object may have been freed since: the host finds it in the program
    // before it touches it.
    virtual bool canGoTo(Object*) { return false; }
    virtual void goTo(Object*) {}
    // The error dialog's Call Stack: whether a window can show it, and showing it.
    virtual bool callStackAvailable() { return false; }
    virtual void showCallStack() {}
};

// The answers without an application: no idle work, no edit windows, no program
// running, no client view, colour index 0, no status bar; quitting does nothing and
// the session may end.
class DefaultToolkitHost : public ToolkitHost {
public:
    bool onIdle(int) override { return false; }
    void quit() override {}
    bool confirmQuit() override { return true; }
    View* activeWindow() override { return nullptr; }
    bool windowsActive() override { return false; }
    void nextWindow() override {}
    void prevWindow() override {}
    bool isRunning() override { return false; }
    bool isInMDIWindowList(View*) override { return false; }
    void activateMDIWindows() override {}
    void deactivateMDIWindows() override {}
    View* mdiClientView() override { return nullptr; }
    ColorIndex defaultWorkspaceBgIndex() override { return 0; }
    void displayStatus(const char*) override {}
    void displayStatusReady() override {}
};

// The installed host, or the defaults.
ToolkitHost& toolkitHost();
// Installs h, not owned; nil goes back to the defaults.
void toolkitHost(ToolkitHost* h);

}  // namespace qel
