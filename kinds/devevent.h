#pragma once

// Device Event: holds the flow until one configured instrument (GPIB or VXI, not an
// interface) shows an event, then puts the event's value on its "status" output. A GPIB
// instrument offers only Spoll: each look serially polls it and tests the status byte
// against the mask (ALL CLEAR: no masked bit set; ANY SET: one is; NO WAIT: look once).
// Every polled byte reaches the output, also one that does not end the wait. A VXI
// instrument offers its service request too (its status byte, the request bit set) and
// its signal interrupt (the interrupt's value, tested against the whole mask), each
// turned on for the run.
//
// The object keeps only the instrument's name and looks it up on each use, so an
// instrument edited in the configuration is used at once. A file naming an instrument
// the configuration lacks has the user configure it; with nobody to ask it still loads
// with its settings, and the run then refuses with 801.

#include <cstdint>
#include <string>
#include <vector>

#include "kinds/componentset.h"
#include "kinds/eventobject.h"

namespace qel {

class Enum;
class IODevice;
class LongInt;
class VXIDevice;

class DevEvent : public EventObject<WithComponents<NPortDevice>> {
    QEL_CLASS(DevEvent, NPortDevice)
public:
    enum Event : std::int32_t { Spoll = 1, Srq = 2, SignalInterrupt = 3 };
    enum Sense : std::int32_t { AllClear = 0, AnySet = 1, NoWait = 2 };

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    // Nil when no instrument of the name is configured.
    IODevice* ioDevice() const;
    // Makes device the chosen instrument; nil: the one of the saved name, and when that
    // is missing the one the user configures for it (with nobody to ask, none). 405
    // when it is neither a GPIB nor a VXI instrument.
    DevEvent* deviceChanged(IODevice* device);
    // The configured instruments a Device Event waits on (GPIB, VXI), by full name, each
    // valued by its place in the configuration.
    static std::vector<EventChoice> deviceChoices();
    // Those instruments as the view's list shows them: "devices" by full name and
    // "devicesNames" by name, both sorted, each valued by its place, the same one chosen
    // in both; rebuilt whenever the instrument is chosen or the configuration changes.
    Enum* devices() const { return devices_; }
    Enum* devicesNames() const { return devicesNames_; }
    DevEvent* rebuildListOfDevices();
    // The first configured instrument of the full name (any case), nil for none.
    static IODevice* deviceOfFullName(const std::string& fullName);
    // The events the chosen instrument offers, in list order ("events"), and the actions
    // ("senses"): the lists the view's fields show and edit.
    Enum* events() const { return events_; }
    Enum* senses() const { return senses_; }
    // The view chose another event in the list: the title follows.
    DevEvent* eventChanged();
    // The mask as the value its field edits.
    LongInt* maskObject() const { return mask_; }
    // An instrument has been chosen at least once.
    bool configured() const { return configured_; }

    // Properties, as the file keeps them.
    const char* iopathStr() const { return iopath_.c_str(); }
    DevEvent* iopathStr(const char* name);
    std::int32_t busTypeValue() const { return busType_; }
    DevEvent* busTypeValue(std::int32_t type);
    // The chosen event; before an instrument is chosen the file's (Spoll when none).
    std::int32_t eventType() const;
    // Kept for a VXI instrument; a GPIB one offers only Spoll.
    DevEvent* eventType(std::int32_t code);
    std::int32_t senseType() const;
    DevEvent* senseType(std::int32_t sense);
    // "0x40"; 0 as "0".
    const char* maskValue() const;
    DevEvent* maskValue(const char* text);
    std::int64_t mask() const;

    // The status byte (or interrupt value) v against the mask under the sense. A status
    // byte is tested on its low 8 bits against the mask's remainder by 256 (so -1 means
    // every bit); an interrupt value against the whole mask.
    static bool maskTest(int sense, std::int64_t mask, std::int64_t value, bool statusByte);
    // One look at the instrument: true when the event was seen or the object does not
    // wait; the polled value is on the output either way.
    bool status() override;
    bool waits() const override { return senseType() != NoWait; }

    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;

    // The time-out goes to the instrument: its serial polls use it.
    DevEvent* timeoutPinPing();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    // "Spoll: dvm (DVM-1 @ 705)": the event and the instrument.
    void reNameDevice();
    IODevice* needDevice(const char* info) const;
    void output(std::int64_t value);
    // One look of each kind of event.
    bool pollStatus(IODevice* device);
    bool vxiStatus(VXIDevice* device);

    std::string iopath_;
    Enum* devices_ = nullptr;
    Enum* devicesNames_ = nullptr;
    LongInt* mask_ = nullptr;
    std::int32_t busType_ = -1;
    Enum* events_ = nullptr;
    std::int32_t loadedEvent_ = -1;
    Enum* senses_ = nullptr;
    // The VXI event whose interrupts the run holds (Spoll: none).
    std::int32_t heldEvent_ = Spoll;
    bool configured_ = false;
    std::string lastDefaultName_;
};

}  // namespace qel
