/*
 * Looks for one event on an instrument interface and puts what it saw on the output. Select code
 * and gateway identify the interface; the list the user picks from is valued by driver index
 * instead, and preRun turns that choice into driver_. status then makes one look per call,
 * capturing and surrendering the driver around it, and postRun undoes the interrupt set-up of
 * preRun. Choosing an interface refills the list of events, so when a file is read the gateway and
 * channel must arrive before the event.
 */
#include "kinds/intfevent.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "instio/gpibdriver.h"
#include "instio/iodevcreat.h"
#include "instio/interfacechoice.h"
#include "instio/iodriver.h"
#include "instio/rstarq.h"
#include "instio/vxidriver.h"
#include "kinds/componentset.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(IntfEvent, nullptr, QEL_METHOD("timeoutPinPing", &IntfEvent::timeoutPinPing));

namespace {

// The events by code: the list's text and the saved keyword.
struct EventName {
    const char* text;
    const char* keyword;
};
// Rows stand in the order of the Event codes, because nameOf indexes with code - 1: Srq (1) is row
// 0 and ActiveCtlr (11) is row 10.
constexpr EventName eventNames[] = {
    {"SRQ", "srq"},
    {"Sys Reset", "sysreset"},
    {"TTL Trig", "ttltrig"},
    {"ECL Trig", "ecltrig"},
    {"EXT Trig", "exttrig"},
    {"Sys Active", "intfactive"},
    {"Sys Deactive", "intfdeactive"},
    {"Unknown Interrupt", "unknownInterrupt"},
    {"Unknown Signal", "unknownSignal"},
    {"DAV", "dav"},
    {"Active Ctlr", "activectlr"},
};
constexpr int eventCount = static_cast<int>(sizeof eventNames / sizeof eventNames[0]);

// Null for a code outside the table. An object with no event has code 0, so it gets no title and
// saves no event.
const EventName* nameOf(int code) { return code >= 1 && code <= eventCount ? &eventNames[code - 1] : nullptr; }

// The VXI interface's event of codes 2 to 9, and whether the output shows its value
// (the lines or the interrupt's value) rather than 1.
struct VxiEvent {
    VXIDriver::Event event;
    bool showsValue;
};
// Indexed by code - SysReset, so the rows must keep the order of the codes: SysReset (2) is row 0,
// UnknownSignal (9) is row 7.
constexpr VxiEvent vxiEvents[] = {{VXIDriver::SysReset, false},   {VXIDriver::TtlTrigger, true},
                                  {VXIDriver::EclTrigger, true},  {VXIDriver::ExtTrigger, true},
                                  {VXIDriver::Active, false},     {VXIDriver::Deactive, false},
                                  {VXIDriver::Vme, true},         {VXIDriver::UnknownSignal, true}};

constexpr int gpibInterface = 1, serialInterface = 3, vxiInterface = 4;

// The one list of usable buses, shared by the choice dialogs, the check of a chosen driver and the
// filter of the interface list.
const InterfaceNeed& eventInterfaces() {
    static const InterfaceNeed need{{gpibInterface, serialInterface, vxiInterface}, "Intsrument must be VXI or Xo-IB"};
    return need;
}

// The events a bus offers in list order, its default first.
std::vector<int> eventsOfBus(int bus) {
    // The first entry matters: interfaceChangedChoose selects it when the file's event does not
    // fit the bus. A bus that is neither GPIB nor VXI falls through to DAV, so callers must have
    // checked eventInterfaces() first.
    if (bus == gpibInterface) return {IntfEvent::Srq, IntfEvent::ActiveCtlr};
    if (bus == vxiInterface)
        return {IntfEvent::SysReset, IntfEvent::IntfActive,       IntfEvent::IntfDeactive, IntfEvent::TtlTrig,
                IntfEvent::EclTrig,  IntfEvent::ExtTrig, IntfEvent::UnknownInterrupt, IntfEvent::UnknownSignal};
    return {IntfEvent::Dav};
}

const VxiEvent* vxiEventOf(int code) {
    return code >= IntfEvent::SysReset && code <= IntfEvent::UnknownSignal ? &vxiEvents[code - IntfEvent::SysReset]
                                                                           : nullptr;
}

}  // namespace

