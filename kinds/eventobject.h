#pragma once

// The frame the event objects share over Base: the wait under every engine (EventWait)
// around the kind's one look, status; and the optional Timeout control input, which the
// Interface Operations object offers too.

#include <cstdint>

#include "kinds/eventwait.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"

namespace qel {

class InterpThread;
class NPortDevice;

template <class Base>
class WithTimeoutInput : public Base {
public:
    StrArray* controlInputNames() const override {
        Owned<StrArray> names(Base::controlInputNames());
        EventWait::addTimeoutName(names.get());
        return names.release();
    }
    void configControlInputNamedAt(const char* name, std::int16_t n) override {
        if (!EventWait::configTimeoutInput(this, name, n)) Base::configControlInputNamedAt(name, n);
    }
};

template <class Base>
class EventObject : public WithTimeoutInput<Base> {
public:
    // One look: true when the event was seen or the object does not wait.
    virtual bool status() = 0;

    // Whether the object waits for its event rather than looking once.
    virtual bool waits() const = 0;

    bool isAsync() const override { return true; }
    // The 3.x mode: sleeps until the event is seen, then runs what the output feeds in
    // its subthread.
    ControlCode executeWith(InterpThread* thread) override {
        return wait_.executeWith(this, thread, [this] { return status(); }, waits());
    }
    void unblock() override { EventWait::unblock(this); }
    NPortDevice* abort() override {
        wait_.abort();
        return Base::abort();
    }
    NPortDevice* preRun() override {
        Base::preRun();
        wait_.preRun(this);
        return this;
    }
    bool waiting() const { return wait_.waiting(); }
    QThread* subThread() const { return wait_.subThread(); }
    bool isReady() override {
        return wait_.isReady(this, [this] { return status(); });
    }
    // An object stopped while waiting starts afresh.
    NPortDevice* deactivate() override {
        Base::deactivate();
        wait_.stop();
        return this;
    }
    // The compiled engines: 5 poll again, 2 once the event is seen.
    int executeAsyncStart() override { return 5; }
    int executeAsyncPoll() override {
        return EventWait::poll([this] { return status(); });
    }

private:
    EventWait wait_;
};

}  // namespace qel
