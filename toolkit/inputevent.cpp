/*
 * Turns window messages into events and queues them in a ring until takeCurrentEvent copies the
 * oldest into currentEvent. windowInputMessage stages an event: the message's case fills in kind,
 * keys and modifiers, then the latches supply position and button states, so those carry over from
 * earlier messages. Some messages change a latch or set the cursor and queue nothing. Indices and
 * latches are plain globals without locking, so posting and taking must not overlap on two
 * threads.
 */
#include "toolkit/inputevent.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "toolkit/dispdriver.h"

namespace qel {

InputLatches inputLatches;
InputEvent currentEvent;
Object* commandItem = nullptr;

namespace {

PendingEvent ring[pendingEventSlots];
int readIndex = 0;
int writeIndex = 0;

// Publishes the staged event; a full ring loses it.
void publish(DispDriver* driver, const PendingEvent& e) {
    // One slot stays empty, since equal indices mean an empty ring: it holds pendingEventSlots - 1
    // events. A lost mouse move makes no beep.
    const int next = (writeIndex + 1) % pendingEventSlots;
    if (next == readIndex) {
        if (e.kind != cursorMove && driver) driver->beep();
        return;
    }
    ring[writeIndex] = e;
    writeIndex = next;
}

std::int16_t mouseModifiers(int keyState) {
    return static_cast<std::int16_t>(((keyState & mkControl) ? modifierControl : 0) |
                                     ((keyState & mkShift) ? modifierShift : 0));
}

std::int16_t functionKeyCode(int vk) {
    switch (vk) {
    case vkPrior: return keyPageUp;
    case vkNext: return keyPageDown;
    case vkHome:
    // End travels as keyHome; keyDownMessage adds the shift modifier to it.
    case vkEnd: return keyHome;
    case vkLeft: return keyLeft;
    case vkUp: return keyUp;
    case vkRight: return keyRight;
    case vkDown: return keyDown;
    case vkInsert: return keyInsert;
    case vkDelete: return keyDelete;
    default:
        if (vk >= vkF1 && vk <= vkF12) return static_cast<std::int16_t>(keyF1 + (vk - vkF1));
        return keyNone;
    }
}

void mouse(PendingEvent& e, EventKind kind, const InputMessageArgs& a) {
    e.kind = kind;
    e.modifiers = mouseModifiers(a.keyState);
    // The position goes to the latch, not to the event; windowInputMessage copies it over at the
    // end, and later events without a position of their own reuse it.
    inputLatches.eventPosition = a.point;
}

void keyDownMessage(PendingEvent& e, const InputMessageArgs& a) {
    InputLatches& l = inputLatches;
    e.kind = keyboardEvent;
    e.modifiers = static_cast<std::int16_t>(a.modifiers);
    const bool control = a.modifiers & modifierControl;
    const int vk = a.virtualKey;
    if (vk == vkTab) {
        // Without control, a tab gets no code here; characterMessage supplies it when the text
        // arrives.
        if (control) e.keyCode = (a.modifiers & modifierShift) ? keyBackTab : keyTab;
    } else if (vk == vkShift || vk == vkControl) {
        // The first press lets views change the cursor; auto-repeats are plain keys.
        if (l.lastKeyDown != vk) {
            e.kind = cursorMove;
            l.eventPosition = l.lastMousePosition;
        }
    } else {
        e.keyCode = functionKeyCode(vk);
        if (vk == vkEnd) e.modifiers |= modifierShift;
    }
    // Holding shift gives one cursorMove and then keyboard events; another key pressed in between,
    // or a release of shift or control, makes the next press count as first again.
    l.lastKeyDown = vk;
}

void keyUpMessage(PendingEvent& e, const InputMessageArgs& a) {
    e.kind = keyboardEvent;
    e.modifiers = static_cast<std::int16_t>(a.modifiers);
    if (a.virtualKey == vkShift || a.virtualKey == vkControl) {
        e.kind = cursorMove;
        inputLatches.eventPosition = inputLatches.lastMousePosition;
        inputLatches.lastKeyDown = 0;
    }
}

void characterMessage(PendingEvent& e, const InputMessageArgs& a) {
    e.kind = keyboardEvent;
    e.modifiers = static_cast<std::int16_t>(a.modifiers);
    std::strncpy(e.text, a.text ? a.text : "", sizeof e.text - 1);
    if (std::strcmp(e.text, "\t") != 0) return;
    if (a.modifiers & modifierShift) {
        e.keyCode = keyBackTab;
        // Shift-tab goes out as a code alone, while a plain tab keeps its text beside the code.
        e.text[0] = '\0';
    } else {
        e.keyCode = keyTab;
    }
}

}  // namespace

// Adding the slot count keeps the difference positive after writing has wrapped: with 8 slots,
// read 6 and write 1 give 3.
int pendingEventCount() { return (writeIndex - readIndex + pendingEventSlots) % pendingEventSlots; }

bool takePendingEvent(PendingEvent& e) {
    if (readIndex == writeIndex) return false;
    e = ring[readIndex];
    readIndex = (readIndex + 1) % pendingEventSlots;
    return true;
}

void clearPendingEvents() { readIndex = writeIndex = 0; }

// The table is indexed by event kind, so its order must follow the EventKind values; slot 13 has
// no handler and answers nil, as a kind out of range does.
const char* eventDispatchSelector(int kind) {
    static constexpr const char* handlers[] = {
        "unknownEvent",  "leftButtonDown", "leftButtonUp",     "middleButtonDown", "middleButtonUp",
        "rightButtonDown", "rightButtonUp", "cursorMove",       "keyboardEvent",    "keyboardUp",
        "enterWindowEvent", "leaveWindowEvent", "doubleClick", nullptr, "wheelEvent",
    };
    return kind >= 0 && kind < static_cast<int>(std::size(handlers)) ? handlers[kind] : nullptr;
}

bool takeCurrentEvent() {
    PendingEvent e;
    if (!takePendingEvent(e)) return false;
    InputEvent& c = currentEvent;
    c.keyCode = e.keyCode;
    c.kind = e.kind;
    c.modifiers = e.modifiers;
    c.time = 0;
    // Needs PendingEvent's text to be at least as large as keyText; longer text is cut by the
    // terminator below.
    std::memcpy(c.keyText, e.text, sizeof c.keyText);
    c.keyText[sizeof c.keyText - 1] = '\0';
    c.keyTextLength = static_cast<std::int16_t>(std::strlen(c.keyText));
    c.leftDown = e.leftDown;
    c.middleDown = e.middleDown;
    c.rightDown = e.rightDown;
    c.position = e.position;
    commandItem = e.commandItem;
    return true;
}

void windowInputMessage(DispDriver* driver, InputMessage message, const InputMessageArgs& a) {
    InputLatches& l = inputLatches;
    PendingEvent e;
    int notches = 1;
    switch (message) {
    case InputMessage::mouseMove:
        if (!l.windowActive) {
            if (driver) driver->setCursorReally(driver->currentCursor());
            return;
        }
        l.pointerInside = true;
        mouse(e, cursorMove, a);
        l.lastMousePosition = a.point;
        break;
    case InputMessage::nonClientMouseMove:
        // Only the first move over the frame after one inside is queued, with a position outside
        // the window; lastMousePosition keeps the inner point.
        if (!l.pointerInside) return;
        l.pointerInside = false;
        mouse(e, cursorMove, a);
        l.eventPosition = {-100, -100};
        break;
    case InputMessage::leftButtonDown:
        // Cleared before the minimized test, so a press on a minimized window ends the menu state
        // as well.
        l.menuActive = false;
        if (a.minimized) return;
        mouse(e, leftButtonDown, a);
        l.left = true;
        break;
    case InputMessage::leftButtonUp:
        l.left = false;
        mouse(e, leftButtonUp, a);
        break;
    case InputMessage::leftButtonDoubleClick:
        l.left = true;
        // Only the point is passed on, so the message's own key state doesn't reach the modifiers.
        mouse(e, doubleClick, {a.point});
        break;
    case InputMessage::rightButtonDown:
    case InputMessage::rightButtonUp:
        if (a.minimized && message == InputMessage::rightButtonDown) return;
        if (l.menuActive) {
            if (driver) driver->beep();
            return;
        }
        l.right = message == InputMessage::rightButtonDown;
        mouse(e, l.right ? rightButtonDown : rightButtonUp, a);
        break;
    case InputMessage::middleButtonDown:
        l.middle = true;
        mouse(e, middleButtonDown, {a.point});
        break;
    case InputMessage::middleButtonUp:
        l.middle = false;
        e.kind = middleButtonUp;
        e.modifiers = mouseModifiers(a.keyState);
        break;
    case InputMessage::keyDown: keyDownMessage(e, a); break;
    case InputMessage::keyUp: keyUpMessage(e, a); break;
    case InputMessage::character: characterMessage(e, a); break;
    case InputMessage::closeRequest:
        e.kind = keyboardEvent;
        e.keyCode = keyQuit;
        break;
    case InputMessage::menuCommand:
        e.kind = menuCommandEvent;
        e.commandItem = a.commandItem;
        l.left = l.right = false;
        break;
    case InputMessage::wheel: {
        if (a.wheelNotches == 0) return;
        mouse(e, wheelEvent, a);
        const bool sideways = e.modifiers & modifierShift;
        const bool away = a.wheelNotches > 0;
        e.keyCode = sideways ? (away ? keyLeft : keyRight) : (away ? keyUp : keyDown);
        // Wheel -3 with shift sends three keyRight events: two from the loop below and one from
        // the last publish.
        notches = std::abs(a.wheelNotches);
        break;
    }
    }
    // Read after the switch, so a press event already shows its own button as down.
    e.position = l.eventPosition;
    e.leftDown = l.left;
    e.middleDown = l.middle;
    e.rightDown = l.right;
    // Each notch of the wheel is an event of its own: one arrow step.
    for (; notches > 1; --notches) publish(driver, e);
    publish(driver, e);
}

}  // namespace qel