Object* IntfEvent::initialize() {
    super::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    gateway_ = IODriver::thisHost;
    timeout_ = IODriver::defaultTimeout();
    interfaces_ = Enum::new_();
    interfaces_->name("interfaces");
    events_ = Enum::new_();
    events_->name("events");
    senses_ = newChoice("senses", {{"NO WAIT", NoWait}, {"WAIT", Wait}}, Wait);
    // Needs interfaces_, gateway_ and channel_ in place, since it fills the list and then looks up
    // the current interface.
    buildListOfInterfaces();
    // Brings later configuration changes to updateBecauseChangedAt; free takes the registration
    // back.
    IODevCreat::manager()->addDependent(this);
    return this;
}

Object* IntfEvent::free() {
    // Done before the lists go, so that a configuration change cannot reach an object whose lists
    // are already freed.
    IODevCreat::manager()->removeDependent(this);
    freeChoice(interfaces_, this);
    freeChoice(events_, this);
    freeChoice(senses_, this);
    return super::free();
}

int IntfEvent::event() const {
    if (events_->numEnumPairs() > 0) return events_->enumValue();
    // The unset value -1 comes out as 0.
    return loadedEvent_ > 0 ? loadedEvent_ : 0;
}

IntfEvent* IntfEvent::event(int code) {
    // A code the current interface does not offer is ignored without an error: Srq on a VXI
    // interface leaves the choice as it was.
    if (!events_->containsEnumOrdinal(code)) return this;
    events_->enumValue(code);
    return eventChanged();
}

IntfEvent* IntfEvent::eventChanged() {
    changed(Change::value);
    reNameDevice();
    return this;
}

int IntfEvent::sense() const { return senses_->enumValue(); }

IntfEvent* IntfEvent::sense(int s) {
    // Anything other than NoWait counts as Wait.
    senses_->enumValue(s == NoWait ? NoWait : Wait);
    return this;
}

IntfEvent* IntfEvent::timeout(double seconds) {
    timeout_ = seconds > 0 ? seconds : 0;
    return this;
}

// Changes only the select code and the title. The list of events stays that of the former
// interface until interfaceChangedChoose runs.
IntfEvent* IntfEvent::channel(int selectCode) {
    channel_ = selectCode;
    reNameDevice();
    return this;
}

// Finds the driver in three steps: the argument, then the stored select code and gateway, then a
// question to the user or a new device. If these give no driver, the object stays unchanged.
IntfEvent* IntfEvent::interfaceChangedChoose(IODriver* d, bool choose) {
    if (!d) d = IODriver::atChannelAtGateway(channel_, gateway_.c_str());
    if (!d)
        d = choose ? chooseInterfaceAt(this, channel_, gateway_.c_str(), eventInterfaces())
                   : addInterfaceByDevice(this, eventInterfaces());
    if (!d) return this;
    const int bus = d->busType();
    // Checked before a field is written, so a refused interface does not displace the current one.
    // The name is cut to 40 characters for the message.
    if (!eventInterfaces().usable(bus)) {
        const std::string name = std::string("'") + std::string(d->name()).substr(0, 40) + "'";
        errorNumberWithStrWithStrWithStr(405, name.c_str(), "in interfaces set", "");
    }
    // Taken from the driver itself, so that later lookups by select code and gateway find the same
    // one.
    channel_ = d->channel();
    gateway_ = d->gatewayName();
    busType_ = bus;
    // Must follow the new select code and gateway, because the list selects its row through
    // interfaceName().
    buildListOfInterfaces();
    // Keeps the file's event only where the bus offers it: a loaded TtlTrig (3) stays on VXI but
    // becomes Srq on GPIB. Serial needs no test, as DAV is its only event and so also its default.
    const bool fromFile = bus == gpibInterface ? loadedEvent_ == Srq || loadedEvent_ == ActiveCtlr
                                         : bus == vxiInterface && vxiEventOf(loadedEvent_);
    events_->freeEnumPairs();
    for (int code : eventsOfBus(bus)) events_->addEnumStrValue(nameOf(code)->text, code);
    events_->enumValue(fromFile ? loadedEvent_ : eventsOfBus(bus).front());
    // The first choice fills the list silently; later ones tell the list's dependents that its
    // contents changed.
    if (configured_) events_->changed(Change::value);
    configured_ = true;
    reNameDevice();
    return this;
}

