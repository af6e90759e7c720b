/*
 * Holds one instrument's advanced configuration as plain values between a read and a write-back.
 * The constructor fills settings from a device, the caller edits them, and putAllConfigInto writes
 * them to a device; check does the same write on a temporary one. The plug-and-play name, prefix,
 * address and switches are also kept as first read. The write-back compares against that copy, not
 * against the target device, to decide whether a session must be closed or a driver change
 * refused.
 */
#include "instio/advancedsettings.h"

#include <algorithm>

#include "instio/busdevice.h"
#include "instio/deviceuser.h"
#include "instio/gpiodevice.h"
#include "instio/instrumentfinder.h"
#include "instio/iodevice.h"
#include "instio/plugconfigedit.h"
#include "instio/pnpaddress.h"
#include "instio/pnpdrivers.h"
#include "instio/rsdevice.h"
#include "instio/sysconfig.h"
#include "instio/vxidevice.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"

namespace qel {

namespace {

// Serves both as the entry shown for no driver and as the marker that putPnpConfigTo tests for, so
// it must stay equal to the default of pnpPrefix in AdvancedSettings.
constexpr const char* unknownDriver = "Unknown";

// Building a std::string from a null pointer is undefined, so a null device string is read as an
// empty one.
std::string advancedsettingsText(const char* s) { return s ? s : ""; }

}  // namespace

AdvancedEditor::AdvancedEditor(const IODevice& device, int address, bool editable)
    : busType_(device.busType()),
      address_(address),
      editable_(editable),
      plugAndPlay_(InstrumentFinder::whichIoDevice(device.name()) == DeviceUser::plugAndPlay),
      sourceName_(advancedsettingsText(device.name())),
      sourcePrefix_(device.vxippPrefix()),
      sourceAddress_(device.vxippAddrString()),
      sourceQuery_(device.performQuery()),
      sourceReset_(device.performReset()) {
    AdvancedSettings& s = settings;
    s.description = advancedsettingsText(device.modelName());
    s.timeout = device.timeout();
    s.live = address > 0 && device.isLive();
    s.lsbFirst = static_cast<const IOBuffer&>(device).littleEndianDevice();
    s.readTerm = advancedsettingsText(device.readTermStr());
    s.eolSequence = advancedsettingsText(device.eolSequence());
    s.arraySep = advancedsettingsText(device.arraySep());
    s.multiFieldSyntax = device.multiFieldSyntax();
    s.blockFormat = device.arrayFormat();
    // Settings of an interface the device does not have keep the defaults of AdvancedSettings,
    // such as 9600 baud for an instrument that is not serial.
    if (const auto* bus = dynamic_cast<const BusDevice*>(&device)) {
        s.eoi = bus->eoiEnabled();
        s.standard = bus->standard();
        s.binblock = bus->binblockFormat();
        s.upload = advancedsettingsText(bus->uploadStateCmndStr());
        s.download = advancedsettingsText(bus->downloadStateCmndStr());
        // The switch is not read from the device but derived: one non-empty learn string is enough
        // to turn it on.
        s.learnConfigured = !s.upload.empty() || !s.download.empty();
    }
    s.idFile = advancedsettingsText(device.idFileName());
    s.subAddress = advancedsettingsText(device.subAddress());
    s.errorChecking = device.errorChecking();
    s.incremental = device.isIncremental();
    if (const auto* gpio = dynamic_cast<const GpioDevice*>(&device)) s.dataWidth = gpio->dataWidth();
    if (const auto* serial = dynamic_cast<const RSDevice*>(&device)) {
        s.baudRate = serial->baudRate();
        s.charSize = serial->charSize();
        s.stopBits = serial->stopBits();
        s.parity = serial->parity();
        s.handshake = serial->handshake();
        s.recvBufferSize = serial->recvBufferSize();
    }
    if (const auto* vxi = dynamic_cast<const VXIDevice*>(&device)) {
        s.a16.loadFrom(*vxi);
        s.memory.loadFrom(*vxi);
    }
    // Needs the bus type and the source fields, which the initializer list has already set.
    if (hasPnpPage()) loadPnpConfig(device);
}

void AdvancedEditor::loadPnpConfig(const IODevice& device) {
    AdvancedSettings& s = settings;
    // A device without an address of its own shows one built from its bus type and subchannel.
    // sourceAddress_ stays empty, so the write-back does not take the filled-in address for a
    // change.
    s.pnpAddress = sourceAddress_.empty() ? getAddrString(busType_, device.subchannel()) : sourceAddress_;
    s.pnpPrefix = sourcePrefix_.empty() ? unknownDriver : sourcePrefix_;
    s.performQuery = sourceQuery_;
    s.performReset = sourceReset_;
    pnpDrivers_ = pnpDriverChoices();
    // The current driver may be absent from the choices; adding it lets the page show what the
    // instrument really uses.
    if (std::find(pnpDrivers_.begin(), pnpDrivers_.end(), s.pnpPrefix) == pnpDrivers_.end())
        pnpDrivers_.push_back(s.pnpPrefix);
}

// The first To/From VXIplug&play object of the instrument, its session closed; nil when
// there is none.
DeviceUser* AdvancedEditor::closePlugSession() const { return closeSessionOf(plugUsers(), sourceName_); }

void AdvancedEditor::refuseDriverChange() const {
    // The error is raised on the class record, so no particular device is needed. The explaining
    // lines go in first because the raise does not return.
    const Object& who = *IODevice::classRecord();
    for (const char* line :
         {"There are existing VXIplug&play To/From objects for this device.",
          "Changing the VXIplug&play Driver Name affects these devices adversely.",
          "These To/From devices would not be able to edit, run, or save properly.",
          "You must remove all VXIplug&play To/From objects that use ", "this device before you can modify the Driver Name."})
        who.addErrorInfo(line);
    who.errorNumberWithStrWithStrWithStr(801, "Cannot change the ", "VXIplug&play Driver Name while", " To/From objects exist.");
}

void AdvancedEditor::prefixChanged(const std::string& prefix) const {
    // Compares with what the page showed, so choosing Unknown again for an instrument without a
    // driver is no change. The test must come before closePlugSession, which closes the session as
    // a side effect of looking for a user.
    if (prefix == (sourcePrefix_.empty() ? unknownDriver : sourcePrefix_) || !plugAndPlay_) return;
    if (closePlugSession()) refuseDriverChange();
}

void AdvancedEditor::putPnpConfigTo(IODevice& device) const {
    if (busType_ != 1 && busType_ != 4) return;
    const AdvancedSettings& s = settings;
    // An empty prefix leaves the device's plug-and-play settings untouched; removing the driver
    // takes the Unknown entry instead.
    if (s.pnpPrefix.empty()) return;
    const std::string address = removeLeading0(s.pnpAddress);
    // An address counts as changed only if the instrument had one before; giving it a first
    // address closes no session.
    const bool changed = (!sourceAddress_.empty() && sourceAddress_ != address) || sourceReset_ != s.performReset ||
                         sourceQuery_ != s.performQuery;
    device.vxippAddrString(address.c_str());
    device.performReset(s.performReset);
    device.performQuery(s.performQuery);
    DeviceUser* user = changed ? closePlugSession() : nullptr;
    // A user found above is reused; otherwise the search runs here, since the driver can change
    // while address and switches stay the same. A first driver, with sourcePrefix_ empty, is not
    // refused.
    if (!sourcePrefix_.empty() && sourcePrefix_ != s.pnpPrefix && (user || closePlugSession())) refuseDriverChange();
    if (s.pnpPrefix == unknownDriver) {
        device.vxippPrefix(nullptr);
        // Also takes back the address written a few steps earlier.
        device.vxippAddrString(nullptr);
    } else {
        device.vxippPrefix(s.pnpPrefix.c_str());
    }
}

bool AdvancedEditor::hasVxiTables() const { return busType_ == 4 && SysConfig::haveVxi(); }

const char* AdvancedEditor::interfacePage() const {
    switch (busType_) {
    case 1:
    case 4: return nullptr;
    case 2: return "GPIO";
    case 3: return "Serial";
    default: return "Specific";
    }
}

void AdvancedEditor::putAllConfigInto(IODevice& device) const {
    if (!editable_) return;
    const AdvancedSettings& s = settings;
    device.modelName(s.description.c_str());
    device.timeout(s.timeout);
    // A device without a full address is written as not live, whatever the setting says.
    device.isLive(liveEditable() && s.live);
    if (hasByteOrder()) device.littleEndianDevice(s.lsbFirst);
    device.readTermStr(s.readTerm.c_str());
    device.eolSequence(s.eolSequence.c_str());
    device.multiFieldSyntax(s.multiFieldSyntax);
    device.arraySep(s.arraySep.c_str());
    device.arrayFormat(s.blockFormat);
    if (auto* bus = dynamic_cast<BusDevice*>(&device)) {
        bus->eoiEnabled(s.eoi);
        bus->standard(static_cast<std::int16_t>(s.standard));
        // An IEEE 488.2 instrument keeps its binblock and learn strings as they were.
        if (s.standard <= 0) {
            bus->binblockFormat(static_cast<std::int16_t>(s.binblock));
            // The switch wins over the texts: with it off, null is written even if upload or
            // download still hold something.
            bus->uploadStateCmndStr(s.learnConfigured ? s.upload.c_str() : nullptr);
            bus->downloadStateCmndStr(s.learnConfigured ? s.download.c_str() : nullptr);
            bus->stateSize(0);
        }
    } else if (auto* gpio = dynamic_cast<GpioDevice*>(&device)) {
        gpio->dataWidth(s.dataWidth);
    } else if (auto* serial = dynamic_cast<RSDevice*>(&device)) {
        serial->baudRate(s.baudRate);
        serial->charSize(s.charSize);
        serial->stopBits(s.stopBits);
        serial->parity(s.parity);
        serial->handshake(s.handshake);
        serial->recvBufferSize(s.recvBufferSize);
    }
    device.idFileName(s.idFile.c_str());
    device.subAddress(s.subAddress.c_str());
    device.errorChecking(s.errorChecking);
    device.isIncremental(s.incremental);
    // This step can raise 801. The settings above are then already in the device, while the VXI
    // tables below are not written.
    putPnpConfigTo(device);
    // Tested apart from the chain above, so that a device that is both a BusDevice and a VXIDevice
    // gets both sets of settings.
    if (auto* vxi = dynamic_cast<VXIDevice*>(&device); vxi && hasVxiTables()) {
        s.a16.putInto(vxi);
        s.memory.putInto(vxi);
    }
}

void AdvancedEditor::idFileChosen(const std::string& path) {
    // A null result means no relative path was found, and the chosen path is then kept as it is.
    // OwnedBlock holds the returned block until the text has been copied.
    const OwnedBlock<char> inside(sc_installrelpath(path.c_str(), installDrivers));
    settings.idFile = inside ? inside.get() : path;
}

void AdvancedEditor::check() const {
    auto* made = dynamic_cast<IODevice*>(SysConfig::newDeviceOfBusType(busType_));
    // With no IODevice for this bus type there is nothing to try the settings on, and the check
    // passes.
    if (!made) return;
    Owned<IODevice> scratch(made);
    // The plug-and-play step still works on the instrument the editor was built from: it finds
    // users by sourceName_, so a changed address or switch closes their session here too. In an
    // editor that is not editable the call returns at once.
    putAllConfigInto(*scratch);
}

}  // namespace qel
