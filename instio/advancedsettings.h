#pragma once

// The advanced device configuration without its window: every setting of one instrument
// that the device dialog does not show, on the pages General, Direct I/O, the
// interface's own (Serial, GPIO or an empty Specific one), Panel Driver, Plug&play Driver
// and, for a VXI instrument, its A16 and A24/A32 tables. The settings are read from a
// device, edited as plain values and written back in one go; nothing reaches a device
// before putAllConfigInto().

#include <string>
#include <vector>

#include "instio/vxispacetable.h"

namespace qel {

class DeviceUser;
class IODevice;

struct AdvancedSettings {
    // General.
    std::string description;
    double timeout = 0;
    bool live = false;
    bool lsbFirst = false;
    // Direct I/O.
    std::string readTerm, eolSequence, arraySep;
    bool multiFieldSyntax = false;
    bool blockFormat = false;  // "Block" rather than "Linear"
    bool eoi = false;
    int standard = 0;  // 0 "IEEE 488", 1 "IEEE 488.2"
    int binblock = 0;
    bool learnConfigured = false;
    std::string upload, download;
    // Panel Driver: the file relative to the driver folder when it lies in it.
    std::string idFile, subAddress;
    bool errorChecking = true, incremental = true;
    // Plug&play Driver: the driver's prefix ("Unknown" for none), the VISA address and
    // the switches of the driver's init() call.
    std::string pnpPrefix = "Unknown", pnpAddress;
    bool performQuery = true, performReset = true;
    // GPIO and Serial.
    int dataWidth = 8;
    int baudRate = 9600, charSize = 8, stopBits = 1, parity = 0, handshake = 0, recvBufferSize = 4096;
    // VXI: the A16 registers and the A24/A32 memory locations.
    VxiSpaceTable a16{VxiSpaceTable::registers};
    VxiSpaceTable memory{VxiSpaceTable::memory};
};

class AdvancedEditor {
public:
    // address: the full address the device dialog shows (a device without one cannot be
    // live); editable in the create and edit modes only.
    AdvancedEditor(const IODevice& device, int address, bool editable);

    AdvancedSettings settings;

    bool editable() const { return editable_; }
    int busType() const { return busType_; }
    bool liveEditable() const { return editable_ && address_ > 0; }
    // GPIB and VXI instruments: EOI, conformance, binblock and learn strings.
    bool busInstrument() const { return busType_ == 1 || busType_ == 4; }
    bool hasByteOrder() const { return busType_ != 4; }
    // The A16 and A24/A32 pages: VXI instruments, while VXI is available.
    bool hasVxiTables() const;
    // "Serial", "GPIO", "Specific"; nil for GPIB and VXI, which have no interface page.
    const char* interfacePage() const;
    // Binblock and the learn-string state: only for IEEE 488 instruments.
    bool binblockEditable() const { return editable_ && settings.standard <= 0; }
    bool learnStringsEditable() const { return binblockEditable() && settings.learnConfigured; }
    // GPIB, VXI and serial instruments have a plug-and-play page.
    bool hasPnpPage() const { return busType_ == 1 || busType_ == 3 || busType_ == 4; }
    // The drivers offered: those installed with their function panel file and
    // "Unknown", the instrument's own driver added when it is not among them.
    const std::vector<std::string>& pnpDrivers() const { return pnpDrivers_; }
    // A plug-and-play object's instrument keeps its driver.
    bool pnpDriverEditable() const { return editable_ && !plugAndPlay_; }
    // Another driver chosen: 801 while a To/From VXIplug&play object uses the instrument
    // (its session closed).
    void prefixChanged(const std::string& prefix) const;
    // A driver file chosen: named relative to the driver folder when it lies in it.
    void idFileChosen(const std::string& path);

    // Writes the pages into the device in their order; an error stops there, the
    // settings before it kept. Not editable: nothing is written.
    void putAllConfigInto(IODevice& device) const;
    // The same into a scratch device of the bus type: raises what the device would.
    void check() const;

private:
    void loadPnpConfig(const IODevice& device);
    // The prefix and address the page shows, the init() switches; a changed address or
    // switch closes the session of a plug-and-play object of the instrument, a changed
    // driver is refused while there is one (the address and switches stay written).
    // "Unknown" takes the driver and the address away. GPIB and VXI instruments only.
    void putPnpConfigTo(IODevice& device) const;
    DeviceUser* closePlugSession() const;
    [[noreturn]] void refuseDriverChange() const;

    int busType_;
    int address_;
    bool editable_;
    bool plugAndPlay_;
    // The instrument the dialog was set up for, as it was: the write-back tells changes
    // of the plug-and-play settings by it.
    std::string sourceName_, sourcePrefix_, sourceAddress_;
    bool sourceQuery_, sourceReset_;
    std::vector<std::string> pnpDrivers_;
};

}  // namespace qel
