/*
 * Sends window messages through windowInputMessage and checks the events this leaves in the
 * pending-event ring, along with the beeps and cursor re-applications the driver gets. A test
 * sends its messages, drains the ring with taken() and compares kinds, positions, key codes and
 * modifiers in order of arrival. The ring and inputLatches are globals that carry state from one
 * message to the next, so the order of the sends is part of each case. The fixture therefore
 * resets both before and after a test, and marks the window active, since an inactive one queues
 * no mouse moves.
 */
#include "toolkit/inputevent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "toolkit/tests/recordingdriver.h"

namespace qel {

// Counts beeps and cursor re-applications.
class BeepingDriver : public RecordingDriver {
    QEL_CLASS(BeepingDriver, RecordingDriver)
public:
    void beepFrequencyDuration(int, int, int) override { ++beeps; }
    void setCursorReally(CursorHandle) override { ++cursorsApplied; }
    int beeps = 0;
    int cursorsApplied = 0;
};

QEL_DEFINE_CLASS(BeepingDriver, nullptr);

namespace {

using M = InputMessage;

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        driver = BeepingDriver::new_();
        clearPendingEvents();
        // Latches outlast a test: a button left down or a menu left active would change the events
        // of the next one.
        inputLatches = InputLatches{};
        inputLatches.windowActive = true;
    }
    void TearDown() override {
        clearPendingEvents();
        inputLatches = InputLatches{};
        driver->free();
    }
    void send(M m, InputMessageArgs a = {}) { windowInputMessage(driver, m, a); }
    // Drains the ring, oldest event first, so a later call returns just what was sent since this
    // one.
    std::vector<PendingEvent> taken() {
        std::vector<PendingEvent> events;
        for (PendingEvent e; takePendingEvent(e);) events.push_back(e);
        return events;
    }
    BeepingDriver* driver;
};

// The ring is full with one slot still unused: 40 slots hold 39 events. What finds no room is
// dropped, a move in silence and a key press with a beep.
TEST_F(WindowInput, FullRingLosesKeysWithABeepAndMovesSilently) {
    for (int i = 0; i < pendingEventSlots - 1; ++i) send(M::character, {.text = "a"});
    EXPECT_EQ(pendingEventCount(), 39);
    send(M::mouseMove, {.point = {5, 5}});
    EXPECT_EQ(driver->beeps, 0);
    send(M::keyDown, {.virtualKey = vkF1});
    EXPECT_EQ(driver->beeps, 1);
    EXPECT_EQ(pendingEventCount(), 39);
    PendingEvent e;
    ASSERT_TRUE(takePendingEvent(e));
    // Taking one event made room for this one, so the count is 39 again (39 - 1 + 1). A close
    // request is queued as a keyboard event with the quit code.
    send(M::closeRequest);
    const auto events = taken();
    ASSERT_EQ(events.size(), 39u);
    EXPECT_EQ(events.back().kind, keyboardEvent);
    EXPECT_EQ(events.back().keyCode, keyQuit);
}

// An event is a snapshot of the latches at the time of its message. The character is sent with
// neither point nor button, yet reports the left button down because the press before it was
// latched.
TEST_F(WindowInput, ButtonsAndPositionAreLatchedIntoEveryEvent) {
    send(M::mouseMove, {.point = {10, 20}, .keyState = mkShift});
    send(M::leftButtonDown, {.point = {11, 21}, .keyState = mkControl});
    send(M::character, {.text = "x"});
    send(M::middleButtonDown, {.point = {12, 22}, .keyState = mkControl});
    // The release names (40, 40), but its event keeps (12, 22) from the middle press: a middle
    // release does not update the latched position.
    send(M::middleButtonUp, {.point = {40, 40}});
    send(M::leftButtonUp, {.point = {13, 23}});
    const auto e = taken();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].kind, cursorMove);
    EXPECT_EQ(e[0].modifiers, modifierShift);
    EXPECT_EQ(e[1].kind, leftButtonDown);
    EXPECT_EQ(e[1].modifiers, modifierControl);
    EXPECT_TRUE(e[1].leftDown);
    EXPECT_EQ(e[2].position, PackedPoint(11, 21));  // keys carry the last mouse position
    EXPECT_EQ(std::string(e[2].text), "x");
    EXPECT_TRUE(e[2].leftDown);
    EXPECT_EQ(e[3].modifiers, 0);  // middle presses carry no modifiers
    EXPECT_TRUE(e[3].middleDown);
    EXPECT_EQ(e[4].kind, middleButtonUp);
    EXPECT_EQ(e[4].position, PackedPoint(12, 22));  // left where it was
    EXPECT_FALSE(e[4].middleDown);
    EXPECT_EQ(e[5].kind, leftButtonUp);
    EXPECT_FALSE(e[5].leftDown);
}

