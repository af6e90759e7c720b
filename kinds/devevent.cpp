/*
 * Tests an instrument for a serial poll, a service request or a signal interrupt, and puts the
 * value found on its output. The instrument is remembered by name and looked up again when needed,
 * so deviceChanged can rebuild the device and event lists whenever the I/O configuration changes.
 * During a run preRun checks the instrument and turns on the chosen interrupt, status takes one
 * look and says whether the condition holds, and postRun turns off what preRun turned on. The
 * sense and mask decide, through maskTest, whether a value counts.
 */
#include "kinds/devevent.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "instio/ioconfigdialogs.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/vxidevice.h"
#include "instio/vxidriver.h"
#include "kinds/componentset.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/nvlist.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/typedprops.h"
#include "values/enum.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(DevEvent, nullptr, QEL_METHOD("timeoutPinPing", &DevEvent::timeoutPinPing));

namespace {

constexpr int gpibBus = 1;
constexpr int vxiBus = 4;
constexpr const char* maskName = "Mask";

// Both property tables end with a row of nulls, which must stay last.
const PropEnumEntry eventProps[] = {{"spoll", "spoll", DevEvent::Spoll},
                                {"srq", "srq", DevEvent::Srq},
                                {"sigint", "sigint", DevEvent::SignalInterrupt},
                                {nullptr, nullptr, 0}};
const PropEnumEntry senseProps[] = {{"clear", "All clear", DevEvent::AllClear},
                                {"set", "Any set", DevEvent::AnySet},
                                {"nowait", "No wait", DevEvent::NoWait},
                                {nullptr, nullptr, 0}};

bool isEventCode(int code) { return code >= DevEvent::Spoll && code <= DevEvent::SignalInterrupt; }

const char* eventText(int code) {
    switch (code) {
        case DevEvent::Spoll: return "Spoll";
        case DevEvent::Srq: return "SRQ";
        case DevEvent::SignalInterrupt: return "Signal Interrupt";
        default: return "";
    }
}

}  // namespace

Object* DevEvent::initialize() {
    super::initialize();
    maxNumInputs(1);
    maxNumOutputs(1);
    mask_ = static_cast<LongInt*>(LongInt::new_());
    mask_->name(maskName);
    // The mask lives in components, which is why free releases the four choices but not the mask.
    components.add(mask_);
    devices_ = Enum::new_();
    devices_->name("devices");
    devicesNames_ = Enum::new_();
    devicesNames_->name("devicesNames");
    events_ = Enum::new_();
    events_->name("events");
    senses_ = newChoice("senses", {{"NO WAIT", NoWait}, {"ALL CLEAR", AllClear}, {"ANY SET", AnySet}}, NoWait);
    rebuildListOfDevices();
    // Registered last, once the lists exist, because a notice from the manager runs deviceChanged,
    // which uses them.
    IODevCreat::manager()->addDependent(this);
    return this;
}

Object* DevEvent::free() {
    // Removed first, so that no configuration change can reach deviceChanged while its lists are
    // being freed.
    IODevCreat::manager()->removeDependent(this);
    freeChoice(devices_, this);
    freeChoice(devicesNames_, this);
    freeChoice(events_, this);
    freeChoice(senses_, this);
    return super::free();
}

PropertyList* DevEvent::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<DevEvent>(list.get())
        .add<propText, &DevEvent::iopathStr, &DevEvent::iopathStr>("iopath", "Device")
        .add<propInteger, &DevEvent::busTypeValue, &DevEvent::busTypeValue>("busType", "Bus type")
        .enumeration<&DevEvent::eventType, &DevEvent::eventType>("event", "Event", eventProps)
        .enumeration<&DevEvent::senseType, &DevEvent::senseType>("sense", "Action", senseProps)
        .add<propWord, &DevEvent::maskValue, &DevEvent::maskValue>("mask", "Mask");
    return list.release();
}

// The instrument.

IODevice* DevEvent::ioDevice() const {
    if (iopath_.empty()) return nullptr;
    return dynamic_cast<IODevice*>(IOPath::atName(iopath_.c_str()));
}

