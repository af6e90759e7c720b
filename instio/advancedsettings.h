#pragma once

// The advanced device configuration without its window: every setting of one instrument
// that the device dialog does not show, on the pages General, Direct I/O, the
// interface's own (Serial, GPIO or an empty Specific one) and Panel Driver. The settings are read from a
// device, edited as plain values and written back in one go; nothing reaches a device
// before putAllConfigInto().

#include <string>

namespace qel {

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
    // GPIO and Serial.
    int dataWidth = 8;
    int baudRate = 9600, charSize = 8, stopBits = 1, parity = 0, handshake = 0, recvBufferSize = 4096;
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
    // "Serial", "GPIO", "Specific"; nil for GPIB and VXI, which have no interface page.
    const char* interfacePage() const;
    // Binblock and the learn-string state: only for IEEE 488 instruments.
    bool binblockEditable() const { return editable_ && settings.standard <= 0; }
    bool learnStringsEditable() const { return binblockEditable() && settings.learnConfigured; }
    // A driver file chosen: named relative to the driver folder when it lies in it.
    void idFileChosen(const std::string& path);

    // Writes the pages into the device in their order; an error stops there, the
    // settings before it kept. Not editable: nothing is written.
    void putAllConfigInto(IODevice& device) const;
    // The same into a scratch device of the bus type: raises what the device would.
    void check() const;

private:
    int busType_;
    int address_;
    bool editable_;
};

}  // namespace qel
