/*
 * Drives the display driver's event loop with scripted input and compares the calls that views,
 * owner and driver log, in order, with the expected route. Messages are queued by hand or by pump
 * steps that run when the loop looks for input; Sensor::readEvent takes one event, and the service
 * and control calls also dispatch it. Routing adds a small window tree with a focus and
 * function-key views, and F1Help adds a help viewer that only logs. The other tests cover which
 * errors are reported and which escape a loop, and how waiting works with timers, idle work,
 * damage and signals.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include <thread>

#include "runtime/block.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/region.h"
#include "toolkit/sensor.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {

// An edit window with a selection, for F1.
class SelectingWindow : public View {
    QEL_CLASS(SelectingWindow, View)
public:
    Collection* selectList() { return selection; }
    Collection* selection = nullptr;
};
// Registered under its selector, so that code which knows the window only as a View can ask for
// its selection.
QEL_DEFINE_CLASS(SelectingWindow, nullptr, QEL_METHOD("selectList", &SelectingWindow::selectList));

// The objects along the route of a menu command, each answering its own command.
class RouteCarrier : public View {
    QEL_CLASS(RouteCarrier, View)
public:
    bool wantMenuItemMessages() { return wants; }
    View* detailViewIfExists() { return detail; }
    View* detailView() { return detail; }
    void carrierCommand() {}
    // False takes the window and its model out of the route: carrierCommand then goes to the root
    // carrier, and modelCommand finds nobody.
    bool wants = true;
    View* detail = nullptr;
};
QEL_DEFINE_CLASS(RouteCarrier, nullptr, QEL_METHOD("wantMenuItemMessages", &RouteCarrier::wantMenuItemMessages),
                 QEL_METHOD("detailViewIfExists", &RouteCarrier::detailViewIfExists),
                 QEL_METHOD("detailView", &RouteCarrier::detailView),
                 QEL_METHOD("carrierCommand", &RouteCarrier::carrierCommand));

class RouteDetail : public View {
    QEL_CLASS(RouteDetail, View)
public:
    void detailCommand() {}
};
QEL_DEFINE_CLASS(RouteDetail, nullptr, QEL_METHOD("detailCommand", &RouteDetail::detailCommand));

class RouteModel : public Object {
    QEL_CLASS(RouteModel, Object)
public:
    void modelCommand() {}
};
QEL_DEFINE_CLASS(RouteModel, nullptr, QEL_METHOD("modelCommand", &RouteModel::modelCommand));

class RouteContext : public Object {
    QEL_CLASS(RouteContext, Object)
public:
    void contextCommand() {}
};
QEL_DEFINE_CLASS(RouteContext, nullptr, QEL_METHOD("contextCommand", &RouteContext::contextCommand));

namespace {

using L = std::vector<std::string>;
using M = InputMessage;

TEST_F(LoopTest, TakenEventCarriesTextButtonsPositionAndHandler) {
    send(M::leftButtonDown, {.point = {10, 20}});
    type("\xC3\xA9");
    // The first read takes the press, the second the key. Position and button state are carried
    // over from the press, and the text length counts bytes, so this one character gives 2.
    Sensor::readEvent();
    Sensor::readEvent();
    EXPECT_EQ(currentEvent.kind, keyboardEvent);
    EXPECT_STREQ(currentEvent.keyText, "\xC3\xA9");
    EXPECT_EQ(currentEvent.keyTextLength, 2);
    EXPECT_EQ(currentEvent.position, PackedPoint(10, 20));
    EXPECT_EQ(currentEvent.leftDown, 1);
    EXPECT_EQ(currentEvent.time, 0);
    EXPECT_STREQ(currentEvent.dispatchSelector, "keyboardEvent");
}

TEST_F(LoopTest, MenuCommandExecutesItsItemWithTheButtonsReleased) {
    Block* item = Block::new_()->receiverSelector(owner, "ownerCommand");
    send(M::leftButtonDown, {.point = {5, 5}});
    // The press before it leaves the left button down. The command clears that and runs its block
    // directly, so no selector is set for dispatch.
    send(M::menuCommand, {.commandItem = item});
    driver->serviceUserNoTimeCheck();
    EXPECT_EQ(takeLog(), L{"owner ownerCommand"});
    EXPECT_EQ(commandItem, item);
    EXPECT_EQ(currentEvent.leftDown, 0);
    EXPECT_EQ(currentEvent.dispatchSelector, nullptr);
    // The block still belongs to the test after it has run.
    item->free();
}

// The driver's routing: quit, window cycling, function keys, the keyboard focus chain,
// the mouse focus, then the tree.
class Routing : public LoopTest {
protected:
    // field and dragged lie inside window, while the function-key views have no parent and are
    // known to the driver only through its list. fk2 takes keys, so fk3 must not show up in a log;
    // window takes them too, which ends the climb from field.
    void SetUp() override {
        LoopTest::SetUp();
        window = EventView::make("window", {0, 0}, {300, 300}, driver);
        field = EventView::make("field", {10, 10}, {100, 20}, window);
        dragged = EventView::make("dragged", {200, 200}, {50, 50}, window);
        for (const char* name : {"fk1", "fk2", "fk3"}) {
            EventView* v = EventView::make(name, {400, 0}, {10, 10}, nullptr);
            functionKeyViews.push_back(v);
            driver->addFuncKeyFocus(v);
        }
        functionKeyViews[1]->takes = {"keyboardEvent"};
        window->takes = {"keyboardEvent"};
        driver->setFocus(field);
        host.cycling = true;
        // Drops what the set-up itself logged.
        takeLog();
    }
    void TearDown() override {
        for (EventView* v : functionKeyViews) {
            // The driver's list must not keep a view that is about to be freed.
            driver->removeFuncKeyFocus(v);
            v->free();
        }
        LoopTest::TearDown();
    }
    // Handles what is queued and returns the calls in the order they were logged. Taking them
    // empties the log, so the next call starts afresh.
    L route() {
        driver->serviceUserNoTimeCheck();
        return takeLog();
    }
    EventView *window, *field, *dragged;
    std::vector<EventView*> functionKeyViews;
};

TEST_F(Routing, QuitRequestGoesToTheOwnerOnly) {
    send(M::closeRequest);
    EXPECT_EQ(route(), L{"owner quit"});
}

TEST_F(Routing, ControlTabAndControlF6CycleWindowsWhenTheOwnerAllows) {
    struct Case {
        int key, modifiers;
        const char* expected;
    };
    const int ctrl = modifierControl, shift = modifierShift;
    // Function keys have consecutive codes, so vkF1 + 5 is F6.
    for (const Case& c : {Case{vkTab, ctrl, "owner nextWindow"}, Case{vkTab, ctrl | shift, "owner prevWindow"},
                          Case{vkF1 + 5, ctrl, "owner nextWindow"}, Case{vkF1 + 5, ctrl | shift, "owner prevWindow"}}) {
        press(c.key, c.modifiers);
        EXPECT_EQ(route(), L{c.expected}) << c.key << " " << c.modifiers;
    }
    // Without the owner's permission the same key is ordinary input: it climbs from the focus to
    // window, which takes it.
    host.cycling = false;
    press(vkTab, ctrl);
    EXPECT_EQ(route(), (L{"field keyboardEvent 0,0", "window keyboardEvent 0,0"}));
}

TEST_F(Routing, FunctionKeysGoToTheirViewsInOrderUntilOneTakesThem) {
    // This is F5: fk1 declines it, fk2 takes it and fk3 is not asked.
    press(vkF1 + 4);
    EXPECT_EQ(route(), (L{"fk1 keyboardEvent 0,0", "fk2 keyboardEvent 0,0"}));
    // With Control held the function-key views are passed over and the key follows the focus
    // chain.
    press(vkF1 + 4, modifierControl);
    EXPECT_EQ(route(), (L{"field keyboardEvent 0,0", "window keyboardEvent 0,0"}));
}

TEST_F(Routing, KeysClimbTheFocusChainAndMouseEventsGoToTheMouseFocus) {
    // The point lies inside field, which starts at 10,10, yet both views log 20,15: positions are
    // the driver's and not relative to the view.
    send(M::mouseMove, {.point = {20, 15}});
    type("a");
    EXPECT_EQ(route(), (L{"field cursorMove 20,15", "window cursorMove 20,15", "field keyboardEvent 20,15",
                          "window keyboardEvent 20,15"}));
    // dragged starts at 200,200, away from the pointer, but gets the press all the same, and
    // window does not see it. Keys still follow the keyboard focus.
    driver->setMouseFocus(dragged);
    send(M::leftButtonDown, {.point = {20, 15}});
    type("b");
    EXPECT_EQ(route(), (L{"dragged leftButtonDown 20,15", "field keyboardEvent 20,15", "window keyboardEvent 20,15"}));
    driver->setMouseFocus(nullptr);
}

// F1 asks the first that answers help: the innermost modal view, the windows holding the
// focus, the active window's last selected object, else the help contents; the function
// keys still get it.
class F1Help : public Routing {
protected:
    // Logs instead of opening help, so that reaching the contents appears in sequence with the
    // views' own entries.
    static void engine(const char*, int command, const char*, int) {
        eventLog.push_back(command == Help::helpFinder ? "Help contents" : "Help other");
    }
    static void none(const char*, const char*) {}
    static void pick() {}
    // Static, because Help is given its address and the object has to last until TearDown
    // withdraws it.
    static constexpr Help::Viewer viewer{&engine, &none, &pick};
    void SetUp() override {
        Routing::SetUp();
        Help::viewer(&viewer);
    }
    void TearDown() override {
        Help::viewer(nullptr);
        Routing::TearDown();
    }
    L pressF1() {
        press(vkF1);
        return route();
    }
};

TEST_F(F1Help, TheInnermostModalViewFirst) {
    HelpView* dialog = HelpView::make("dialog", {50, 50}, {50, 50}, driver);
    driver->addingModalView(dialog);
    takeLog();
    EXPECT_EQ(pressF1(), (L{"dialog help", "fk1 keyboardEvent 0,0", "fk2 keyboardEvent 0,0"}));
    driver->removingModalView(dialog);
}

TEST_F(F1Help, ThenTheTopWindowsThatHoldTheFocus) {
    HelpView* frame = HelpView::make("frame", {0, 0}, {300, 300}, driver);
    EventView::make("other", {0, 0}, {5, 5}, driver);
    HelpView::make("unfocused", {0, 0}, {5, 5}, driver);
    // This puts frame above window, so the focus lies within frame. The view named unfocused could
    // answer help too, but does not hold the focus and is not asked.
    window->attachTo(frame);
    EXPECT_EQ(pressF1(), (L{"frame help", "fk1 keyboardEvent 0,0", "fk2 keyboardEvent 0,0"}));
}

TEST_F(F1Help, ThenTheLastSelectedObjectThenTheContents) {
    auto* active = SelectingWindow::new_();
    active->selection = Collection::new_();
    EventView* plain = EventView::make("plain", {0, 0}, {1, 1}, nullptr);
    HelpView* selected = HelpView::make("selected", {0, 0}, {1, 1}, nullptr);
    // The order matters: selected comes last and answers help. Once it is removed, plain is the
    // last object and cannot answer, so the contents are opened.
    active->selection->add(plain)->add(selected);
    host.active = active;
    EXPECT_EQ(pressF1(), (L{"selected help", "fk1 keyboardEvent 0,0", "fk2 keyboardEvent 0,0"}));
    active->selection->remove(selected);
    EXPECT_EQ(pressF1(), (L{"Help contents", "fk1 keyboardEvent 0,0", "fk2 keyboardEvent 0,0"}));
    // The host lets go of the window before it is freed. The selection and the two views without a
    // parent are freed by hand.
    host.active = nullptr;
    active->selection->free();
    active->free();
    plain->free();
    selected->free();
}

TEST_F(F1Help, NotWhileAProgramRuns) {
    // F1 is then just a function key: neither a view's help nor the contents is opened.
    host.running = true;
    EXPECT_EQ(pressF1(), (L{"fk1 keyboardEvent 0,0", "fk2 keyboardEvent 0,0"}));
}

// Menu commands go to the active window, its detail view, its model, the main
// program, the owner, in that order.
TEST_F(LoopTest, CommandsAreRoutedAlongTheWindowChain) {
    auto* root = RouteCarrier::new_();
    auto* active = RouteCarrier::new_();
    auto* detail = RouteDetail::new_();
    auto* model = RouteModel::new_();
    auto* context = RouteContext::new_();
    active->detail = detail;
    active->model(model);
    // root answers carrierCommand as well, so the cases show who comes first: active while it
    // wants menu messages, root when it does not.
    rootCarrier = root;
    rootContext = context;
    host.active = active;
    struct Case {
        const char* selector;
        bool wants;
        Object* expected;
    };
    for (const Case& c : {Case{"carrierCommand", true, active}, Case{"detailCommand", true, detail},
                          Case{"modelCommand", true, model}, Case{"contextCommand", true, context},
                          Case{"ownerCommand", true, owner}, Case{"carrierCommand", false, root},
                          Case{"modelCommand", false, nullptr}}) {
        active->wants = c.wants;
        Object* target = nullptr;
        // When nobody answers, the error is raised before target is assigned, so target stays null
        // and the code is checked instead.
        const Raised r = raised([&] { target = driver->findCmdTargetReceiverForSelector(c.selector); });
        if (c.expected) {
            EXPECT_EQ(target, c.expected) << c.selector << " " << c.wants;
        } else {
            EXPECT_EQ(r.code, 999) << c.selector << " " << c.wants;
        }
    }
    // From the main program's window the main program is not asked again.
    active->wants = false;
    EXPECT_EQ(raised([&] { driver->findCmdTargetReceiverForSelector("contextCommand"); }).message,
              "Internal Error:  Menu item 'contextCommand' cannot be routed");
    // The host, the globals and the window's model link are cleared first, because the objects
    // they refer to are freed below.
    host.active = nullptr;
    rootCarrier = nullptr;
    rootContext = nullptr;
    active->model(nullptr);
    // The casts give the braced list a single element type, without which the range-for could not
    // deduce it.
    for (Object* o : {static_cast<Object*>(root), static_cast<Object*>(active), static_cast<Object*>(detail),
                      static_cast<Object*>(model), static_cast<Object*>(context)})
        o->free();
}

// Each event runs in its own escape frame: the loop reports, restores and goes on.
TEST_F(LoopTest, AnErrorIsReportedAndTheCursorBeforeTheEventComesBack) {
    EventView* button = EventView::make("button", {0, 0}, {50, 50}, driver);
    // The view logs the call before it raises, so the failed press is in the log too.
    button->raiseIn = "leftButtonDown";
    button->raiseCode = 700;
    // Only the address matters: it serves as a cursor that can be recognised again.
    static int arrow;
    driver->setCursor(&arrow);
    pump.steps.push_back([&] { click({5, 5}); });
    stopAfterScript();
    driver->controlStart();
    // One click queues two events. The press raises and is reported; the release is then handled
    // normally in a frame of its own.
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].substr(0, 4), "700 ");
    EXPECT_EQ(DispDriver::cursorStackDepth(), 0);
    EXPECT_EQ(driver->currentCursor(), &arrow);
    EXPECT_EQ(takeLog(), (L{"button leftButtonDown 5,5", "button leftButtonUp 5,5"}));
}

TEST_F(LoopTest, SilentEscapesInterruptsAndAbortsAreNotReported) {
    EventView* button = EventView::make("button", {10, 10}, {50, 50}, driver);
    button->raiseIn = "leftButtonUp";
    button->raiseCode = 951;
    // The typed Control+C and the signal come before the click, whose log entries show that the
    // loop survived both. The release then raises 951, which is not reported either.
    pump.steps.push_back([&] { type("\x03"); });
    pump.steps.push_back([&] { escSignalHandler(SIGINT); });
    pump.steps.push_back([&] { click({15, 15}); });
    stopAfterScript();
    driver->controlStart();
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(takeLog(), (L{"button leftButtonDown 15,15", "button leftButtonUp 15,15"}));
}

TEST_F(LoopTest, TerminationEndsTheMainLoop) {
    EventView* button = EventView::make("button", {0, 0}, {50, 50}, driver);
    button->raiseIn = "leftButtonDown";
    button->raiseCode = 982;
    pump.steps.push_back([&] { click({5, 5}); });
    EXPECT_EQ(raisedCode([&] { driver->controlStart(); }), 982);
    // The error leaves the loop at the press, so the release of the same click is still queued.
    EXPECT_EQ(pendingEventCount(), 1);
}

TEST_F(LoopTest, ServiceLoopEndsAtItsFirstError) {
    EventView* button = EventView::make("button", {0, 0}, {50, 50}, driver);
    button->raiseIn = "leftButtonDown";
    button->raiseCode = 700;
    pump.steps.push_back([&] { click({5, 5}); });
    // True means that an error ended the loop, here at the press. The second call ends through the
    // script, without an error, and returns false.
    EXPECT_TRUE(driver->serviceControlStart());
    stopAfterScript();
    EXPECT_FALSE(driver->serviceControlStart());
}

TEST_F(LoopTest, RemovingTheClientViewEndsTheLoop) {
    EventView* client = EventView::make("client", {0, 0}, {50, 50}, nullptr);
    driver->clientView(client);
    pump.steps.push_back([&] { send(M::mouseMove, {.point = {1, 1}}); });
    pump.steps.push_back([&] {
        // The removal itself ends the loop, so no stop is scripted. The move to 2,2 is queued
        // after it and reaches no view.
        client->removeFromSuperView();
        send(M::mouseMove, {.point = {2, 2}});
    });
    driver->controlStart();
    EXPECT_EQ(takeLog(), L{"client cursorMove 1,1"});
    driver->clientView(nullptr);
}

TEST_F(LoopTest, KeysThatNoViewTakesMoveThePointerOrRedisplay) {
    send(M::mouseMove, {.point = {10, 10}});
    // Each key moves one pixel from the last reported position. The moves are only logged, so that
    // stays 10,10: Left gives 9,10, and Down gives 10,11 and not 9,11.
    press(vkLeft);
    press(vkDown);
    type("\x1a");
    driver->serviceUserNoTimeCheck();
    EXPECT_EQ(takeLog(), (L{"moveCursor 9,10", "moveCursor 10,11", "display"}));
}

TEST_F(LoopTest, ServiceCallsHandleEventsAtMostOnceInATenthOfASecond) {
    EventView* button = EventView::make("button", {0, 0}, {50, 50}, driver);
    send(M::leftButtonDown, {.point = {1, 1}});
    driver->serviceUser();
    // After 0.05 seconds the second press stays queued. The further 0.051 below makes 0.101 since
    // the first call, past the tenth, and the press is handled.
    pump.now += 0.05;
    send(M::leftButtonDown, {.point = {2, 2}});
    driver->serviceUser();
    EXPECT_EQ(pendingEventCount(), 1);
    pump.now += 0.051;
    driver->serviceUser();
    EXPECT_EQ(pendingEventCount(), 0);
    EXPECT_EQ(takeLog(), (L{"button leftButtonDown 1,1", "button leftButtonDown 2,2"}));
    (void)button;
}

TEST_F(LoopTest, ServiceCallsReportErrorsAndPassFatalOnesBack) {
    EventView* button = EventView::make("button", {0, 0}, {50, 50}, driver);
    button->raiseIn = "leftButtonDown";
    for (const int code : {700, 951, 913}) {
        button->raiseCode = code;
        send(M::leftButtonDown, {.point = {1, 1}});
        // 700 is reported inside the call and nothing escapes, hence 0. 951 and 913 pass to the
        // caller unreported, which leaves one report after three rounds.
        const int escaped = raisedCode([&] { driver->serviceUserWait(); });
        EXPECT_EQ(escaped, code == 700 ? 0 : code);
    }
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].substr(0, 4), "700 ");
}

// An engine whose threads only wait sleeps in the loop for a few milliseconds: input
// that arrives meanwhile ends the sleep and is handled there; else the sleep lasts its time.
TEST_F(LoopTest, ATimedServiceWaitHandlesInputThatComesOrSleepsItsTime) {
    EventView::make("button", {0, 0}, {50, 50}, driver);
    struct Case {
        bool clicked;
        L log;
        double slept;
    } cases[] = {{true, {"button leftButtonDown 1,1"}, 0.0}, {false, {}, 0.005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        // The first dispatch, before the sleep, finds nothing.
        if (c.clicked) pump.steps = {[] {}, [&] { send(M::leftButtonDown, {.point = {1, 1}}); }};
        pump.timeouts.clear();
        // The pump's clock shows how long the wait lasted: nothing when the press arrives during
        // it, otherwise the full 0.005 seconds.
        const double before = pump.now;
        driver->serviceUserWaitFor(0.005);
        EXPECT_EQ(takeLog(), c.log);
        ASSERT_EQ(pump.timeouts.size(), 1u);
        // The pump gets its timeout in milliseconds, so 0.005 seconds becomes 5; the tolerance
        // leaves room for rounding.
        EXPECT_NEAR(pump.timeouts[0], 5, 1);
        EXPECT_NEAR(pump.now - before, c.slept, 0.0011);
        EXPECT_EQ(pendingEventCount(), 0);
    }
}

// What the program erased before sleeping (a pop-up it took down) is drawn before the
// sleep, not at the next input.
TEST_F(LoopTest, ATimedServiceWaitDrawsTheDamageFirst) {
    // No input is queued, so it is the wait itself that has to clear the damage.
    driver->recordDamagedOriginSize({10, 10}, {5, 5});
    driver->serviceUserWaitFor(0.005);
    EXPECT_EQ(driver->damageRegion()->size(), 0);
}

// While idle the owner gets onIdle: until it has nothing more to do; then the loop waits,
// here until a timer brings input.
TEST_F(LoopTest, IdleWorkRunsUntilTheOwnerIsDoneThenTheLoopSleeps) {
    // Two answers ask for more, and the third call, logged as 2, ends the idle work. The loop then
    // waits 50 milliseconds, the timer's interval, and the timer's message to the owner ends the
    // read.
    host.idleAnswers = 2;
    const std::int16_t timer = driver->setITimerMessageReceiver(50, "wake", owner);
    pump.steps.push_back([] {});
    Sensor::readEvent();
    EXPECT_EQ(takeLog(), (L{"owner onIdle 0", "owner onIdle 1", "owner onIdle 2", "owner wake"}));
    EXPECT_EQ(pump.timeouts, std::vector<int>{50});
    EXPECT_EQ(currentEvent.keyCode, keyQuit);
    // Under modal behaviour the read goes straight to waiting: the timer still reaches the owner,
    // but onIdle is not sent.
    driver->setModalBehavior();
    Sensor::readEvent();
    EXPECT_EQ(takeLog(), L{"owner wake"});
    driver->clearModalBehavior();
    driver->killTimer(timer);
}

// A real wait: the signal handler's wake-up ends it, and the poll after it raises 913.
TEST_F(LoopTest, InterruptWhileWaitingRaisesAtTheNextPoll) {
    // Takes the place of the scripted pump, whose waits do not really sleep.
    EventPump windowless;
    DispDriver::eventPump(&windowless);
    // By default SIGINT ends the process, so the handler has to be in place before the thread
    // sends it. The signal may also arrive before the wait has begun, and the outcome must be the
    // same.
    escSetSignalAction(SIGINT, 1);
    std::thread interrupter([] { kill(getpid(), SIGINT); });
    const int code = raisedCode([&] { driver->serviceUserWait(); });
    // Joined before the action is put back, so that the signal cannot be sent once the handler is
    // gone.
    interrupter.join();
    escSetSignalAction(SIGINT, 0);
    EXPECT_EQ(code, 913);
    // Raising the error uses the signal up, so a later poll does not raise it again.
    EXPECT_FALSE(escSignalPending());
}

}  // namespace
}  // namespace qel