// Null means "find it again by the stored name". The method refreshes the device lists, then
// adopts the device's bus, name and events; it ends early, with the stored name kept, when no
// device is found.
DevEvent* DevEvent::deviceChanged(IODevice* device) {
    if (!device) device = ioDevice();
    // The Instrument Manager asks the user to configure the missing instrument.
    if (!device && !iopath_.empty() && ioConfigCanAsk())
        device = dynamic_cast<IODevice*>(
            IODevCreat::createDefaultDriverDefaultIdFileBusType(iopath_.c_str(), nullptr, busType_));
    rebuildListOfDevices();
    // With nobody to ask, a file read before its instrument is configured keeps the name
    // and the saved event (eventType answers it): the run names what is missing.
    if (!device) return this;
    const int bus = device->busType();
    // The bus is checked before the stored name and bus type are overwritten, so a device refused
    // with 405 does not replace them.
    if (bus != gpibBus && bus != vxiBus)
        errorNumberWithStrWithStrWithStr(405, ("'" + device->fullName().substr(0, 40) + "'").c_str(), "in devices set",
                                         "");
    busType_ = bus;
    iopath_ = device->name();
    devices_->strValue(device->fullName().c_str());
    // Both lists give one device the same number, so the choice carries over directly.
    devicesNames_->enumValue(devices_->enumValue());
    devices_->changed(Change::value);
    events_->freeEnumPairs();
    events_->addEnumStrValue(eventText(Spoll), Spoll);
    if (bus == vxiBus)
        for (int code : {Srq, SignalInterrupt}) events_->addEnumStrValue(eventText(code), code);
    // The list was just emptied, so the event is chosen anew. A saved SRQ is restored on a VXI
    // device; on a GPIB device, which offers Spoll alone, the choice becomes Spoll while
    // loadedEvent_ keeps the saved code.
    events_->enumValue(bus == vxiBus && isEventCode(loadedEvent_) ? loadedEvent_ : Spoll);
    // The first successful configuration, such as the one made while a file is read, is not
    // announced as a change; later ones are.
    if (configured_) changed(Change::value);
    configured_ = true;
    reNameDevice();
    return this;
}

std::vector<EventChoice> DevEvent::deviceChoices() {
    std::vector<EventChoice> rows;
    if (NVList* list = IOPath::configList())
        for (int i = 0; i < list->size(); ++i)
            if (auto* d = dynamic_cast<IODevice*>(list->at(i)); d && (d->busType() == gpibBus || d->busType() == vxiBus))
                rows.push_back({d->fullName(), i});
    return rows;
}

DevEvent* DevEvent::rebuildListOfDevices() {
    // The choice is kept by name because the numbers follow the sorted order. If "a" and "c" are
    // joined by "b", the chosen "c" moves from 1 to 2.
    const std::string kept = devicesNames_->str();
    // A full name begins with the name and a blank, so both lists sort alike.
    std::vector<std::pair<std::string, std::string>> named;
    if (NVList* list = IOPath::configList())
        for (const EventChoice& row : deviceChoices())
            named.emplace_back(row.text, static_cast<IODevice*>(list->at(row.value))->name());
    std::sort(named.begin(), named.end());
    devices_->freeEnumPairs();
    devicesNames_->freeEnumPairs();
    for (std::size_t i = 0; i < named.size(); ++i) {
        devices_->addEnumStrValue(named[i].first.c_str(), static_cast<std::int32_t>(i));
        devicesNames_->addEnumStrValue(named[i].second.c_str(), static_cast<std::int32_t>(i));
    }
    const std::int32_t at = devicesNames_->offsetOfEnumStr(kept.c_str());
    // A name that has gone gives way to the first device. With no devices at all nothing is
    // selected, as there is no entry to select.
    if (at >= 0 || !named.empty()) {
        devicesNames_->enumValue(at >= 0 ? at : 0);
        devices_->enumValue(at >= 0 ? at : 0);
    }
    return this;
}

