#include "instio/advancedsettings.h"

#include "instio/busdevice.h"
#include "instio/gpiodevice.h"
#include "instio/iodevice.h"
#include "instio/rsdevice.h"
#include "instio/sysconfig.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"

namespace qel {

namespace {

std::string advancedsettingsText(const char* s) { return s ? s : ""; }

}  // namespace

AdvancedEditor::AdvancedEditor(const IODevice& device, int address, bool editable)
    : busType_(device.busType()), address_(address), editable_(editable) {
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
    if (const auto* bus = dynamic_cast<const BusDevice*>(&device)) {
        s.eoi = bus->eoiEnabled();
        s.standard = bus->standard();
        s.binblock = bus->binblockFormat();
        s.upload = advancedsettingsText(bus->uploadStateCmndStr());
        s.download = advancedsettingsText(bus->downloadStateCmndStr());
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
}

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
}

void AdvancedEditor::idFileChosen(const std::string& path) {
    const OwnedBlock<char> inside(sc_installrelpath(path.c_str(), installDrivers));
    settings.idFile = inside ? inside.get() : path;
}

void AdvancedEditor::check() const {
    auto* made = dynamic_cast<IODevice*>(SysConfig::newDeviceOfBusType(busType_));
    if (!made) return;
    Owned<IODevice> scratch(made);
    putAllConfigInto(*scratch);
}

}  // namespace qel