// A change of Shift is queued as a cursor move at the latched position, while the auto-repeat of a
// held Shift is a keyboard event without a code. Here e[0] is the real move, e[1] the press, e[2]
// the repeat, e[3] the release and e[4] the next press, which counts as a change again because of
// the release.
TEST_F(WindowInput, HeldShiftMovesOnceThenRepeatsAsKeys) {
    send(M::mouseMove, {.point = {3, 4}});
    send(M::keyDown, {.modifiers = modifierShift, .virtualKey = vkShift});
    send(M::keyDown, {.modifiers = modifierShift, .virtualKey = vkShift});
    send(M::keyUp, {.virtualKey = vkShift});
    send(M::keyDown, {.modifiers = modifierShift, .virtualKey = vkShift});
    const auto e = taken();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[1].kind, cursorMove);
    EXPECT_EQ(e[1].position, PackedPoint(3, 4));
    EXPECT_EQ(e[2].kind, keyboardEvent);
    EXPECT_EQ(e[2].keyCode, keyNone);
    EXPECT_EQ(e[3].kind, cursorMove);
    EXPECT_EQ(e[4].kind, cursorMove);
}

TEST_F(WindowInput, KeysMapToTheirCodes) {
    struct Case {
        int vk, modifiers;
        std::int16_t keyCode, eventModifiers;
    };
    // End shares the code of Home and is told apart by the added Shift modifier. A plain Tab press
    // has no code, since its code comes with the character message; with Control held, the key
    // press itself carries it.
    for (const Case& c : {Case{vkEnd, 0, keyHome, modifierShift}, Case{vkHome, 0, keyHome, 0},
                          Case{vkF1 + 5, 0, keyF6, 0}, Case{vkF12, 0, keyF12, 0}, Case{vkPrior, 0, keyPageUp, 0},
                          Case{vkDelete, 0, keyDelete, 0}, Case{vkTab, 0, keyNone, 0},
                          Case{vkTab, modifierControl, keyTab, modifierControl},
                          Case{vkTab, modifierControl | modifierShift, keyBackTab, modifierControl | modifierShift},
                          Case{vkOther, 0, keyNone, 0}}) {
        send(M::keyDown, {.modifiers = c.modifiers, .virtualKey = c.vk});
        // Draining in each round keeps the cases apart. A key without a code still queues its one
        // event.
        const auto e = taken();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].kind, keyboardEvent);
        EXPECT_EQ(e[0].keyCode, c.keyCode) << c.vk;
        EXPECT_EQ(e[0].modifiers, c.eventModifiers) << c.vk;
    }
}

