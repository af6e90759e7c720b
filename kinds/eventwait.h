#pragma once

// The wait the event objects share. Each kind gives one look at its hardware (its event
// test: true once the event was seen, or at once when the object does not wait, with the
// value on the output); this piece turns those looks into a wait under every engine. The
// compiled engines poll; the 3.x mode puts the thread to sleep and looks again on each
// readiness test, and once the event is seen runs what the output feeds in a subthread
// of its own, the thread that waited blocked until that has run: an EXIT, BREAK or NEXT
// inside it is answered again in the thread that waited. Each look also notices an
// interrupt, since a run without a window has no event loop that would.

#include <cstdint>
#include <functional>
#include <string>

#include "model/controlcode.h"

namespace qel {

class InterpThread;
class NPortDevice;
class QThread;
class StrArray;

// One row of a list an event object offers its view: the text shown and its value.
struct EventChoice {
    std::string text;
    int value;
};

class EventWait {
public:
    using Look = std::function<bool()>;

    // The output pin holds a 32-bit integer before the first look (999 naming the pin
    // when the object has lost it).
    static void prepareOutput(NPortDevice* object, const char* outputName);

    EventWait();
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // The 3.x mode. waits: the object waits for its event (not NO WAIT): what its output
    // feeds then runs ahead of the other threads.
    ControlCode executeWith(NPortDevice* object, InterpThread* thread, const Look& look, bool waits);
    bool isReady(NPortDevice* object, const Look& look);
    // The subthread has ended: the thread that waited runs the object again.
    static void unblock(NPortDevice* object);
    // A stop while the subthread runs ends it with EXIT.
    void abort();
    // Before a run: not waiting (a run stopped during the wait may have left it so), the
    // subthread empty and hosted by the object.
    void preRun(NPortDevice* object);
    // 2 once the event is seen, else 5 (poll again).
    static int poll(const Look& look);
    // An object stopped while waiting starts afresh.
    void stop() { waiting_ = false; }
    bool waiting() const { return waiting_; }
    QThread* subThread() const { return subThread_; }

    // The library's handlers held for a VXI run: taken before turnOn turns the interrupts
    // on (given back when that fails); given back after turnOff and endRun, a refusal
    // to turn them off reported after the run has ended.
    static void holdInterrupts(NPortDevice* object, const std::function<void()>& turnOn);
    static void releaseInterrupts(NPortDevice* object, const std::function<void()>& turnOff,
                                  const std::function<void()>& endRun);

    // The automatic title: given while the object's title is its kind's default or the
    // last one given; a title of the user's own stays.
    static void retitle(NPortDevice* object, std::string& lastGiven, const std::string& title);

    // The optional control input that gives the time-out: a real scalar whose arrival
    // sends timeoutPinPing.
    static void addTimeoutName(StrArray* names);
    // False when name is not the time-out input's.
    static bool configTimeoutInput(NPortDevice* object, const char* name, std::int16_t n);
    // The time-out input's value (999 when the object has no such input).
    static double timeoutValue(NPortDevice* object);

private:
    ControlCode postSubThread(NPortDevice* object, bool waits);

    bool waiting_ = false;
    QThread* subThread_ = nullptr;
};

}  // namespace qel