IODevice* DevEvent::deviceOfFullName(const std::string& fullName) {
    if (NVList* list = IOPath::configList())
        for (int i = 0; i < list->size(); ++i)
            if (auto* d = dynamic_cast<IODevice*>(list->at(i)); d && sc_strieq(d->fullName().c_str(), fullName.c_str()))
                return d;
    return nullptr;
}

void DevEvent::reNameDevice() {
    IODevice* device = ioDevice();
    // Gives a title such as "SRQ: " followed by the full name, or by the stored name while the
    // instrument is not configured. The last default title is handed over with it.
    EventWait::retitle(this, lastDefaultName_,
                       std::string(eventText(eventType())) + ": " + (device ? device->fullName() : iopath_));
}

IODevice* DevEvent::needDevice(const char* info) const {
    IODevice* device = ioDevice();
    if (device) return device;
    errAddInfo(info);
    // Raising the error leaves the method, so callers use the result without testing it for null.
    errorNumberWithStrWithStrWithStr(801, "Device '", iopath_.c_str(), "' not configured");
}

// A change of the I/O configuration finds the instrument again by its name.
void DevEvent::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender == IODevCreat::manager()) deviceChanged(nullptr);
    super::updateBecauseChangedAt(sender, change, index);
}

// Properties.

DevEvent* DevEvent::iopathStr(const char* name) {
    iopath_ = name ? name : "";
    return this;
}

DevEvent* DevEvent::busTypeValue(std::int32_t type) {
    busType_ = type;
    return this;
}

std::int32_t DevEvent::eventType() const {
    // The event list is empty until a device has been adopted. Until then the saved code answers,
    // or Spoll if that code is out of range.
    if (events_->numEnumPairs() > 0) return events_->enumValue();
    return isEventCode(loadedEvent_) ? loadedEvent_ : Spoll;
}

DevEvent* DevEvent::eventType(std::int32_t code) {
    // Stored first, because deviceChanged reads it when it fills the event list. If the instrument
    // is missing, the code waits here for a later configuration.
    loadedEvent_ = code;
    return deviceChanged(nullptr);
}

DevEvent* DevEvent::eventChanged() {
    changed(Change::value);
    reNameDevice();
    return this;
}

std::int32_t DevEvent::senseType() const { return senses_->enumValue(); }

DevEvent* DevEvent::senseType(std::int32_t sense) {
    // A sense the choice does not contain is ignored and the present one stays.
    if (senses_->containsEnumOrdinal(sense)) senses_->enumValue(sense);
    return this;
}

const char* DevEvent::maskValue() const {
    // One buffer for the process: the text lives until the next call.
    static char text[24];
    const auto value = static_cast<long>(mask_->longValue());
    // The text is hexadecimal with its prefix: 255 gives "0xff", while 0 gives plain "0".
    std::snprintf(text, sizeof text, "%#lx", value);
    return text;
}

DevEvent* DevEvent::maskValue(const char* text) {
    mask_->str(text);
    return this;
}

std::int64_t DevEvent::mask() const { return mask_->longValue(); }

// The event test.

bool DevEvent::maskTest(int sense, std::int64_t mask, std::int64_t value, bool statusByte) {
    if (sense == NoWait) return true;
    // A status byte is compared in 8 bits, other values in 32. Mask 0x141 with status byte 0x40:
    // 0x141 % 256 is 0x41, and 0x41 & 0x40 leaves 0x40, so "any set" holds and "all clear" does
    // not. A mask of 0 leaves nothing set, so "all clear" holds for every value.
    const std::int64_t masked = statusByte ? (mask % 256) & (value & 0xFF) : (mask & value) & 0xFFFFFFFF;
    return sense == AnySet ? masked != 0 : masked == 0;
}

void DevEvent::output(std::int64_t value) {
    // Writes into the LongInt already on the output, which preRun prepares; if the pin holds no
    // LongInt, nothing is written.
    if (auto* out = dynamic_cast<LongInt*>(outputAt(1)->signal())) out->longValue(static_cast<std::int32_t>(value));
}