// The sign of the notches gives the direction, up for positive, and Shift turns up and down into
// left and right. Two notches make two events and zero makes none, so with the opening move the
// ring holds 1 + 2 + 1 + 1 + 1 + 0 = 6.
TEST_F(WindowInput, EachNotchOfTheWheelIsAnArrowStep) {
    send(M::mouseMove, {.point = {10, 20}});
    send(M::wheel, {.point = {30, 40}, .wheelNotches = 2});
    send(M::wheel, {.point = {30, 40}, .wheelNotches = -1});
    send(M::wheel, {.point = {30, 40}, .keyState = mkShift, .wheelNotches = 1});
    send(M::wheel, {.point = {30, 40}, .keyState = mkShift, .wheelNotches = -1});
    send(M::wheel, {.point = {30, 40}, .wheelNotches = 0});
    const auto e = taken();
    ASSERT_EQ(e.size(), 6u);
    std::vector<int> codes;
    // Starts at 1 because e[0] is the mouse move. The wheel events carry their own point (30, 40),
    // not the (10, 20) latched by that move.
    for (std::size_t i = 1; i < e.size(); ++i) {
        EXPECT_EQ(e[i].kind, wheelEvent);
        EXPECT_EQ(e[i].position, PackedPoint(30, 40));
        codes.push_back(e[i].keyCode);
    }
    EXPECT_EQ(codes, (std::vector<int>{keyUp, keyUp, keyDown, keyLeft, keyRight}));
    EXPECT_EQ(std::string(eventDispatchSelector(wheelEvent)), "wheelEvent");
    // A kind without a selector answers null, so the pointer itself is compared; making a
    // std::string of it would be undefined.
    EXPECT_EQ(eventDispatchSelector(menuCommandEvent), nullptr);
}

// Shift turns a typed tab into a back tab and drops its text, while a plain tab keeps both code
// and text. The two bytes of the last character stay together in one event.
TEST_F(WindowInput, TypedTabsCarryTabCodes) {
    send(M::character, {.text = "\t"});
    send(M::character, {.modifiers = modifierShift, .text = "\t"});
    send(M::character, {.text = "\xC3\xA9"});
    const auto e = taken();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].keyCode, keyTab);
    EXPECT_EQ(std::string(e[0].text), "\t");
    EXPECT_EQ(e[1].keyCode, keyBackTab);
    EXPECT_EQ(std::string(e[1].text), "");
    EXPECT_EQ(std::string(e[2].text), "\xC3\xA9");
}

// Outside the client area the position is replaced by (-100, -100), whatever the message says. The
// second outside move adds nothing; the move to (9, 9) makes the next departure count again, so
// four messages give three events.
TEST_F(WindowInput, LeavingTheClientAreaIsReportedOnce) {
    send(M::nonClientMouseMove, {.point = {700, 5}});
    send(M::nonClientMouseMove, {.point = {701, 5}});
    send(M::mouseMove, {.point = {9, 9}});
    send(M::nonClientMouseMove, {.point = {702, 5}});
    const auto e = taken();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].position, PackedPoint(-100, -100));
    EXPECT_EQ(e[1].position, PackedPoint(9, 9));
    EXPECT_EQ(e[2].position, PackedPoint(-100, -100));
}

TEST_F(WindowInput, InactiveWindowOnlyReappliesTheCursor) {
    inputLatches.windowActive = false;
    send(M::mouseMove, {.point = {1, 1}});
    EXPECT_EQ(pendingEventCount(), 0);
    EXPECT_EQ(driver->cursorsApplied, 1);
}

TEST_F(WindowInput, RightClickDuringAMenuOnlyBeeps) {
    inputLatches.menuActive = true;
    send(M::rightButtonDown, {.point = {1, 1}});
    send(M::rightButtonUp, {.point = {1, 1}});
    EXPECT_EQ(pendingEventCount(), 0);
    // One beep for the press and one for the release.
    EXPECT_EQ(driver->beeps, 2);
    // A left press ends menu tracking.
    send(M::leftButtonDown, {.point = {1, 1}});
    send(M::rightButtonDown, {.point = {1, 1}});
    // Both presses are queued: the left one that ended the tracking and the right one after it,
    // which is no longer refused.
    EXPECT_EQ(pendingEventCount(), 2);
}

TEST_F(WindowInput, MinimisedWindowIgnoresPresses) {
    send(M::leftButtonDown, {.point = {1, 1}, .minimized = true});
    send(M::rightButtonDown, {.point = {1, 1}, .minimized = true});
    EXPECT_EQ(pendingEventCount(), 0);
    // The latch must stay clear too, or later events would report a left button that is held down.
    EXPECT_FALSE(inputLatches.left);
}

}  // namespace
}  // namespace qel
