/*
 * Input passes through one slot: currentEvent holds the latest event, and eventPutBack says that
 * it has still to be taken. eventReady fills the slot and sets the flag, readEvent clears it, and
 * the button questions do both in a row. Events come from the current driver, or from the script
 * while a player exists; a recorder is handed what the driver delivered. Starting, replacing and
 * ending a script all go through closeScript.
 */
#include "toolkit/sensor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/eventpump.h"
#include "toolkit/eventscript.h"
#include "toolkit/inputevent.h"

namespace qel {

QEL_DEFINE_CLASS(Sensor, nullptr, QEL_CLASS_METHOD("readNextEvent", &Sensor::readNextEvent),
                 QEL_CLASS_METHOD("readEvent", &Sensor::readEvent),
                 QEL_CLASS_METHOD("eventReady", &Sensor::eventReady),
                 QEL_CLASS_METHOD("putEventBack", &Sensor::putEventBack), QEL_CLASS_METHOD("flush", &Sensor::flush),
                 QEL_CLASS_METHOD("anyButtonDown", &Sensor::anyButtonDown),
                 QEL_CLASS_METHOD("leftButtonDown", &Sensor::leftButtonDown),
                 QEL_CLASS_METHOD("middleButtonDown", &Sensor::middleButtonDown),
                 QEL_CLASS_METHOD("rightButtonDown", &Sensor::rightButtonDown),
                 QEL_CLASS_METHOD("anyButtonChanged", &Sensor::anyButtonChanged),
                 QEL_CLASS_METHOD("waitButton", &Sensor::waitButton),
                 QEL_CLASS_METHOD("waitNoButton", &Sensor::waitNoButton));

namespace {

bool eventPutBack = false;

// The script being recorded or played, with its descriptor.
struct ScriptFile {
    int fd = -1;
    std::unique_ptr<EventRecorder> recorder;
    std::unique_ptr<EventPlayer> player;
};
ScriptFile script;

// Assigning a fresh ScriptFile also sets fd to -1 and drops recorder and player, so a second call
// closes nothing twice.
void closeScript() {
    if (script.fd >= 0) ::close(script.fd);
    script = ScriptFile{};
}

// Reads the script; an event that is due is in currentEvent and the pointer moved to it.
EventPlayer::Result playNext() {
    const EventPlayer::Result r = script.player->read(currentEvent, DispDriver::eventSeconds());
    // Closing the script clears script.player, so the next readNextEvent turns to the driver
    // again.
    if (r == EventPlayer::ended) {
        std::fputs("playback complete\n", stderr);
        closeScript();
    } else if (r == EventPlayer::delivered) {
        currentDispDriver->moveCursor(currentEvent.position);
        currentDispDriver->flush();
    }
    return r;
}

// Lets the clock run until the next scripted event is due, serving the window system.
void waitForScript() {
    // playNext may just have ended the script, hence the test for a player; the caller then loops
    // at once and reads from the driver.
    const double due = script.player ? script.player->dueIn(DispDriver::eventSeconds()) : 0;
    if (due <= 0) return;
    // Rounding up keeps the wait from ending before the event is due: 0.0123 seconds becomes 13
    // ms. Without a pump the sleep is at most 50 ms, and the caller's loop asks again.
    if (EventPump* pump = DispDriver::eventPump())
        pump->waitAndDispatch(static_cast<int>(std::ceil(due * 1000)));
    else
        ::usleep(static_cast<useconds_t>(std::min(due, 0.05) * 1e6));
}

bool anyDown() { return currentEvent.leftDown || currentEvent.middleDown || currentEvent.rightDown; }

void setDispatchSelector() { currentEvent.dispatchSelector = eventDispatchSelector(currentEvent.kind); }

// The button questions consume at most one waiting event.
const InputEvent& readIfReady() {
    if (Sensor::eventReady()) Sensor::readEvent();
    return currentEvent;
}

}  // namespace

// False comes only from playback, when no event is due yet or the script has ended.
bool Sensor::readNextEvent() {
    if (eventPutBack) {
        eventPutBack = false;
        return true;
    }
    if (script.player) {
        if (playNext() != EventPlayer::delivered) return false;
    } else {
        currentDispDriver->readEvent();
        if (script.recorder) script.recorder->record(currentEvent, DispDriver::eventSeconds());
    }
    setDispatchSelector();
    return true;
}

void Sensor::readEvent() {
    if (!eventPutBack)
        while (!readNextEvent()) waitForScript();
    eventPutBack = false;
}

bool Sensor::eventReady() {
    if (eventPutBack) return true;
    DispDriver* d = currentDispDriver;
    d->flush();
    if (script.player) {
        // The answer is dropped, since the script alone decides what is ready.
        d->eventReady();
        eventPutBack = playNext() == EventPlayer::delivered;
    } else {
        while (!eventPutBack && d->eventReady()) eventPutBack = readNextEvent();
    }
    // playNext leaves the dispatch selector alone, so an event it delivered gets its selector
    // here.
    if (eventPutBack) setDispatchSelector();
    return eventPutBack;
}

void Sensor::putEventBack() { eventPutBack = true; }

void Sensor::flush() {
    // In playback the waiting events belong to the script, and dropping them would change what is
    // replayed.
    if (script.player) return;
    while (eventReady()) readEvent();
}

PackedPoint Sensor::origin() { return currentEvent.position; }

void Sensor::origin(PackedPoint p) {
    currentEvent.position = p;
    currentDispDriver->moveCursor(p);
}

bool Sensor::anyButtonDown() {
    readIfReady();
    return anyDown();
}

bool Sensor::leftButtonDown() { return readIfReady().leftDown; }

bool Sensor::middleButtonDown() { return readIfReady().middleDown; }

bool Sensor::rightButtonDown() { return readIfReady().rightDown; }

bool Sensor::anyButtonChanged() {
    // Copied first because readIfReady may overwrite currentEvent.
    const InputEvent before = currentEvent;
    readIfReady();
    return before.leftDown != currentEvent.leftDown || before.middleDown != currentEvent.middleDown ||
           before.rightDown != currentEvent.rightDown;
}

// Returns at once if currentEvent already shows a button down; otherwise the press stays in
// currentEvent for the caller.
void Sensor::waitButton() {
    while (!anyDown()) readEvent();
}

void Sensor::waitNoButton() {
    while (anyDown()) readEvent();
}

bool Sensor::startRecording(const char* path) {
    const int fd = path ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
    if (fd < 0) {
        std::fprintf(stderr, "Can't open record file %s\n", path ? path : "");
        // A failed open also ends the script that was running before.
        stopRecordingAndPlayback();
        return false;
    }
    std::fprintf(stderr, "recording events in %s\n", path);
    recordTo(fd);
    return true;
}

bool Sensor::startPlayback(const char* path) {
    const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        std::fprintf(stderr, "Can't open playback file %s\n", path ? path : "");
        stopRecordingAndPlayback();
        return false;
    }
    std::fprintf(stderr, "playing back events from %s\n", path);
    playBackFrom(fd);
    return true;
}

void Sensor::recordTo(int descriptor) {
    // The old script has to close before fd is overwritten, or its descriptor would be lost; this
    // also keeps recorder and player from existing together.
    closeScript();
    script.fd = descriptor;
    script.recorder = std::make_unique<EventRecorder>(descriptor);
}

void Sensor::playBackFrom(int descriptor) {
    closeScript();
    script.fd = descriptor;
    script.player = std::make_unique<EventPlayer>(descriptor);
}

void Sensor::stopRecordingAndPlayback() { closeScript(); }

bool Sensor::isRecording() { return script.recorder != nullptr; }

bool Sensor::isPlayingBack() { return script.player != nullptr; }

}  // namespace qel
