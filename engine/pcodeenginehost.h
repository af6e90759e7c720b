#pragma once

// What the p-code engine needs from the layers around it: the display driver's
// heartbeat and event servicing, the profiler, the views' data-flow animation and the
// contexts that code calls. The default answers use the event service the toolkit
// installs (runtime/eventservice.h), the model's contexts and its profiler switch, and do
// nothing else; the layers that own the rest fill them in, and tests fake them.

#include <atomic>
#include <cstdint>

struct QDC;

namespace qel {

class CompiledExecution;
class NPortDevice;
class PCode;

// How long an engine whose threads only wait sleeps before they look again: long enough
// that a wait costs the machine next to nothing, short beside a Stop's 100 ms.
inline constexpr double idleWaitSeconds = 0.005;

class PCodeEngineHost {
public:
    virtual ~PCodeEngineHost() = default;

    // A counter the display driver's timer advances every 100 ms; read, never waited on.
    virtual const std::atomic<std::uint32_t>* heartBeatCounter();
    virtual void serviceUserNoTimeCheck();
    // Sleeps in the event loop until an event is handled. Without a display driver no
    // event can wake a blocked thread, so it raises instead of spinning.
    virtual void serviceUserWait();
    // Every thread only waits for time or hardware that it looks at: sleeps until an event
    // is handled, a signal is noted (its error raised) or the seconds have passed.
    virtual void serviceUserWaitFor(double seconds);

    // Standard: the model's profiler switch; times and counts go to the contexts (a
    // frame without an owner charges nobody).
    virtual bool profilerEnabled();
    virtual void addTimeToTotal(NPortDevice* owner, double microseconds);
    virtual void incrementExecutionCounter(NPortDevice* context);

    // The call of a user function or user object: the callee context, or nil when the
    // object did the work itself. Standard: a context is its own callee, and one that
    // shows its panel while it runs pops it up; another object enters the function it
    // calls.
    virtual NPortDevice* executeCallStart(NPortDevice* caller, QDC**);
    // A called context's code returned. Standard: the panel shown for the call goes.
    virtual void callReturned(NPortDevice* callee);
    // A context's compiled code (for another object, its called function's); nil when
    // it has none.
    virtual PCode* pCodeOf(NPortDevice* context);
    virtual void callingDevice(NPortDevice*, NPortDevice*) {}
    virtual bool warpedCarrier(NPortDevice*) { return false; }
    virtual void warpClose(NPortDevice*) {}
    // 0 when done; else the offset of the code to run before asking again. Standard:
    // the object's own answer.
    virtual std::int32_t executeAsyncPcode(CompiledExecution* device, QDC** registers);

    // Standard: the editor's data-flow display, when there is an editor.
    virtual void fireAllTorpedoes(NPortDevice* device);
    virtual void fireSomeTorpedoes(NPortDevice* device, const std::uint8_t* flags, std::int32_t count);
    virtual void fireErrorTorpedoes(NPortDevice* device);

    // Each time the engine takes up a thread to run it.
    virtual void threadSwitched(std::int32_t, std::int32_t) {}

    // The host every engine uses until it is given another; lives for the process.
    static PCodeEngineHost* standard();
};

}  // namespace qel
