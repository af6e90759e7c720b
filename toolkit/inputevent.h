#pragma once

// Input events as the main window's procedure queues them: the kinds, key codes and
// modifier bits, the ring of pending events, and the mapping of the window system's
// input messages to events. The ring has 40 slots and holds at most 39 events; an
// event that finds it full is lost, with a beep unless it is a pointer move.

#include <cstdint>

#include "toolkit/packedpoint.h"

namespace qel {

class DispDriver;
class Object;

enum EventKind : std::int32_t {
    unknownEvent = 0,
    leftButtonDown = 1,
    leftButtonUp = 2,
    middleButtonDown = 3,
    middleButtonUp = 4,
    rightButtonDown = 5,
    rightButtonUp = 6,
    cursorMove = 7,
    keyboardEvent = 8,
    keyboardUp = 9,
    enterWindowEvent = 10,
    leaveWindowEvent = 11,
    doubleClick = 12,
    menuCommandEvent = 13,
    // One notch of the wheel: keyCode is the arrow it stands for (keyUp away from the
    // user, keyDown toward; with Shift keyLeft and keyRight).
    wheelEvent = 14,
};

enum KeyCode : std::int16_t {
    keyNone = 0,
    keyLeft = 5,
    keyRight = 6,
    keyUp = 7,
    keyDown = 8,
    keyHome = 9,  // End is Home with the Shift bit
    keyTab = 10,
    keyBackTab = 11,
    keyPageUp = 12,
    keyPageDown = 13,
    keyInsert = 17,
    keyDelete = 18,
    keyF1 = 21,
    keyF6 = 26,
    keyF12 = 32,
    keyQuit = 35,  // the user closed the main window
};

enum ModifierBits : std::int16_t {
    modifierShift = 1,
    modifierControl = 4,
};

// One slot of the ring. text holds the typed character as a whole UTF-8 sequence.
struct PendingEvent {
    std::int16_t kind = 0;
    std::int16_t keyCode = 0;
    std::int16_t modifiers = 0;
    char text[5] = {};
    std::uint8_t leftDown = 0;
    std::uint8_t middleDown = 0;
    std::uint8_t rightDown = 0;
    PackedPoint position;
    Object* commandItem = nullptr;
};

inline constexpr int pendingEventSlots = 40;

int pendingEventCount();
// Takes the oldest pending event; false when none waits.
bool takePendingEvent(PendingEvent& e);
// Empties the ring (a pop-up menu discards what was queued before it).
void clearPendingEvents();

// The one event every handler reads; views never receive an event as an argument.
struct InputEvent {
    PackedPoint position;  // client coordinates; for keys, where the last mouse event was
    PackedPoint extent;
    std::int32_t kind = 0;
    std::int32_t time = 0;  // milliseconds; 0 from the window system
    std::uint8_t leftDown = 0;
    std::uint8_t middleDown = 0;
    std::uint8_t rightDown = 0;
    char keyText[5] = {};
    std::int16_t keyTextLength = 0;
    std::int16_t keyCode = 0;
    std::int16_t modifiers = 0;
    const char* dispatchSelector = nullptr;  // the handler of kind; none for menu commands
};
extern InputEvent currentEvent;
// The menu item of the current menu-command event.
extern Object* commandItem;

// The handler selector of an event kind; nullptr for menu commands and unknown kinds.
const char* eventDispatchSelector(int kind);
// Moves the oldest pending event into currentEvent and commandItem; false when none
// waits. The dispatch selector is left to the reader.
bool takeCurrentEvent();

// Input messages of the main window, with the window system's virtual keys.
enum class InputMessage {
    mouseMove,
    nonClientMouseMove,  // the pointer is over the frame, outside the client area
    leftButtonDown,
    leftButtonUp,
    leftButtonDoubleClick,
    rightButtonDown,
    rightButtonUp,
    middleButtonDown,
    middleButtonUp,
    keyDown,
    keyUp,
    character,
    closeRequest,
    menuCommand,
    wheel,
};

enum VirtualKey : int {
    vkOther = 0,
    vkTab = 0x09,
    vkShift = 0x10,
    vkControl = 0x11,
    vkPrior = 0x21,
    vkNext = 0x22,
    vkEnd = 0x23,
    vkHome = 0x24,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkInsert = 0x2D,
    vkDelete = 0x2E,
    vkF1 = 0x70,
    vkF12 = 0x7B,
};

// Key-state bits of mouse messages.
inline constexpr int mkShift = 0x04;
inline constexpr int mkControl = 0x08;

struct InputMessageArgs {
    PackedPoint point{};         // client coordinates of mouse messages
    int keyState = 0;            // mkShift, mkControl of mouse messages
    int modifiers = 0;           // ModifierBits held at the moment, for key messages
    int virtualKey = vkOther;    // keyDown, keyUp
    const char* text = nullptr;  // character: one UTF-8 sequence
    bool minimized = false;      // the main window is minimised
    Object* commandItem = nullptr;  // menuCommand: the chosen menu item
    int wheelNotches = 0;        // wheel: notches turned away from the user (negative: toward)
};

// State that the window procedure keeps between messages.
struct InputLatches {
    bool left = false, middle = false, right = false;
    PackedPoint eventPosition;
    PackedPoint lastMousePosition;
    bool pointerInside = true;
    bool windowActive = false;
    bool menuActive = false;
    int lastKeyDown = 0;
};
extern InputLatches inputLatches;

// Turns one input message into a queued event, or none; the driver beeps and re-applies
// its cursor where the message asks for it.
void windowInputMessage(DispDriver* driver, InputMessage message, const InputMessageArgs& args);

}  // namespace qel
