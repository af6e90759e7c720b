/*
 * Searches the buses through a discovery library bound at run time and merges the findings into
 * the configuration tree. refresh() looks at the tree's selection and searches from the root,
 * searches one interface or queries one instrument. A search uses configState as its notebook:
 * mark adds 4 to the configured devices, found takes it off those reported again, and resolve
 * settles the ones still carrying it. The library's record arrays are returned through Held, so
 * the library must be bound before a search starts.
 */
#include "instio/instrumentfinder.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "instio/deviceuser.h"
#include "instio/drivermatch.h"
#include "instio/gpibdevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/managertree.h"
#include "instio/pnpdrivers.h"
#include "instio/sysconfig.h"
#include "instio/syslib.h"
#include "instio/visasearch.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"

namespace qel {

namespace {

// A non-null library is the sign that the function pointers may be called. A change of name clears
// library but not the pointers, so they count only after load() has returned true.
struct FinderLibrary {
    std::mutex lock;
    std::string name = "libbusprobe.so.1";
    SysLib* library = nullptr;
    ProbeFreeHeapMem freeHeapMem = nullptr;
    ProbeFindAllInterfaces findAllInterfaces = nullptr;
    ProbeFindAllInstr findAllInstr = nullptr;
    ProbeQueryInstrument queryInstrument = nullptr;
    ProbeFindInstrOnThisIntf findInstrOnThisIntf = nullptr;
};

FinderLibrary& finder() {
    static FinderLibrary f;
    return f;
}

// A record array of the library, given back to it at the end of the command.
template <typename Record>
struct Held {
    Record* records = nullptr;
    ~Held() {
        // Null is normal here: the search was skipped or the library returned no array.
        if (records) finder().freeHeapMem(records);
    }
};

// The field has a fixed size and may be filled to its last byte, so the length is bounded by
// strnlen instead of relying on a terminating zero.
std::string hostOf(const char* field, std::size_t size) { return {field, strnlen(field, size)}; }

// An instrument record's address as devices keep it.
int addressOf(const ProbeInstrRecord& r) { return r.secondary < 0 ? r.primary : r.primary * 100 + r.secondary; }

void setAddress(IODevice& device, int address) {
    // Only a GPIB device takes an address here; for other kinds the cast gives null and the
    // address is dropped.
    if (auto* gpib = dynamic_cast<GpibDevice*>(&device)) gpib->deviceAddress(address);
}

void repaintNothing(void*) {}

}  // namespace

const char* InstrumentFinder::libraryName() { return finder().name.c_str(); }

void InstrumentFinder::libraryName(const char* name) {
    FinderLibrary& f = finder();
    const std::lock_guard hold(f.lock);
    // Setting the same name again keeps the binding. With a new name the old library is freed and
    // the pointer cleared, so the next load() binds the new file.
    if (f.name == name) return;
    f.name = name;
    if (f.library) f.library->free();
    f.library = nullptr;
}

bool InstrumentFinder::loaded() {
    const std::lock_guard hold(finder().lock);
    return finder().library != nullptr;
}

bool InstrumentFinder::load() {
    FinderLibrary& f = finder();
    const std::lock_guard hold(f.lock);
    if (f.library) return true;
    if (SysLib::findLibrary(f.name.c_str()).empty()) return false;
    const bool busLibrary = !SysLib::findLibrary("libgpib.so.0").empty();
    // An error here is swallowed because the GPIB bus library alone is enough to go on.
    // isTARQAttached() shows afterwards whether the attempt worked.
    escGuard([] { SysConfig::initTarq(); }, [](int) { errClear(); });
    if (!SysConfig::isTARQAttached() && !busLibrary) return false;
    bool bound = false;
    escGuard(
        [&] {
            Owned<SysLib> library(SysLib::new_());
            library->attachLibrary(f.name.c_str());
            f.freeHeapMem = reinterpret_cast<ProbeFreeHeapMem>(library->getAnyFunctionPtr("freeHeapMem"));
            f.findAllInterfaces = reinterpret_cast<ProbeFindAllInterfaces>(library->getAnyFunctionPtr("findAllInterfaces"));
            f.findAllInstr = reinterpret_cast<ProbeFindAllInstr>(library->getAnyFunctionPtr("findAllInstr"));
            f.queryInstrument = reinterpret_cast<ProbeQueryInstrument>(library->getAnyFunctionPtr("queryInstrument"));
            f.findInstrOnThisIntf =
                reinterpret_cast<ProbeFindInstrOnThisIntf>(library->getAnyFunctionPtr("findInstrOnThisIntf"));
            // Set last, so an error raised while attaching or looking up a function leaves library
            // null and a later load() starts again. release() moves ownership out of the local
            // holder, which would otherwise free the library on leaving.
            f.library = library.release();
            bound = true;
        },
        [](int) { errClear(); });
    return bound;
}

// Several library kinds fold into one device kind: 1, 2 and 4 become 1, while 5 and 7 become 4.
// For -1, addThisInterface() and addThisInstrument() skip the record.
int InstrumentFinder::deviceKindOfProbe(int probeKind) {
    switch (probeKind) {
    case 1:
    case 2:
    case 4: return 1;
    case 3: return 3;
    case 5:
    case 7: return 4;
    case 10: return 2;
    default: return -1;
    }
}

// Not a full inverse of deviceKindOfProbe(): a record of kind 5 becomes device kind 4, which goes
// back out as 7. An unknown kind gives 0, which maps to -1 on the way back.
int InstrumentFinder::probeKindOfDevice(int busKind) {
    switch (busKind) {
    case 1: return 1;
    case 2: return 10;
    case 3: return 3;
    case 4: return 7;
    default: return 0;
    }
}

// Gives deviceUse() of the first listed user whose instrument name matches, ignoring case. A
// missing list or a null name gives 0, the same as an unused instrument.
int InstrumentFinder::whichIoDevice(const char* name) {
    Collection* users = IODevCreat::myDependentList();
    if (!users || !name) return 0;
    for (int i = 0; i < users->size(); ++i)
        if (const auto* user = dynamic_cast<const DeviceUser*>(users->at(i)))
            if (::strcasecmp(user->usedDeviceName(), name) == 0) return user->deviceUse();
    return 0;
}

// When the library cannot be bound, the outcome comes back with nothing set and the tree is left
// as it was. With no selection the root is searched.
FindOutcome InstrumentFinder::refresh() {
    FindOutcome out;
    if (!load()) return out;
    ManagerItem* item = tree_.selected() ? tree_.selected() : &tree_.root();
    Held<ProbeIntfRecord> interfaces;
    interfaces.records = finder().findAllInterfaces(0, &interfaceCount_, 1);
    // A borrowed view for the find methods; Held owns the array until this method returns, and the
    // view is cleared before that.
    interfaces_ = interfaces.records;
    // Keeps the loops over interfaces_ from running on a null array.
    if (!interfaces_) interfaceCount_ = 0;
    switch (item->kind) {
    case ManagerNode::root: findOnRoot(out); break;
    case ManagerNode::interface: findOnInterface(item->slot, out); break;
    case ManagerNode::instrument:
        if (IODevice* device = ManagerTree::configured(*item)) autoConfigure(*device, out);
        break;
    }
    interfaces_ = nullptr;
    return out;
}

// Interfaces are entered before instruments, because a device can be matched only under an
// interface that has a node in the tree.
void InstrumentFinder::findOnRoot(FindOutcome& out) {
    Held<ProbeInstrRecord> instruments;
    int32_t count = 0;
    if (interfaceCount_ == 0) {
        out.important = "No interface detected.";
    } else {
        bool added = false;
        // added turns true only when addInterfaces() returns without raising. After an error the
        // method leaves before any marking, so no device is set to unconfirmed because of it.
        escGuard([&] { addInterfaces(interfaces_, interfaceCount_), added = true; },
                 [&](int code) {
                     out.error = code;
                     // Copied before errClear() resets the error state.
                     out.errorText = errorState.errorMessageBuffer;
                     errClear();
                 });
        if (!added) return;
        int32_t units = 0;
        instruments.records = finder().findAllInstr(0, &units, &count, PROBE_IDENTIFY);
    }
    // Marks even when no interface was detected, so that the closing resolve also settles the
    // local devices in that case.
    if (markInterface(-1, mark) > 0) out.modified = true;
    if (count > 0 && instruments.records) {
        addFoundInstruments(instruments.records, count, false);
        out.modified = true;
    } else if (out.important.empty()) {
        out.important = "No instrument found or access timed out.";
    }
    // addFoundInstruments() has already resolved the first record's interface. This pass settles
    // the other local ones and passes over devices whose mark is gone.
    markInterface(-1, resolve);
}

void InstrumentFinder::findOnInterface(int slot, FindOutcome& out) {
    const InterfaceSlot here = tree_.slots().at(slot);
    Held<ProbeInstrRecord> instruments;
    int32_t count = 0;
    // A local interface must appear in the fresh interface list before its unit is searched. A
    // remote one is not looked up there; it is described by kind, unit and host and handed to
    // findInstrOnThisIntf.
    if (!here.remote) {
        bool known = false;
        for (int k = 0; k < interfaceCount_; ++k)
            if (interfaces_[k].unit == here.selectCode && !interfaces_[k].remote) known = true;
        if (known) {
            int32_t unit = here.selectCode;
            instruments.records = finder().findAllInstr(0, &unit, &count, PROBE_IDENTIFY | PROBE_ONE_UNIT);
        } else if (interfaceCount_ > 0) {
            out.important = "The interface does not exist.";
        }
    } else {
        ProbeIntfRecord wanted{};
        wanted.busKind = probeKindOfDevice(here.busKind);
        wanted.unit = here.selectCode;
        wanted.remote = 1;
        std::snprintf(wanted.host, sizeof wanted.host, "%s", here.host.c_str());
        instruments.records = finder().findInstrOnThisIntf(0, &wanted, &count);
    }
    if (count < 1 || !instruments.records) {
        if (out.important.empty()) out.important = "This interface does not exist or no instrument found.";
        // resolve acts only on marked devices, so they are marked here although nothing was found.
        // In the other branch addFoundInstruments() does its own marking.
        if (markInterface(slot, mark) > 0) out.modified = true;
    } else {
        addFoundInstruments(instruments.records, count, false);
        out.modified = true;
    }
    markInterface(slot, resolve);
}

// Fills only the fields that are still empty, so names and drivers chosen earlier survive a
// repeated run. Without a matching local interface it ends with a message and the device's state
// untouched; a refused or unanswered query sets the state to 0.
void InstrumentFinder::autoConfigure(IODevice& device, FindOutcome& out) {
    const int code = std::max(device.selectCode(), 0);
    const int sub = device.subchannel();
    const bool gpibSecondary = device.busType() == 1 && sub > 99;
    const bool remote = ManagerTree::isRemote(device);
    ProbeInstrRecord record{};
    record.unit = code;
    // A GPIB subchannel above 99 holds two addresses: 922 splits into primary 9 and secondary 22.
    // A plain 9 stays primary 9 with secondary -1. addressOf() joins them again.
    record.primary = gpibSecondary ? sub / 100 : sub;
    record.secondary = gpibSecondary ? sub % 100 : -1;
    record.remote = remote ? 1 : 0;
    std::snprintf(record.host, sizeof record.host, "%s", device.gatewayName());
    if (remote) {
        record.busKind = probeKindOfDevice(device.busType());
    } else {
        const ProbeIntfRecord* match = nullptr;
        for (int k = 0; k < interfaceCount_ && !match; ++k)
            if (interfaces_[k].unit == code) match = &interfaces_[k];
        if (!match) {
            out.important = "No interface or instrument found to send query to.";
            return;
        }
        record.busKind = match->busKind;
    }
    bool answered = false;
    // A refusal leaves answered false without a message, so a time-out is reported only for a
    // query that was sent.
    if (!ask_ || ask_(device, context_)) {
        answered = finder().queryInstrument(0, &record) != 0;
        if (!answered) out.important = "The instrument did not respond or timed out.";
    }
    if (!answered) {
        updateLiveInstr(device, false);
        return;
    }
    device.isLive(true);
    // The model and identification names are filled first because the two driver searches below
    // read them.
    if (!*device.modelName()) device.modelName(record.model);
    if (!*device.idnName()) device.idnName(record.model);
    if (!*device.idFileName()) {
        const std::string driver = findIDPathFromProductName(record.model, device.modelName(),
                                                             std::string(record.idn, strnlen(record.idn, sizeof record.idn)));
        if (!driver.empty()) device.idFileName(driver.c_str());
        out.result += driver.empty() ? "QEL panel driver not found. " : "QEL panel driver configured. ";
    }
    if (!*device.vxippPrefix()) {
        const std::string driver = findPnpDriverPathFrom(device.idnName(), device.modelName());
        if (!driver.empty()) device.vxippPrefix(driver.c_str());
        out.result += driver.empty() ? "Plug&play driver not found. " : "Plug&play driver configured. ";
    }
    if (!*device.vxippAddrString())
        device.vxippAddrString(getVisaAddrString(device.busType(), device.selectCode(), device.subchannel()).c_str());
    updateLiveInstr(device, true);
    out.modified = true;
}

// Overwrites the whole state with 0 or 1. A device that a search had entered with state 2
// therefore no longer counts as removable in resolve once it has been queried.
void InstrumentFinder::updateLiveInstr(IODevice& device, bool live) {
    device.configState(live ? 1 : 0);
    if (ManagerItem* item = tree_.itemOf(&device)) tree_.renew(*item);
}

int InstrumentFinder::addInterfaces(const ProbeIntfRecord* records, int count) {
    int added = 0;
    for (int k = 0; k < count; ++k)
        if (addThisInterface(records[k])) ++added;
    return added;
}

bool InstrumentFinder::addThisInterface(const ProbeIntfRecord& record) {
    const int busKind = deviceKindOfProbe(record.busKind);
    if (busKind < 0) return false;
    const bool remote = record.remote != 0;
    const std::string host = remote ? hostOf(record.host, sizeof record.host) : InterfaceSlots::thisHost;
    // A result of 0 or more rejects the record, so an interface that collides with a configured
    // one is not entered.
    if (tree_.slots().checkConflict(who_, busKind, record.unit, remote, host, true, repaintNothing) >= 0) return false;
    return tree_.addInterfaceNode(busKind, record.unit, remote, host) != nullptr;
}

// Needs at least one record, since records[0] picks the interface to mark; both callers test the
// count and the array first. The result counts newly entered devices, not those found again.
int InstrumentFinder::addFoundInstruments(const ProbeInstrRecord* records, int count, bool singleDevice) {
    const int busKind = deviceKindOfProbe(records[0].busKind);
    if (!singleDevice) markMatchingDevs(busKind, records[0], mark);
    int added = 0;
    for (int k = 0; k < count; ++k)
        if (addThisInstrument(records[k])) ++added;
    if (!singleDevice) markMatchingDevs(busKind, records[0], resolve);
    return added;
}

bool InstrumentFinder::addThisInstrument(const ProbeInstrRecord& record) {
    const int busKind = deviceKindOfProbe(record.busKind);
    if (busKind < 0) return false;
    // A device already configured at this address is refreshed by the found action, and nothing
    // new is made.
    if (markMatchingDevs(busKind, record, found) > 0) return false;
    auto* made = dynamic_cast<IODevice*>(SysConfig::newDeviceOfBusType(busKind));
    if (!made) return false;
    Owned<IODevice> device(made);
    bool bound = false;
    escGuard(
        [&] {
            if (record.remote) device->gatewayName(hostOf(record.host, sizeof record.host).c_str());
            device->channel(record.unit);
            bound = true;
        },
        [](int) { errClear(); });
    // A unit no select code serves cannot be configured.
    if (!bound) return false;
    setAddress(*device, addressOf(record));
    // State 2 records that a search added the device, which lets a later search remove it. It
    // carries no mark, so the resolve that ends this search leaves it alone.
    device->configState(2);
    device->isLive(true);
    device->modelName(record.model);
    const std::string name = IOPath::nextNewName();
    device->name(name.c_str());
    // Ownership is given up before the device goes into the list and the tree; otherwise the local
    // holder would free it on return.
    IODevice* entered = device.release();
    IOPath::atNamePut(name.c_str(), entered);
    tree_.addNewInstrument(entered, imageFound);
    return true;
}

// A negative slot walks all local interfaces in use; a given slot is handled alone and may be
// remote. The record gets only unit, remote flag and host, enough for mark and resolve but not for
// found, which also compares the address.
int InstrumentFinder::markInterface(int slot, Mark action) {
    int touched = 0;
    for (int i = slot < 0 ? 0 : slot; i < (slot < 0 ? InterfaceSlots::count : slot + 1); ++i) {
        const InterfaceSlot& s = tree_.slots().at(i);
        if (!s.inUse() || (slot < 0 && s.remote)) continue;
        ProbeInstrRecord record{};
        record.unit = s.selectCode;
        record.remote = s.remote ? 1 : 0;
        std::snprintf(record.host, sizeof record.host, "%s", s.host.c_str());
        touched += markMatchingDevs(s.busKind, record, action);
    }
    return touched;
}

// Applies one action to the configured devices under the interface that the record names, and
// returns how many it touched. An interface without a node in the tree gives 0.
int InstrumentFinder::markMatchingDevs(int busKind, const ProbeInstrRecord& record, Mark action) {
    const bool remote = record.remote != 0;
    const int slot = tree_.slots().find(busKind, record.unit, remote, remote ? hostOf(record.host, sizeof record.host) : "");
    ManagerItem* intf = slot >= 0 ? tree_.interfaceItem(slot) : nullptr;
    if (!intf) return 0;
    int touched = 0;
    // Copied first, because removeItem() may change the interface's children while the loop runs.
    std::vector<ManagerItem*> items;
    for (const auto& child : intf->children) items.push_back(child.get());
    for (ManagerItem* item : items) {
        IODevice* device = ManagerTree::configured(*item);
        if (!device) continue;
        IODevice& d = *device;
        const int state = d.configState();
        switch (action) {
        case mark:
            // The two low bits survive, so the former state can be read back: 1 becomes 5 and 2
            // becomes 6.
            d.configState(static_cast<std::int16_t>(state | 4));
            ++touched;
            break;
        case found:
            if (d.subchannel() != addressOf(record)) break;
            if (!d.isLive()) d.isLive(true);
            // Takes the mark off and restores the former state, so 6 goes back to 2. A device at 4
            // had state 0, not confirmed, and becomes 1.
            d.configState(static_cast<std::int16_t>((state & 3) ? state & 3 : 1));
            tree_.renew(*item);
            ++touched;
            break;
        case resolve:
            if (!(state & 4)) break;
            ++touched;
            // A device at 6 was added by a search and is now missing, so it goes unless an I/O
            // object uses its name. One at 4 or 5 stays in the tree with state 0.
            if ((state & 3) == 2) {
                if (whichIoDevice(d.name()) != 0) break;
                // The tree lets go of its item before the device is freed, because the item refers
                // to the device.
                tree_.removeItem(item);
                d.free();
            } else {
                d.configState(0);
                tree_.renew(*item);
            }
            break;
        }
    }
    return touched;
}

}  // namespace qel
