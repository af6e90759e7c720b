/*
 * Collects the name, address, gateway and advanced settings for a new or existing device and puts
 * them into it only on accept. edited_ is the device being changed and device_ the one that will
 * receive the values; in an edit they are the same until a change of bus type puts a fresh device
 * in device_. accept() checks the name, calls putConfig and then renews the entry in the list of
 * names.
 */
#include "instio/deviceeditor.h"

#include <strings.h>

#include <cmath>

#include "instio/deviceuser.h"
#include "instio/instrumentfinder.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/plugconfigedit.h"
#include "instio/pnpaddress.h"
#include "instio/sysconfig.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"

namespace qel {

namespace {

// Set only while putConfig runs and null otherwise; one pointer serves all editors.
IODevice* checking = nullptr;

bool sameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// A fresh device of a type the dialog offers; 999 for any other.
IODevice* newDevice(int busType) {
    bool offered = false;
    for (const auto& kind : DeviceEditor::offeredKinds()) offered = offered || kind.first == busType;
    IOPath* made = offered ? SysConfig::newDeviceOfBusType(busType) : nullptr;
    if (!made) raiseNamed(IODevice::classRecord(), NamedError::invalidDeviceType, busType);
    return static_cast<IODevice*>(made);
}

// The select code a full address names: GPIB 714 and 71402 are 7, VXI 16028 is 16.
int selectCodeOf(int busType, int address) {
    if (address <= 0) return 0;
    switch (busType) {
    // Below 10000 the last two digits are the sub-address, from there on the last four, so 1614 is
    // select code 16. This must split in the same place as subAddressOf.
    case 1: return address < 10000 ? address / 100 : address / 10000;
    case 4: return address / 1000;
    default: return address;
    }
}

// The address on the interface a full address names: GPIB 714 is 14, 71402 is 1402, VXI 16028 is 28.
int subAddressOf(int busType, int address) {
    if (address <= 0) return 0;
    switch (busType) {
    case 1: return address < 10000 ? address % 100 : address % 10000;
    case 4: return address % 1000;
    default: return 0;
    }
}

}  // namespace

DeviceEditor::DeviceEditor(int busType, int selectCode, const std::string& host)
    : mode_(Mode::create), busType_(busType), gateway_(host.empty() ? "This host" : host) {
    take(newDevice(busType));
    name_ = IOPath::nextNewName();
    // Gives a starting address on the chosen interface: code 7 becomes 714 for type 1, and 16
    // becomes 16028 for type 4.
    if (selectCode > 0) {
        if (busType == 1) address_ = selectCode * 100 + 14;
        else if (busType == 4) address_ = selectCode * 1000 + 28;
        else address_ = selectCode;
    }
    startAddress_ = address_;
}

DeviceEditor::DeviceEditor(IODevice& device, Mode mode) : mode_(mode), edited_(&device), device_(&device) {
    name_ = device.name();
    plugAndPlay_ = mode == Mode::edit && InstrumentFinder::whichIoDevice(device.name()) == DeviceUser::plugAndPlay;
    loadConfig();
    // Must follow loadConfig, which sets address_; accept compares the two to see whether the
    // address moved.
    startAddress_ = address_;
}

DeviceEditor::~DeviceEditor() {
    // Frees only a device made here that accept has not yet stored; the edited one is left alone.
    if (!stored_ && device_ != edited_ && device_) device_->free();
}

void DeviceEditor::take(IODevice* made) {
    // Drops an earlier replacement when the type is changed twice, but leaves the edited device,
    // which stays in use if the edit is given up.
    if (device_ != edited_ && device_) device_->free();
    device_ = made;
}

void DeviceEditor::loadConfig() {
    busType_ = device_->busType();
    address_ = device_->fullAddress();
    gateway_ = device_->gatewayName();
}

std::vector<std::pair<int, std::string>> DeviceEditor::offeredKinds() {
    std::vector<std::pair<int, std::string>> kinds;
    if (SysConfig::haveXoib()) kinds.emplace_back(1, "Xo-IB");
    if (SysConfig::haveSerial()) kinds.emplace_back(3, "Serial");
    if (SysConfig::haveGpio()) kinds.emplace_back(2, "GPIO");
    if (SysConfig::haveVxi()) kinds.emplace_back(4, "VXI");
    if (SysConfig::haveTcp()) kinds.emplace_back(6, "TCP");
    return kinds;
}

const char* DeviceEditor::addressLabel(int busType) {
    switch (busType) {
    case 1: return "Address (eg 714):";
    case 4: return "Address (eg 16028):";
    default: return "Address (eg 9):";
    }
}

void DeviceEditor::validDeviceName(const std::string& name) {
    if (name.empty()) IODevice::classRecord()->errorNumber(346);
    if (NVList* list = IOPath::configList())
        for (int i = 0; i < list->size(); ++i)
            if (sameName(name, list->nameAt(i))) IODevice::classRecord()->errorNumberWithStr(345, name.c_str());
}

IODevice* DeviceEditor::devEditErrorDevice() { return checking; }

void DeviceEditor::nameChanged(const std::string& text) {
    if (plugAndPlay_ && !sameName(text, edited_->name())) {
        edited_->caution("You can't change device name for plug&play driver objects.");
        name_ = edited_->name();
        return;
    }
    // Kept before it is checked, so a refused name stays in name_ and accept checks it again. In
    // edit mode the device's own name is passed over, as the list holds it and it would be
    // reported as taken.
    name_ = text;
    if (mode_ == Mode::create || (mode_ == Mode::edit && !sameName(text, edited_->name()))) validDeviceName(text);
}

std::vector<std::string> DeviceEditor::pickableNames() {
    std::vector<std::string> names;
    if (NVList* list = IOPath::configList())
        for (int i = 0; i < list->size(); ++i)
            if (dynamic_cast<IODevice*>(list->valueAt(i)) && list->nameAt(i)) names.emplace_back(list->nameAt(i));
    return names;
}

void DeviceEditor::deviceChosen(const std::string& name) {
    auto* chosen = dynamic_cast<IODevice*>(IOPath::atName(name.c_str()));
    if (!chosen) {
        IODevice::classRecord()->addErrorInfo("Use Instruments menu choice to add an instrument");
        IODevice::classRecord()->errorNumberWithStrWithStrWithStr(801, "Device '", name.c_str(), "' not configured");
    }
    name_ = chosen->name();
    if (chosen == device_) return;
    edited_ = device_ = chosen;
    loadConfig();
}

void DeviceEditor::busTypeChanged(int kind) {
    if (plugAndPlay_) pnpForceInitWithName(edited_->name());
    if (kind == busType_) return;
    // Both strings are copied before take() may free the old device. newDevice also comes before
    // take(), so an error there leaves the old device in place.
    const std::string idFile = device_->idFileName();
    const std::string prefix = device_->vxippPrefix();
    IODevice* made = newDevice(kind);
    take(made);
    advanced_.reset();
    if (kind != 2) {
        if (!idFile.empty()) made->idFileName(idFile.c_str());
        if (!prefix.empty()) made->vxippPrefix(prefix.c_str());
    }
    busType_ = kind;
    // An address of the old type can't be carried over, since each type splits its digits in its
    // own way.
    address_ = 0;
    visaAddress_.reset();
}

void DeviceEditor::addressChanged(double value) {
    const double whole = std::trunc(value);
    // 714.9 becomes 714. Values below 1, above the int range or not a number become 0, which
    // stands for no address.
    address_ = whole >= 1 && whole <= 2147483647.0 ? static_cast<int>(whole) : 0;
    if (!*device_->vxippAddrString()) return;
    visaAddress_ = getAddrString(busType_, subAddressOf(busType_, address_));
    if (advanced_) advanced_->settings.pnpAddress = *visaAddress_;
}

void DeviceEditor::gatewayChosen(const std::string& host) { gateway_ = host.empty() ? "This host" : host; }

void DeviceEditor::wantDriver(const char* idFile, const char* prefix) {
    if (mode_ != Mode::create) return;
    if (idFile && *idFile) device_->idFileName(idFile);
    if (prefix && *prefix) device_->vxippPrefix(prefix);
}

bool DeviceEditor::pnpForceInitWithName(const std::string& oldName) {
    closeSessionOf(plugUsers(), oldName);
    return true;
}

AdvancedEditor DeviceEditor::advanced() const {
    AdvancedEditor made(*device_, address_, editable());
    // Settings already applied win over an address made by addressChanged. The caller gets a copy,
    // which counts only once it is given to applyAdvanced.
    if (advanced_) made.settings = advanced_->settings;
    else if (visaAddress_) made.settings.pnpAddress = *visaAddress_;
    return made;
}

void DeviceEditor::applyAdvanced(const AdvancedEditor& edited) {
    // Settings taken before a change of bus type are dropped. check() comes before the assignment,
    // so settings it refuses by an error leave the earlier ones.
    if (!edited.editable() || edited.busType() != busType_) return;
    edited.check();
    advanced_ = edited;
}

void DeviceEditor::putConfig(IODevice& device) {
    struct Naming {
        explicit Naming(IODevice& d) { checking = &d; }
        ~Naming() { checking = nullptr; }
    } naming(device);
    // The conflict test comes before any change to the device. An address of 0 gives code 0 and
    // skips it.
    const int code = selectCodeOf(busType_, address_);
    if (code > 0)
        IODevCreat::manager()->tree().slots().checkConflict(device, busType_, code, isRemoteHost(gateway_), gateway_,
                                                            false);
    const std::string before = device.gatewayName();
    // The gateway goes in ahead of the address and is put back if the address is refused, so that
    // an error there doesn't leave half of the change.
    device.gatewayName(gateway_.c_str());
    try {
        device.fullAddress(address_);
    } catch (...) {
        device.gatewayName(before.c_str());
        throw;
    }
    if (visaAddress_) device.vxippAddrString(visaAddress_->c_str());
    if (advanced_) advanced_->putAllConfigInto(device);
    if (device.selectCode() <= 0) device.isLive(false);
}

IODevice* DeviceEditor::accept() {
    const bool renamed = mode_ == Mode::edit && !sameName(name_, edited_->name());
    if (mode_ == Mode::create || renamed) validDeviceName(name_);
    const std::string oldName = edited_ ? edited_->name() : "";
    // Can throw, so it comes before the list of names is touched; a refusal leaves the old entry
    // there.
    putConfig(*device_);
    if (edited_ && edited_ != device_) {
        edited_->free();
        edited_ = nullptr;
    } else if (edited_) {
        // Removed under the old name, or a rename would leave two entries for one device.
        IOPath::removeName(edited_->name());
    }
    device_->name(name_.c_str());
    IOPath::atNamePut(name_.c_str(), device_);
    stored_ = true;
    if (plugAndPlay_ && address_ != startAddress_) pnpForceInitWithName(oldName);
    return device_;
}

}  // namespace qel
