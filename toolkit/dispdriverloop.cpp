// DispDriver: the event loop, the service calls of long computations, the waiting read
// and the routing of an event through the driver.

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/eventpump.h"
#include "toolkit/help.h"
#include "toolkit/inputevent.h"
#include "toolkit/mainthreadtasks.h"
#include "toolkit/sensor.h"
#include "toolkit/timerblocks.h"
#include "toolkit/toolkithost.h"

namespace qel {

View* rootCarrier = nullptr;
Object* rootContext = nullptr;

namespace {

EventPump* installedPump = nullptr;
EventPump steadyClock;
double lastServiceTime = 0.0;
bool quitInProgress = false;

// One event read and processed in its own escape frame. Answers whether an error was
// raised, with its code.
bool guardedStep(DispDriver* d, bool wait, int& code) {
    bool raised = false;
    escGuard(
        [&] {
            if (wait) {
                Sensor::readEvent();
                d->processEvent();
            } else if (Sensor::readNextEvent()) {
                d->processEvent();
            }
        },
        [&](int c) {
            raised = true;
            code = c;
        });
    return raised;
}

void reportError() {
    if (errorState.errorReporter) errorState.errorReporter->reportError();
}

// After an error in the main loop: terminate requests end the loop, anything but a
// silent escape, an interrupt or an abort is shown.
void recoverInLoop(DispDriver* d, int code, CursorHandle cursor) {
    d->clearLocks();
    if (code == 982) d->propagateError();
    if (code != 0 && code != 913 && code != 951) reportError();
    d->clearCursorStack();
    d->setCursor(cursor);
    errClear();
}

// After an error in a service call: fatal errors go back to the engine that called.
void recoverInService(DispDriver* d, int code, CursorHandle cursor) {
    if (errIsFatalError(code)) d->propagateError();
    if (code != 0) reportError();
    errClear();
    d->setCursor(cursor);
}

bool isMouseKind(int kind) {
    return (kind >= leftButtonDown && kind <= cursorMove) || kind == doubleClick || kind == wheelEvent;
}

// Resets the quit guard however the owner's quit ends.
struct QuitGuard {
    QuitGuard() { quitInProgress = true; }
    ~QuitGuard() { quitInProgress = false; }
};

}  // namespace

void DispDriver::eventPump(EventPump* pump) { installedPump = pump; }
EventPump* DispDriver::eventPump() { return installedPump; }
double DispDriver::eventSeconds() { return (installedPump ? installedPump : &steadyClock)->seconds(); }

View* DispDriver::controlStart() {
    setErased(false);
    cursorOn();
    running_ = true;
    while (running_) {
        const CursorHandle cursor = currentCursor();
        if (int code = 0; guardedStep(this, true, code)) recoverInLoop(this, code, cursor);
    }
    return this;
}

View* DispDriver::controlTerminate() {
    running_ = false;
    return this;
}

bool DispDriver::serviceControlStart() {
    setErased(false);
    cursorOn();
    running_ = true;
    while (running_) {
        const CursorHandle cursor = currentCursor();
        if (int code = 0; guardedStep(this, true, code)) {
            recoverInLoop(this, code, cursor);
            running_ = false;
            return true;
        }
    }
    return false;
}

void DispDriver::serviceUser() {
    // Work handed over from another thread waits for no input pacing: a picture asked for
    // during a run is drawn at the run's next service call.
    runMainThreadTasks();
    if (lastServiceTime + 0.1 >= eventSeconds()) return;
    serviceUserNoTimeCheck();
    lastServiceTime = eventSeconds();
}

void DispDriver::serviceUserNoTimeCheck() {
    while (Sensor::eventReady()) {
        const CursorHandle cursor = currentCursor();
        if (int code = 0; guardedStep(this, false, code)) recoverInService(this, code, cursor);
    }
}

void DispDriver::serviceUserWait() {
    const CursorHandle cursor = currentCursor();
    if (int code = 0; guardedStep(this, true, code)) recoverInService(this, code, cursor);
}

void DispDriver::serviceUserWaitFor(double seconds) {
    // A program that sleeps (a Delay, a wait for an instrument) shows what it changed, a
    // pop-up it took down for one, before it sleeps, not at the next input.
    repairDamagedArea();
    if (eventReadyBefore(eventSeconds() + seconds)) serviceUserNoTimeCheck();
}

void DispDriver::readEvent() {
    InputEvent& e = currentEvent;
    if (!installedPump) {
        e = InputEvent{};
        e.extent = onePoint;
        return;
    }
    repairDamagedArea();
    e.keyCode = 0;
    e.modifiers = 0;
    e.kind = EventKind::keyboardEvent;
    while (pendingEventCount() == 0 && !eventReady()) {
        for (int i = 0; modalCount_ == 0; ++i)
            if (!toolkitHost().onIdle(i) || installedPump->messageWaiting()) break;
        if (pendingEventCount() > 0) break;
        installedPump->waitAndDispatch(TimerBlocks::instance().millisecondsToNext(eventSeconds()));
        // What the window system changed without input (a new size, an exposure) is
        // drawn now, not at the next input.
        repairDamagedArea();
    }
    takeCurrentEvent();
}

// Lets the window system dispatch what waits (timers fire then too), then polls the
// signals: an interrupt raises its error here.
bool DispDriver::eventReady() {
    runMainThreadTasks();
    if (!installedPump) return false;
    if (pendingEventCount() == 0) installedPump->dispatchWaiting();
    TimerBlocks::instance().fireDue(eventSeconds());
    escPollSignals();
    return pendingEventCount() > 0;
}

bool DispDriver::eventReadyBefore(double deadline) {
    while (!eventReady()) {
        const double left = deadline - eventSeconds();
        if (!installedPump || left <= 0) return false;
        int ms = static_cast<int>(std::ceil(left * 1000.0));
        if (const int timer = TimerBlocks::instance().millisecondsToNext(eventSeconds()); timer >= 0)
            ms = std::min(ms, timer);
        installedPump->waitAndDispatch(ms);
    }
    return true;
}

void DispDriver::yield() {
    if (!installedPump) return;
    installedPump->dispatchWaiting();
    TimerBlocks::instance().fireDue(eventSeconds());
}

bool DispDriver::processEvent() {
    const InputEvent& e = currentEvent;
    if (e.kind == menuCommandEvent) {
        updateView();
        return msgSend(commandItem, "execute") != 0;
    }
    const bool key = e.kind == EventKind::keyboardEvent;
    const bool control = e.modifiers & modifierControl;
    const bool shift = e.modifiers & modifierShift;
    if (key && e.keyCode == keyQuit) {
        if (!quitInProgress) {
            QuitGuard guard;
            toolkitHost().quit();
        }
        return true;
    }
    if (key && control) {
        const bool next = e.keyCode == keyTab || (e.keyCode == keyF6 && !shift);
        const bool previous = e.keyCode == keyBackTab || (e.keyCode == keyF6 && shift);
        if ((next || previous) && toolkitHost().windowsActive()) {
            if (next)
                toolkitHost().nextWindow();
            else
                toolkitHost().prevWindow();
            return true;
        }
    }
    if (key && e.keyCode == keyF1 && !toolkitHost().isRunning()) showHelp();
    if (key && e.keyCode >= keyF1 && e.keyCode <= keyF12 && !control) {
        std::vector<View*> views;
        for (int i = 0; funcKeyFocus_ && i < funcKeyFocus_->size(); ++i)
            views.push_back(static_cast<View*>(funcKeyFocus_->at(i)));
        for (View* v : views)
            if (v->keyboardEvent()) break;
        return true;
    }
    if (key && keyboardFocus_) {
        for (View* v = keyboardFocus_; v && !v->keyboardEvent(); v = v->superView()) {
        }
        return true;
    }
    if (mouseFocus_ && isMouseKind(e.kind)) return msgSend(mouseFocus_, eventDispatchSelector(e.kind)) != 0;
    return View::processEvent();
}

// F1: the innermost modal view, the windows that hold the focus, the active window's
// last selected object, in that order, else the help contents.
void DispDriver::showHelp() {
    if (View* top = topModalView(); top && top->respondsTo("help")) {
        msgSend(top, "help");
        return;
    }
    bool sent = false;
    if (subViews() && subViews()->size() > 2 && keyboardFocus_) {
        for (int i = subViews()->size() - 1; i >= 0; --i) {
            auto* sub = static_cast<View*>(subViews()->at(i));
            if (sub != owner() && keyboardFocus_->isDescendentOf(sub) && sub->respondsTo("help")) {
                msgSend(sub, "help");
                sent = true;
            }
        }
    }
    if (sent) return;
    // Only edit windows keep a selection.
    if (View* window = toolkitHost().activeWindow(); window && window->respondsTo("selectList")) {
        auto* selection = reinterpret_cast<Collection*>(msgSend(window, "selectList"));
        Object* last = selection && !selection->isEmpty() ? selection->lastElement() : nullptr;
        if (last && last->respondsTo("help")) {
            msgSend(last, "help");
            return;
        }
    }
    Help::help("qel-contents");
}

bool DispDriver::keyboardEvent() {
    const InputEvent& e = currentEvent;
    const PackedPoint p = e.position;
    switch (e.keyCode) {
    case keyLeft: Sensor::origin({p.x() - 1, p.y()}); return true;
    case keyRight: Sensor::origin({p.x() + 1, p.y()}); return true;
    case keyUp: Sensor::origin({p.x(), p.y() - 1}); return true;
    case keyDown: Sensor::origin({p.x(), p.y() + 1}); return true;
    default: break;
    }
    if (e.keyTextLength == 1) {
        // Control+C abandons the work of the current event without a report.
        if (e.keyText[0] == 3) escRaise(0);
        if (e.keyText[0] == 26) display();
    }
    return true;
}

bool DispDriver::doubleClick() {
    currentEvent.kind = EventKind::leftButtonDown;
    currentEvent.dispatchSelector = eventDispatchSelector(EventKind::leftButtonDown);
    return processEvent();
}

Object* DispDriver::findCmdTargetReceiverForSelector(Selector s) {
    if (Object* target = cmdTargetFor(s)) return target;
    raiseNamed(this, NamedError::menuItemNotRouted, msgSelectorText(s));
}

Object* DispDriver::cmdTargetFor(Selector s) {
    View* w = toolkitHost().activeWindow();
    if (!w || !msgSend(w, "wantMenuItemMessages")) w = rootCarrier;
    if (w && w->respondsTo(s)) return w;
    if (w) {
        auto* detail = reinterpret_cast<Object*>(msgSend(w, "detailViewIfExists"));
        if (detail && detail->respondsTo(s)) return reinterpret_cast<Object*>(msgSend(w, "detailView"));
        auto* model = reinterpret_cast<Object*>(msgSend(w, "model"));
        if (model && model->respondsTo(s)) return model;
    }
    if (w != rootCarrier && rootContext && rootContext->respondsTo(s)) return rootContext;
    if (owner() && owner()->respondsTo(s)) return owner();
    return nullptr;
}

}  // namespace qel
