#include "toolkit/sensor.h"

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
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

bool anyDown() { return currentEvent.leftDown || currentEvent.middleDown || currentEvent.rightDown; }

void setDispatchSelector() { currentEvent.dispatchSelector = eventDispatchSelector(currentEvent.kind); }

// The button questions consume at most one waiting event.
const InputEvent& readIfReady() {
    if (Sensor::eventReady()) Sensor::readEvent();
    return currentEvent;
}

}  // namespace

bool Sensor::readNextEvent() {
    if (eventPutBack) {
        eventPutBack = false;
        return true;
    }
    currentDispDriver->readEvent();
    setDispatchSelector();
    return true;
}

void Sensor::readEvent() {
    if (!eventPutBack)
        while (!readNextEvent()) {
        }
    eventPutBack = false;
}

bool Sensor::eventReady() {
    if (eventPutBack) return true;
    DispDriver* d = currentDispDriver;
    d->flush();
    while (!eventPutBack && d->eventReady()) eventPutBack = readNextEvent();
    if (eventPutBack) setDispatchSelector();
    return eventPutBack;
}

void Sensor::putEventBack() { eventPutBack = true; }

void Sensor::flush() {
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
    const InputEvent before = currentEvent;
    readIfReady();
    return before.leftDown != currentEvent.leftDown || before.middleDown != currentEvent.middleDown ||
           before.rightDown != currentEvent.rightDown;
}

void Sensor::waitButton() {
    while (!anyDown()) readEvent();
}

void Sensor::waitNoButton() {
    while (anyDown()) readEvent();
}

}  // namespace qel
