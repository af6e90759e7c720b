#pragma once

// A VXI interface (a mainframe's select code) reached through the instrument I/O library,
// on this machine or on a remote gateway, shared by the VXI devices on it. It owns the
// interface session, fires the trigger lines, records the interface's interrupts (system
// reset, interface active and deactive, VME, unknown signal writes, TTL, ECL and external
// triggers) for the Interface Event to test, and writes the VXI forms of the bus log lines
// (the logical address on each). The interrupt handler runs on the library's thread and
// only records and logs.

#include <cstdint>
#include <functional>
#include <string>

#include "instio/iodriver.h"

namespace qel {

class Container;
class VxiRegisterEntry;

class VXIDriver : public IODriver {
    QEL_CLASS(VXIDriver, IODriver)
public:
    // The interface's events, each one slot: a second before the test overwrites the first.
    enum Event { SysReset, Active, Deactive, Vme, UnknownSignal, TtlTrigger, EclTrigger, ExtTrigger, EventCount };
    // Line kinds and modes of the trigger operation.
    enum TriggerKind { Ttl = 60, Ecl = 61, Ext = 62, All = 63 };
    enum TriggerMode { Pulse = 2, On = 3, Off = 4 };

    Object* initialize() override;
    int busType() const override { return 4; }
    const char* typeStr() const override { return "VXI"; }
    const char* defaultName() const override;
    using IODriver::channel;
    IODriver* channel(int code) override;
    int eid() override;
    IODriver* closeSession() override;
    bool compareDrivers(std::int32_t id) const { return id == session_; }

    using IODriver::timeout;
    VXIDriver* timeout(double seconds);
    IODriver* capture(double seconds) override;
    IODriver* surrender() override;
    IODriver* reset() override;
    VXIDriver* clear() { return static_cast<VXIDriver*>(reset()); }
    VXIDriver* abort();
    IODriver* lockInterface() override;
    IODriver* unlockInterface() override;
    IODriver* cleanupLocks() override;
    VXIDriver* globalEnable();
    VXIDriver* globalDisable();

    // Interrupts of a kind of the library (1 active, 2 deactive, 3 triggers, 17 reset,
    // 18 VME, 20 unknown signal) on or off; enabling TTL triggers clears their latches first.
    VXIDriver* setInterrupt(int kind, int value);
    VXIDriver* enableTTLInterrupts();
    // The interrupts of one event on (its lines or 1) or off; the three trigger kinds are
    // turned off together.
    VXIDriver* enableInterruptOf(Event event);
    VXIDriver* disableInterruptOf(Event event);
    // The handler's side: records the event (lines or value) and logs it.
    void recordEvent(Event event, std::int32_t value);
    // The Interface Event's side: whether the event came, its value into out (may be nil);
    // the event is cleared.
    bool takeEvent(Event event, std::int32_t* out);
    // lines: 0 does nothing; out of range raises 401.
    VXIDriver* triggerWhichWithMode(int kind, Container* lines, int mode);

    // Bus log lines with the logical address.
    VXIDriver* logBytesCountModeFromDevice(const void* bytes, int n, int mode, int la);
    VXIDriver* logWSCommandBytes(int la, int command);
    VXIDriver* logMemAccess(const VxiRegisterEntry& entry, int la, Container* value, int mode, int space, bool increment);
    VXIDriver* logSRQ(int la);
    VXIDriver* logInterrupt(int la, std::int32_t value, int type);
    VXIDriver* logSysReset();
    VXIDriver* logTrigger(int kind, std::int32_t mask, int mode);

    // The library's last error as the user's error; sessions dropped first where lost.
    [[noreturn]] void tarqError(const char* info = nullptr);
    // The interface handler the library calls.
    static std::int32_t interruptHandler(std::int32_t id, std::int32_t kind, std::int32_t value);

private:
    void check(int status, const char* info = nullptr);
    // One log line made from the counter, which rises before (or after) it is made.
    void logLine(bool countFirst, const std::function<std::string(long)>& make);

    mutable std::string defaultName_;
    bool events_[EventCount] = {};
    std::int32_t values_[EventCount] = {};
};

// The library's private trigger-latch commands; each answers its status.
int vxiTrigLatchClear(std::int32_t id, std::int32_t mask, std::int32_t milliseconds);
int vxiTrigLatchCmd4(std::int32_t id, std::int32_t mask);

}  // namespace qel
