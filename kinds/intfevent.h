#pragma once

// Interface Event: holds the flow until an event happens on one interface (not one
// instrument), then puts the event's value on its "event" output. On a serial port the
// event is DAV: bytes waiting to be read (the value is their number); on a GPIB bus a
// service request (SRQ) or the interface being active controller (the value is 1); on a
// VXI interface one of its interrupts, turned on for the run (the value is 1, or the
// trigger lines that fired, or the interrupt's value). With the sense NO WAIT the object looks once and goes on. Each
// look takes the interface with the object's time-out; the wait itself has no limit and
// ends with the run.

#include <string>
#include <vector>

#include "kinds/eventobject.h"
#include "model/nportdev.h"

namespace qel {

class Enum;
class IODriver;

class IntfEvent : public EventObject<NPortDevice> {
    QEL_CLASS(IntfEvent, NPortDevice)
public:
    // The events by their saved keywords; a value is an event code.
    enum Event : int { Srq = 1, SysReset, TtlTrig, EclTrig, ExtTrig, IntfActive, IntfDeactive, UnknownInterrupt,
                       UnknownSignal, Dav, ActiveCtlr };
    enum Sense : int { NoWait = 0, Wait = 1 };

    Object* initialize() override;
    Object* free() override;

    // The chosen event's code; before an interface is chosen the file's (0 for none).
    int event() const;
    // Chooses the event when the interface offers it.
    IntfEvent* event(int code);
    int sense() const;
    IntfEvent* sense(int s);
    // The events the chosen interface offers, in list order ("events"), and the actions
    // ("senses"): the lists the view's fields show and edit.
    Enum* events() const { return events_; }
    Enum* senses() const { return senses_; }
    // The view chose another event in the list: the title follows.
    IntfEvent* eventChanged();
    double timeout() const { return timeout_; }
    // 0 or less is stored as 0.
    IntfEvent* timeout(double seconds);
    int channel() const { return channel_; }
    IntfEvent* channel(int selectCode);
    // An interface has been chosen at least once.
    bool configured() const { return configured_; }
    // Makes driver the chosen interface; nil: the one of the select code and gateway, and
    // when that is missing the user's choice (choose) or a new instrument's interface. The
    // event becomes the one read from the file when the interface's kind offers it, else
    // that kind's first. 405 for an interface that offers no event (GPIO).
    IntfEvent* interfaceChangedChoose(IODriver* driver, bool choose);

    // The interfaces an Interface Event waits on (GPIB, serial, VXI), by name, each valued
    // by its place in the driver list.
    static std::vector<EventChoice> interfaceChoices();
    // Those interfaces as the view's list shows them ("interfaces"), the chosen one
    // selected; rebuilt when the I/O configuration changes.
    Enum* interfaces() const { return interfaces_; }
    IntfEvent* buildListOfInterfaces();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // The chosen interface's name; empty when none is configured.
    std::string interfaceName() const;

    // One look at the interface: true when the event was seen (its value is on the
    // output) or when the object does not wait (the output holds what was seen, 0 for
    // nothing).
    bool status() override;
    bool waits() const override { return sense() == Wait; }

    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;

    IntfEvent* timeoutPinPing();

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* key, Stream* reader) override;

private:
    // "DAV: COM1": the event and the interface.
    void reNameDevice();

    IODriver* driver_ = nullptr;
    Enum* interfaces_ = nullptr;
    std::string gateway_;
    int channel_ = -1;
    int busType_ = -1;
    Enum* events_ = nullptr;
    // The event the file names; -1 when it named none.
    int loadedEvent_ = -1;
    bool configured_ = false;
    // The library's handlers are held for the run (a VXI interface's).
    bool heldInterrupts_ = false;
    Enum* senses_ = nullptr;
    double timeout_ = 5.0;
    std::string lastDefaultName_;
};

}  // namespace qel