std::vector<EventChoice> IntfEvent::interfaceChoices() {
    std::vector<EventChoice> rows;
    // The value is the index among all drivers, not the row number. With an unusable driver at 0
    // and usable ones at 1 and 2, the two rows carry 1 and 2. preRun relies on this when it calls
    // getDriverAt.
    for (int i = 0; i < IODriver::driverCount(); ++i)
        if (IODriver* d = IODriver::getDriverAt(i); eventInterfaces().usable(d->busType())) rows.push_back({d->name(), i});
    return rows;
}

IntfEvent* IntfEvent::buildListOfInterfaces() {
    interfaces_->freeEnumPairs();
    for (const EventChoice& row : interfaceChoices()) interfaces_->addEnumStrValue(row.text.c_str(), row.value);
    const std::string chosen = interfaceName();
    // Selects by name, and only if that name is still listed, since the driver may have gone or be
    // of an unusable kind.
    if (!chosen.empty() && interfaces_->offsetOfEnumStr(chosen.c_str()) >= 0) interfaces_->strValue(chosen.c_str());
    interfaces_->changed(Change::value);
    return this;
}

// A change of the I/O configuration: the list follows it.
void IntfEvent::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender == IODevCreat::manager() && change == Change::value) buildListOfInterfaces();
    super::updateBecauseChangedAt(sender, change, index);
}

std::string IntfEvent::interfaceName() const {
    IODriver* d = IODriver::atChannelAtGateway(channel_, gateway_.c_str());
    return d ? d->name() : "";
}

void IntfEvent::reNameDevice() {
    const EventName* e = nameOf(event());
    IODriver* d = IODriver::atChannelAtGateway(channel_, gateway_.c_str());
    // Without both an event and a configured interface the present title stays.
    if (!e || !d) return;
    EventWait::retitle(this, lastDefaultName_, std::string(e->text) + ": " + d->name());
}

// The event test.

bool IntfEvent::status() {
    const int code = event();
    const EventName* e = nameOf(code);
    if (!e) errorNumberWithStrWithStrWithStr(405, "Interface status type", " or unknown", "");
    auto* serial = dynamic_cast<RSTarq*>(driver_);
    auto* gpib = dynamic_cast<GpibDriver*>(driver_);
    auto* vxi = dynamic_cast<VXIDriver*>(driver_);
    const VxiEvent* vxiEvent = vxiEventOf(code);
    // Pairs the driver's class with the codes it can answer. The branches below rely on it: once
    // serial and gpib are ruled out, vxi and vxiEvent are both set.
    const bool offered = (serial && code == Dav) || (gpib && (code == Srq || code == ActiveCtlr)) ||
                         (vxi && vxiEvent);
    if (!offered) errorNumberWithStrWithStrWithStr(313, e->text, "on interface ", driver_->name());
    int seen = 0;
    // The driver is captured for a single look and surrendered on both paths, so other users of
    // the interface get their turn between looks.
    escGuard(
        [&] {
            driver_->capture(timeout_);
            if (serial) {
                // The number of waiting bytes, so 0 means no event.
                seen = serial->readyForReceive();
            } else if (gpib) {
                seen = (code == Srq ? gpib->srqStatus() : gpib->activeController()) ? 1 : 0;
            } else {
                // Interrupts are delivered only around the look.
                std::int32_t value = 0;
                vxi->globalEnable();
                const bool came = vxi->takeEvent(vxiEvent->event, &value);
                vxi->globalDisable();
                if (came) seen = vxiEvent->showsValue ? value : 1;
            }
            driver_->surrender();
        },
        [&](int raisedCode) {
            // A failing reset is swallowed here; otherwise surrender would be skipped and the
            // interface would stay captured.
            escGuard([&] { driver_->reset(); }, [](int) {});
            driver_->surrender();
            // Restores the code of the first error, so that this one is passed on rather than one
            // from the reset.
            escSetCode(raisedCode);
            propagateError();
        });
    // While waiting, a look that saw nothing leaves the output untouched and asks for another
    // look.
    if (sense() == Wait && seen == 0) return false;
    if (auto* value = dynamic_cast<LongInt*>(outputAt(1)->signal())) value->longValue(seen);
    return true;
}

