/*
 * Finds the interface driver for a select code, or lets the user pick or configure one when there
 * is none. chooseInterfaceAt() tries the exact channel, then offers the existing drivers whose bus
 * type suits the caller, and falls back on addInterfaceByDevice(). That function repeats the
 * configuration dialogs until a device has a positive select code and a usable bus type, then
 * saves the configuration and returns the device's driver. InterfaceNeed carries the caller's
 * limits and wording through both.
 */
#include "instio/interfacechoice.h"

#include <algorithm>
#include <string>

#include "instio/deviceeditor.h"
#include "instio/ioconfigdialogs.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/object.h"

namespace qel {

namespace {

constexpr const char* mustConfigure = "An instrument must be configured to enable an interface";
constexpr const char* toQuit = "Press 'Abort' to quit";
constexpr const char* notFound = "Interface at channel %d not found";

void cautionLines(const Object* asker, std::initializer_list<const char*> lines) {
    for (const char* line : lines) asker->addCautionInfo(line);
}

}  // namespace

bool InterfaceNeed::usable(int busType) const {
    // An empty list sets no limit, so every bus type passes.
    return busTypes.empty() || std::find(busTypes.begin(), busTypes.end(), busType) != busTypes.end();
}

IODriver* chooseInterfaceAt(const Object* asker, int selectCode, const char* gateway, const InterfaceNeed& need) {
    if (IODriver* d = IODriver::atChannelAtGateway(selectCode, gateway)) return d;
    // A negative code with no driver gives null without a dialog or an error, so callers must
    // expect null. Zero goes straight to configuring a device.
    if (selectCode < 0) return nullptr;
    if (selectCode == 0) return addInterfaceByDevice(asker, need);
    std::vector<IODriver*> candidates;
    std::vector<std::string> names;
    for (int i = 0; i < IODriver::driverCount(); ++i) {
        IODriver* d = IODriver::getDriverAt(i);
        if (!need.usable(d->busType())) continue;
        // Both lists grow together, so the row returned by the list box indexes candidates
        // directly.
        candidates.push_back(d);
        names.emplace_back(d->name());
    }
    // With nobody to ask, the cautions would only ask to press buttons no one sees.
    if (!ioConfigCanAsk()) {
        asker->addErrorInfo("Use the Instrument menu choice to add appropriate device");
        const std::string code = std::to_string(selectCode);
        asker->errorNumberWithStrWithStrWithStr(801, "Driver at channel: ", code.c_str(), " not found ");
    }
    if (candidates.empty()) {
        cautionLines(asker, {mustConfigure, "No VXI, Xo-IB, Serial, or GPIO  instruments configured", toQuit,
                             "Press 'OK' to add an instrument"});
        asker->cautionWithInt(notFound, selectCode);
        return addInterfaceByDevice(asker, need);
    }
    cautionLines(asker, {toQuit, "Press 'OK' to choose another interface"});
    asker->cautionWithInt(notFound, selectCode);
    const ListChoice choice = ioConfigDialogs().listBox("Select Interface", names);
    // Without a cancel, a row outside the list means that no offered driver was picked; the typed
    // text is then quoted in the caution.
    if (!choice.cancelled && choice.row >= 0 && choice.row < static_cast<int>(candidates.size()))
        return candidates[choice.row];
    if (choice.cancelled) {
        cautionLines(asker, {mustConfigure, "Press 'OK' to add an instrument", toQuit});
        asker->cautionWithInt(notFound, selectCode);
    } else {
        cautionLines(asker, {mustConfigure, need.addAfterUnknown, toQuit});
        asker->cautionWithStr("Unknown interface %s", choice.typed.c_str());
    }
    return addInterfaceByDevice(asker, need);
}

IODriver* addInterfaceByDevice(const Object* asker, const InterfaceNeed& need) {
    IODevice* device = nullptr;
    // device starts null, so the first pass creates one. A device with select code 0 fails the
    // test and goes to the editor on the next pass; with code 12 and a usable bus type the loop
    // ends.
    for (bool first = true; !device || device->selectCode() <= 0 || !need.usable(device->busType()); first = false) {
        if (first || !device) {
            device = dynamic_cast<IODevice*>(IODevCreat::createDefaultDriverDefaultIdFileBusType(nullptr, nullptr, -1));
            continue;
        }
        // With a usable bus type, the select code is the only reason left for the loop to have
        // gone on.
        if (need.usable(device->busType())) {
            cautionLines(asker, {"Press 'OK' to add valid address", toQuit});
            asker->caution("Device must have a valid address");
        } else {
            cautionLines(asker, {"Press 'OK' to add valid instrument", toQuit});
            asker->caution(need.wrongKind);
        }
        DeviceEditor editor(*device, DeviceEditor::Mode::edit);
        device = ioConfigDialogs().deviceDialog(editor, nullptr) ? editor.accept() : nullptr;
        // A cancelled edit either ends the command here or leaves device null, which makes the
        // next pass create a new one.
        if (!device && need.stopWhenEditCancelled) escRaise(0);
    }
    SysConfig::writeSysConfig();
    IODevCreat::manager()->propagateChanges();
    return device->driver();
}

}  // namespace qel
