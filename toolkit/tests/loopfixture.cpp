/*
 * Runs the toolkit's event loop without a real window system, clock or user. Script steps in the
 * pump queue input through windowInputMessage, the loop delivers it to the views, and views,
 * owner, host and driver append what they receive to the one global eventLog, which tests compare
 * in order. SetUp installs the driver, host, pump and error reporter in globals, and TearDown must
 * detach them again because the last three are members of the fixture. Time moves only when a wait
 * finds no step left, or when a test sets it.
 */
#include "toolkit/tests/loopfixture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tooltip.h"

namespace qel {

std::vector<std::string> eventLog;

QEL_DEFINE_CLASS(LoopDriver, nullptr);
QEL_DEFINE_CLASS(LoopOwner, nullptr, QEL_METHOD("ownerCommand", &LoopOwner::ownerCommand),
                 QEL_METHOD("wake", &LoopOwner::wake));
QEL_DEFINE_CLASS(EventView, nullptr);
QEL_DEFINE_CLASS(HelpView, nullptr, QEL_METHOD("help", &HelpView::help));
// Getter and setter share a name, so the casts pick the overload that is registered.
QEL_DEFINE_CLASS(TitleBarStub, nullptr,
                 QEL_METHOD("backgroundColorIndex:",
                            static_cast<TitleBarStub* (TitleBarStub::*)(ColorIndex)>(&TitleBarStub::backgroundColorIndex)),
                 QEL_METHOD("foregroundColorIndex",
                            static_cast<ColorIndex (TitleBarStub::*)() const>(&TitleBarStub::foregroundColorIndex)));

void LoopDriver::clipCursorAtLeftTopRightBottom(int l, int t, int r, int b) {
    eventLog.push_back("clip " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                       std::to_string(b));
}

DispObject* LoopDriver::display() {
    eventLog.push_back("display");
    return this;
}

void ScriptedPump::dispatchWaiting() {
    if (steps.empty()) return;
    // The step is copied and removed before it runs: it may add steps or enter a nested loop that
    // dispatches again, and would run twice if it were still in front.
    const auto step = steps.front();
    steps.pop_front();
    step();
}

// A scripted step runs at once, without moving the clock. With none left, a time-out of 250 takes
// the clock from 1000.0 to 1000.25, and a negative one, a wait without limit, throws instead of
// hanging the test.
void ScriptedPump::waitAndDispatch(int timeoutMs) {
    timeouts.push_back(timeoutMs);
    if (!steps.empty()) return dispatchWaiting();
    if (timeoutMs < 0) throw std::logic_error("the loop waits with nothing to come");
    now += timeoutMs / 1000.0;
}

bool LoopHost::onIdle(int count) {
    eventLog.push_back("owner onIdle " + std::to_string(count));
    // With idleAnswers at 2, counts 0 and 1 answer true and count 2 answers false.
    return count < idleAnswers;
}

namespace {

template <class V>
V* makeView(const char* label, PackedPoint origin, PackedPoint extent, View* super) {
    auto* v = V::new_();
    v->label = label;
    v->outsideOrigin(origin);
    v->outsideExtent(extent);
    // Without a super view the view stays unattached, so TearDown does not reach it and the test
    // has to free it.
    if (super) v->attachTo(super);
    return v;
}

}  // namespace

EventView* EventView::make(const char* label, PackedPoint origin, PackedPoint extent, View* super) {
    return makeView<EventView>(label, origin, extent, super);
}

void LoopOwner::wake() {
    eventLog.push_back("owner wake");
    windowInputMessage(currentDispDriver, InputMessage::closeRequest, {});
}

// Logs before raising, so a handler that fails still shows in the log. The cursor is pushed and
// not popped here, which leaves the cleanup after the error something to undo; it is static
// because its address stays on the stack after this call is left.
bool EventView::note(const char* handler) {
    eventLog.push_back(label + " " + handler + " " + RecordingDriver::text(currentEvent.position));
    if (raiseIn == handler) {
        static int busyCursor;
        currentDispDriver->pushCursor(&busyCursor);
        errNumber(raiseCode);
    }
    return takes.count(handler) > 0;
}

bool EventView::nonClientLeftButtonDown() {
    eventLog.push_back(label + " nonClientLeftButtonDown");
    // Unlike the logged handlers that answer from takes, this one goes on to the behaviour of
    // View.
    return View::nonClientLeftButtonDown();
}

View* EventView::repaint() {
    eventLog.push_back(label + " repaint");
    return this;
}

HelpView* HelpView::make(const char* label, PackedPoint origin, PackedPoint extent, View* super) {
    return makeView<HelpView>(label, origin, extent, super);
}

TitleBarStub* TitleBarStub::backgroundColorIndex(ColorIndex c) {
    background = c;
    return this;
}

View* TitleBarStub::foregroundColorIndex(ColorIndex c) {
    foreground = c;
    return this;
}

View* TitleBarStub::repaint() {
    eventLog.push_back(label + " " + std::to_string(background) + "/" + std::to_string(foreground));
    return this;
}

void ReportRecorder::reportError() {
    // The message sits in the shared errorState, so its text is copied at the time of the report.
    reports.push_back(std::to_string(escGetCode()) + " " + errorState.errorMessageBuffer);
}

void LoopTest::SetUp() {
    eventLog.clear();
    clearPendingEvents();
    inputLatches = InputLatches{};
    inputLatches.windowActive = true;
    currentEvent = InputEvent{};
    driver = static_cast<LoopDriver*>(LoopDriver::new_()->install({640, 480}));
    owner = LoopOwner::new_();
    driver->owner(owner);
    toolkitHost(&host);
    DispDriver::eventPump(&pump);
    errorState.errorReporter = &reporter;
}

void LoopTest::TearDown() {
    driver->clearCursorStack();
    errorState.errorReporter = Object::classRecord();
    errClear();
    DispDriver::eventPump(nullptr);
    toolkitHost(nullptr);
    clearPendingEvents();
    // The grace time between tips is a timer of this driver: it dies with it.
    ToolTip::killBetweenTipTimer();
    // Tips follow the window's activation, which tests turn off; the process starts with them on.
    DispDriver::toolTipsEnabled(true);
    if (driver->subViews())
        while (driver->subViews()->size() > 0) freeTree(static_cast<View*>(driver->subViews()->lastElement()));
    // The views went first, and the owner goes last because the driver still points to it.
    driver->free();
    owner->free();
}

void LoopTest::freeTree(View* v) {
    while (v->subViews() && v->subViews()->size() > 0) freeTree(static_cast<View*>(v->subViews()->lastElement()));
    // Freeing has to take v out of its super view's list: the loops here and in TearDown end only
    // because that list gets shorter.
    v->free();
}

// Only queues the two messages; the views see them when the loop takes the events.
void LoopTest::click(PackedPoint p) {
    send(InputMessage::leftButtonDown, {.point = p});
    send(InputMessage::leftButtonUp, {.point = p});
}

void LoopTest::press(int virtualKey, int modifiers) {
    send(InputMessage::keyDown, {.modifiers = modifiers, .virtualKey = virtualKey});
}

// One message a character, as the window procedure queues a key's: an event holds one.
void LoopTest::type(const char* text, int modifiers) {
    for (int i = 0; text[i];) {
        // At least one byte is taken, so the loop advances even where sc_charlen answers zero or
        // less.
        const int n = std::max(1, sc_charlen(text, i));
        // The temporary string lives until send returns, so its pointer is good for this call
        // alone.
        send(InputMessage::character, {.modifiers = modifiers, .text = std::string(text + i, std::size_t(n)).c_str()});
        i += n;
    }
}

// Goes to the end of the script, so steps pushed after this call come behind the one that ends the
// loop. The move that follows the termination supplies the last event.
void LoopTest::stopAfterScript() {
    pump.steps.push_back([this] {
        driver->controlTerminate();
        send(InputMessage::nonClientMouseMove);
    });
}

std::vector<std::string> LoopTest::takeLog() {
    std::vector<std::string> taken;
    // The swap leaves eventLog empty, so the next call returns just what was logged in between.
    taken.swap(eventLog);
    return taken;
}

}  // namespace qel
