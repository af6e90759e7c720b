#pragma once

// The device configuration dialog without its window: one instrument's name, interface
// type, full address and gateway, for a new instrument or one of the configuration.
// Nothing reaches the configuration list or an interface driver before accept(): a
// cancelled edit (the editor destroyed without accept) leaves the configuration as it
// was and frees the devices it made.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instio/advancedsettings.h"

namespace qel {

class IODevice;

class DeviceEditor {
public:
    enum class Mode { create = 1, edit = 2, pick = 3, show = 4 };

    // A new instrument of the bus type on the select code (0: none) and host (empty: this
    // host), named with the configuration's next free name. Given a select code, a GPIB
    // instrument proposes bus address 14 and a VXI one logical address 28.
    DeviceEditor(int busType, int selectCode, const std::string& host);
    // A configured instrument, edited, picked or shown.
    explicit DeviceEditor(IODevice& device, Mode mode = Mode::edit);
    ~DeviceEditor();
    DeviceEditor(const DeviceEditor&) = delete;
    DeviceEditor& operator=(const DeviceEditor&) = delete;

    // The interface types offered, each when that kind is available.
    static std::vector<std::pair<int, std::string>> offeredKinds();
    static const char* addressLabel(int busType);
    // Raises 346 for an empty name and 345 for one a configured path has (case ignored).
    static void validDeviceName(const std::string& name);
    // The device accept() is checking against the interfaces, nil otherwise: an error
    // report names it.
    static IODevice* devEditErrorDevice();

    Mode mode() const { return mode_; }
    bool editable() const { return mode_ == Mode::create || mode_ == Mode::edit; }
    const std::string& name() const { return name_; }
    int busType() const { return busType_; }
    int address() const { return address_; }
    const std::string& gateway() const { return gateway_; }
    bool plugAndPlay() const { return plugAndPlay_; }
    // The device the fields show (a new one, or a replacement of another type).
    const IODevice& device() const { return *device_; }

    // A name was typed: checked as a new one unless it is the edited device's own (case
    // ignored). A plug-and-play instrument keeps its name: another one is refused with a
    // caution and the old name comes back.
    void nameChanged(const std::string& text);
    // Pick mode: the names offered, those of the configured instruments in the
    // configuration's order.
    static std::vector<std::string> pickableNames();
    // Pick mode: another configured instrument; 801 when there is none of that name.
    void deviceChosen(const std::string& name);
    // Another interface type: a new device of that type, keeping the panel driver file and
    // plug-and-play prefix (except for GPIO), its address 0; 999 for a type not offered.
    void busTypeChanged(int kind);
    // An address below 1 becomes 0. An instrument with a VISA address gets the one the
    // new address gives on the default interfaces, kept until accept().
    void addressChanged(double value);
    // Empty means this host.
    void gatewayChosen(const std::string& host);
    // The panel driver file and plug-and-play prefix a program wants of the new
    // instrument (nil: none), shown on the advanced pages.
    void wantDriver(const char* idFile, const char* prefix);
    const std::optional<std::string>& visaAddress() const { return visaAddress_; }

    // The session of the first To/From VXIplug&play object using the instrument of that
    // name (case ignored) is closed, so that the next run opens it with the new settings.
    static bool pnpForceInitWithName(const std::string& oldName);

    // The Advanced I/O Config dialog's settings: those applied before, else the device's,
    // with the address the fields show.
    AdvancedEditor advanced() const;
    // Its OK: the settings are checked now (an error is raised and nothing kept) and
    // written by accept(); Cancel of this dialog, or another interface type, drops them.
    void applyAdvanced(const AdvancedEditor& edited);
    bool advancedApplied() const { return advanced_.has_value(); }

    // OK: checks the name, binds the address on the gateway (refusing a select code that
    // another kind of interface holds) and enters the device in the configuration list
    // under its name, replacing the edited one. Answers the stored device. An error leaves
    // the configuration as it was and the editor able to try again or be dropped.
    IODevice* accept();

private:
    void take(IODevice* made);
    void loadConfig();
    void putConfig(IODevice& device);

    Mode mode_;
    IODevice* edited_ = nullptr;   // the configured device an edit started from
    IODevice* device_ = nullptr;   // the device worked on; owned while it is not edited_
    std::string name_;
    int busType_ = 1;
    int address_ = 0;
    int startAddress_ = 0;
    std::optional<std::string> visaAddress_;
    std::string gateway_;
    bool plugAndPlay_ = false;
    bool stored_ = false;
    std::optional<AdvancedEditor> advanced_;
};

}  // namespace qel