NPortDevice* IntfEvent::preRun() {
    EventObject::preRun();
    EventWait::prepareOutput(this, "event");
    // The interface chosen in the list, by its place among the drivers.
    const bool chosen = interfaces_->offsetOfEnum() >= 0 && interfaces_->offsetOfEnum() < interfaces_->numEnumPairs();
    const int at = chosen ? interfaces_->enumValue() : -1;
    // The index is checked against the current driver count as well, since the list holds numbers
    // and not the drivers themselves.
    driver_ = at >= 0 && at < IODriver::driverCount() ? IODriver::getDriverAt(at) : nullptr;
    if (!driver_) {
        errAddInfo("Use the Instrument menu choice to add a device");
        const char* shown = chosen ? interfaces_->str() : "";
        errorNumberWithStrWithStrWithStr(801, "Interface '", shown, "' not configured");
    }
    if (auto* vxi = dynamic_cast<VXIDriver*>(driver_)) {
        const VxiEvent* e = vxiEventOf(event());
        // Raised before interrupts are held, so there is nothing to release yet.
        if (!e) raiseNamed(this, NamedError::unknownInterfaceEvent);
        // Held from here to the end of the run, except around each look.
        EventWait::holdInterrupts(this, [&] { vxi->enableInterruptOf(e->event); });
        // Set only after the hold succeeded; postRun releases on the strength of this flag.
        heldInterrupts_ = true;
    }
    return this;
}

NPortDevice* IntfEvent::postRun(bool endedInError) {
    if (heldInterrupts_) {
        // Cleared first, so that a second postRun does not release the interrupts twice.
        heldInterrupts_ = false;
        auto* vxi = dynamic_cast<VXIDriver*>(driver_);
        const VxiEvent* e = vxiEventOf(event());
        // The base class's postRun is handed over as the second step, which is why this branch
        // returns without calling it itself.
        EventWait::releaseInterrupts(
            this, [&] { vxi->disableInterruptOf(e->event); }, [&] { super::postRun(endedInError); });
        return this;
    }
    return super::postRun(endedInError);
}

// Goes through the setter, so a negative value from the pin becomes 0.
IntfEvent* IntfEvent::timeoutPinPing() { return timeout(EventWait::timeoutValue(this)); }

// Saved form.

void IntfEvent::saveImplementationToLevel(Stream* writer, int level) {
    super::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    // Gateway and channel are written ahead of the event because reading the event looks the
    // interface up at once.
    writer->atPutName(at, "gateway")->putStr(gateway_.c_str())->closeBlock();
    writer->atPutName(at, "channel")->putLong(channel_)->closeBlock();
    writer->atPutName(at, "busType")->putLong(busType_)->closeBlock();
    writer->atPutName(at, "sense")->putValue(sense() == Wait ? "wait" : "nowait")->closeBlock();
    if (const EventName* e = nameOf(event())) writer->atPutName(at, "event")->putValue(e->keyword)->closeBlock();
    char number[40];
    // Sixteen significant digits without trailing zeros: 5.0 is written as 5.
    std::snprintf(number, sizeof number, "%.16G", timeout_);
    writer->atPutName(at, "timeout")->putValue(number)->closeBlock();
}

void IntfEvent::getComponentFrom(const char* key, Stream* reader) {
    // A missing argument reads as an empty string.
    const auto word = [reader] {
        const char* w = reader->nextArg();
        return std::string(w ? w : "");
    };
    if (std::strcmp(key, "channel") == 0) {
        channel_ = reader->nextInt32();
    } else if (std::strcmp(key, "gateway") == 0) {
        gateway_ = word();
    } else if (std::strcmp(key, "busType") == 0) {
        busType_ = reader->nextInt32();
    } else if (std::strcmp(key, "sense") == 0) {
        const std::string w = word();
        // An unknown word leaves the sense as it was.
        if (w == "wait" || w == "nowait") sense(w == "wait" ? Wait : NoWait);
    } else if (std::strcmp(key, "event") == 0) {
        const std::string w = word();
        // An unknown keyword leaves loadedEvent_ unchanged, and the interface is still looked up
        // below.
        for (int code = 1; code <= eventCount; ++code)
            if (w == eventNames[code - 1].keyword) loadedEvent_ = code;
        // The gateway and channel came first: the interface is known before its events.
        interfaceChangedChoose(nullptr, true);
    } else if (std::strcmp(key, "timeout") == 0) {
        timeout_ = reader->nextReal();
    } else {
        super::getComponentFrom(key, reader);
    }
}

}  // namespace qel
