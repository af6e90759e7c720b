#pragma once

// The event loop under test: a recording driver with an owner, an event pump whose clock
// moves only when told or when the loop waits and whose input comes from a script, a
// host, an owner and views that log what they are sent, and an error reporter that
// keeps reports.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "toolkit/eventpump.h"
#include "toolkit/inputevent.h"
#include "toolkit/tests/recordingdriver.h"
#include "toolkit/toolkithost.h"

namespace qel {

// What the loop's participants were sent, in order.
extern std::vector<std::string> eventLog;

class LoopDriver : public RecordingDriver {
    QEL_CLASS(LoopDriver, RecordingDriver)
public:
    Object* owner() const override { return owner_; }
    void owner(Object* o) override { owner_ = o; }
    void beepFrequencyDuration(int, int, int) override { ++beeps; }
    void setCursorReally(CursorHandle c) override {
        ++cursorsApplied;
        lastApplied = c;
    }
    void moveCursor(PackedPoint p) override { eventLog.push_back("moveCursor " + text(p)); }
    void clipCursorAtLeftTopRightBottom(int l, int t, int r, int b) override;
    void unClipCursor() override { eventLog.push_back("unClip"); }
    DispObject* display() override;

    int beeps = 0;
    int cursorsApplied = 0;
    CursorHandle lastApplied = nullptr;

private:
    Object* owner_ = nullptr;
};

// Each dispatch runs the next step of the script; a wait with nothing scripted lets the
// clock run to the time-out, and a wait without one ends the test.
class ScriptedPump : public EventPump {
public:
    double seconds() override { return now; }
    void dispatchWaiting() override;
    bool messageWaiting() override { return !steps.empty(); }
    void waitAndDispatch(int timeoutMs) override;

    double now = 1000.0;
    std::deque<std::function<void()>> steps;
    std::vector<int> timeouts;
};

// The application as the toolkit asks it: logs every call; its answers are set by the
// test.
class LoopHost : public DefaultToolkitHost {
public:
    bool onIdle(int count) override;
    void quit() override { eventLog.push_back("owner quit"); }
    View* activeWindow() override { return active; }
    bool windowsActive() override { return cycling; }
    void nextWindow() override { eventLog.push_back("owner nextWindow"); }
    void prevWindow() override { eventLog.push_back("owner prevWindow"); }
    bool isRunning() override { return running; }
    bool isInMDIWindowList(View* v) override { return mdiWindows.count(v) > 0; }
    void activateMDIWindows() override { eventLog.push_back("owner activateMDIWindows"); }
    void deactivateMDIWindows() override { eventLog.push_back("owner deactivateMDIWindows"); }
    View* mdiClientView() override { return client; }
    ColorIndex defaultWorkspaceBgIndex() override { return workspace; }
    void displayStatus(const char* text) override { statuses.emplace_back(text); }
    void displayStatusReady() override { statuses.emplace_back("ready"); }
    View* stopButton() override { return stop; }
    bool errorOccurred() override { return runFailing; }
    void seriousErrorHappened() override { ++seriousErrors; }

    int idleAnswers = 0;  // onIdle: answers true this many times
    View* active = nullptr;
    bool cycling = false;
    bool running = false;
    std::set<View*> mdiWindows;
    View* client = nullptr;
    ColorIndex workspace = 0;
    std::vector<std::string> statuses;  // the status bar's texts, in order
    View* stop = nullptr;
    bool runFailing = false;  // a run is stopping in error
    int seriousErrors = 0;
};

// The owner object, to which menu commands and timers are sent by name.
class LoopOwner : public Object {
    QEL_CLASS(LoopOwner, Object)
public:
    void ownerCommand() { eventLog.push_back("owner ownerCommand"); }
    // Queues a quit request, as a timer would bring input.
    void wake();
};

// A view that logs the handlers it is sent as "label handler x,y" and answers true to
// those named in takes.
class EventView : public View {
    QEL_CLASS(EventView, View)
public:
    static EventView* make(const char* label, PackedPoint origin, PackedPoint extent, View* super);

    bool leftButtonDown() override { return note("leftButtonDown"); }
    bool leftButtonUp() override { return note("leftButtonUp"); }
    bool middleButtonDown() override { return note("middleButtonDown"); }
    bool rightButtonDown() override { return note("rightButtonDown"); }
    bool cursorMove() override { return note("cursorMove"); }
    bool keyboardEvent() override { return note("keyboardEvent"); }
    bool doubleClick() override { return note("doubleClick"); }
    bool nonClientLeftButtonDown() override;
    void setFocus() override { eventLog.push_back(label + " setFocus"); }
    void killFocus() override { eventLog.push_back(label + " killFocus"); }
    bool couldTakeFocus() override { return focusable; }
    // A border of this width lies between the outside and the inside rectangle.
    PackedPoint origin() const override { return origin_ + PackedPoint(border, border); }
    PackedPoint extent() const override { return extent_ - PackedPoint(2 * border, 2 * border); }
    using View::origin;
    using View::extent;
    bool titleBarCanBeDeactivated() override { return bar != nullptr; }
    View* titleBar() override { return bar; }
    View* repaint() override;

    std::string label;
    std::set<std::string> takes;
    std::string raiseIn;  // a handler that raises raiseCode after pushing a cursor
    int raiseCode = 0;
    int border = 0;
    bool focusable = false;
    View* bar = nullptr;

private:
    bool note(const char* handler);
};

// A view that answers help.
class HelpView : public EventView {
    QEL_CLASS(HelpView, EventView)
public:
    static HelpView* make(const char* label, PackedPoint origin, PackedPoint extent, View* super);
    void help() { eventLog.push_back(label + " help"); }
};

// A title bar with its two colours.
class TitleBarStub : public View {
    QEL_CLASS(TitleBarStub, View)
public:
    using View::backgroundColorIndex;
    using View::foregroundColorIndex;
    ColorIndex backgroundColorIndex() override { return background; }
    TitleBarStub* backgroundColorIndex(ColorIndex c);
    ColorIndex foregroundColorIndex() const { return foreground; }
    View* foregroundColorIndex(ColorIndex c) override;
    View* repaint() override;

    std::string label;
    ColorIndex background = 1, foreground = 2;
};

// Keeps each reported error as "number message".
class ReportRecorder : public ClassRecord {
public:
    void reportError() override;
    std::vector<std::string> reports;
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Input as the window procedure queues it.
    void send(InputMessage m, InputMessageArgs a = {}) { windowInputMessage(driver, m, a); }
    void click(PackedPoint p);
    void press(int virtualKey, int modifiers = 0);
    void type(const char* text, int modifiers = 0);
    // A script step that ends the loop after one more event.
    void stopAfterScript();
    // Frees the views attached to the driver, sub-views first.
    static void freeTree(View* v);
    std::vector<std::string> takeLog();

    LoopDriver* driver = nullptr;
    LoopOwner* owner = nullptr;
    LoopHost host;
    ScriptedPump pump;
    ReportRecorder reporter;
};

}  // namespace qel