bool DevEvent::status() {
    IODevice* device = needDevice("Use the Instruments menu choice to add device");
    auto* vxi = dynamic_cast<VXIDevice*>(device);
    const int code = eventType();
    // SRQ and Signal Interrupt exist only for VXI devices. Raising 313 here is what lets vxiStatus
    // use the pointer without a null test.
    if (code != Spoll && !vxi) errorNumberWithStrWithStrWithStr(313, eventText(code), "on device ", device->name());
    bool seen = false;
    // The look runs with the device's I/O locked, and both ways out unlock it. After an error the
    // reset has a guard of its own, so a failing reset cannot prevent the unlock; the first
    // error's code is then set again and passed on.
    escGuard(
        [&] {
            device->lockIO();
            seen = code == Spoll ? pollStatus(device) : vxiStatus(vxi);
            device->unlockIO();
        },
        [&](int raisedCode) {
            // The interface is left clean for the next look: a poll half done is dropped.
            escGuard([&] { device->resetIO(); }, [](int) {});
            device->unlockIO();
            escSetCode(raisedCode);
            propagateError();
        });
    return seen;
}

bool DevEvent::pollStatus(IODevice* device) {
    const int polled = device->spoll();
    // Written before the test, so the output shows the latest status byte even when the condition
    // does not hold yet.
    output(polled);
    return maskTest(senseType(), mask(), polled, true);
}

bool DevEvent::vxiStatus(VXIDevice* device) {
    // Interrupts are delivered only around the look.
    std::int32_t value = 0;
    const int code = eventType();
    device->vxiDriver()->globalEnable();
    const bool came = code == Srq ? device->requestService() : device->sentInterrupt(&value);
    device->vxiDriver()->globalDisable();
    if (!came) {
        // Without an event only "no wait" completes, with 0 on the output. The other senses report
        // false and leave the output as it was.
        if (senseType() != NoWait) return false;
        output(0);
        return true;
    }
    if (code == SignalInterrupt) {
        output(value);
        // An interrupt's value is tested in 32 bits; the service request below is tested as a
        // status byte.
        return maskTest(senseType(), mask(), value, false);
    }
    // The request bit is shown even when the instrument's status byte lacks it.
    const int polled = device->spoll() | 0x40;
    output(polled);
    return maskTest(senseType(), mask(), polled, true);
}

NPortDevice* DevEvent::preRun() {
    EventObject::preRun();
    EventWait::prepareOutput(this, "status");
    // A missing instrument raises 801 here, before any interrupt is turned on.
    IODevice* device = needDevice("Use the Instruments menu choice to add device");
    auto* vxi = dynamic_cast<VXIDevice*>(device);
    const int code = eventType();
    if (vxi && code != Spoll) {
        // Held from here to the end of the run, except around each look.
        EventWait::holdInterrupts(this, [&] { code == Srq ? vxi->enableSRQ() : vxi->enableInterrupt(); });
        // Recorded only after the hold has succeeded, so that postRun releases nothing that was
        // not turned on.
        heldEvent_ = code;
    }
    return this;
}

NPortDevice* DevEvent::postRun(bool endedInError) {
    // Spoll doubles as "nothing held", since a serial poll turns no interrupt on; the base cleanup
    // is then enough.
    if (heldEvent_ == Spoll) return super::postRun(endedInError);
    const int held = heldEvent_;
    // Cleared before the release, so a second postRun takes the short way above. The saved code,
    // not the present event choice, decides what to turn off, as the choice may have changed since
    // preRun.
    heldEvent_ = Spoll;
    // An instrument gone from the configuration has nothing left to turn off.
    EventWait::releaseInterrupts(
        this,
        [&] {
            if (auto* vxi = dynamic_cast<VXIDevice*>(ioDevice())) held == Srq ? vxi->disableSRQ() : vxi->disableInterrupt();
        },
        [&] { super::postRun(endedInError); });
    return this;
}

DevEvent* DevEvent::timeoutPinPing() {
    IODevice* device = needDevice("Use the Instrument menu choice to add an instrument");
    const double seconds = EventWait::timeoutValue(this);
    // The timeout belongs to the instrument, not to this object, and is written only when it
    // differs.
    if (device->timeout() != seconds) device->timeout(seconds);
    return this;
}

}  // namespace qel
