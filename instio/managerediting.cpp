// The manager's Edit Interface command: moving an interface's instruments to the edited
// interface.

#include <string>
#include <vector>

#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/iodriver.h"
#include "instio/pnpaddress.h"
#include "instio/sysconfig.h"
#include "instio/vxidevice.h"
#include "runtime/owned.h"

namespace qel {

namespace {

// What a device of another bus kind takes over from the one it replaces.
struct Carried {
    std::string name, model, idFile, prefix;
    bool live = true;
    double timeout = 0;
    bool hadVisaAddress = false;
    int busType = 0;
    int subchannel = 0;
};

Carried carried(const IODevice& old) {
    return {old.name(),       old.modelName(), old.idFileName(), old.vxippPrefix(), old.isLive(), old.timeout(),
            *old.vxippAddrString() != '\0', old.busType(), old.subchannel()};
}

// A device of the edited kind under the old one's name, entered in the configuration;
// nil when that kind is not built.
IODevice* replacement(const Carried& from, const InterfaceSlot& edited) {
    auto* made = dynamic_cast<IODevice*>(SysConfig::newDeviceOfBusType(edited.busKind));
    if (!made) return nullptr;
    Owned<IODevice> device(made);
    device->name(from.name.c_str());
    device->modelName(from.model.c_str());
    device->isLive(from.live);
    device->idFileName(from.idFile.c_str());
    device->vxippPrefix(from.prefix.c_str());
    device->timeout(from.timeout);
    device->gatewayName(edited.host.c_str());
    // A GPIB instrument keeps its place on the bus as a VXI one: eight logical addresses
    // to a primary address.
    if (auto* vxi = dynamic_cast<VXIDevice*>(device.get()); vxi && from.busType == 1)
        vxi->subchannel(from.subchannel % 100 * 8);
    device->channel(edited.selectCode);
    IODevice* entered = device.release();
    IOPath::atNamePut(from.name.c_str(), entered);
    if (from.hadVisaAddress) entered->vxippAddrString(getAddrString(entered->busType(), entered->subchannel()).c_str());
    return entered;
}

}  // namespace

void IODevCreat::editInterface(int slot, const InterfaceSlot& edited, bool programStopped) {
    ManagerTree& t = tree();
    ManagerItem* old = t.interfaceItem(slot);
    if (!old || t.slots().matching(edited) == slot) return;
    const InterfaceSlot before = t.slots().at(slot);
    ManagerItem* moved = nullptr;
    if (old->children.empty()) {
        if (t.slots().find(edited.busKind, edited.selectCode, edited.remote, edited.host) < 0)
            moved = t.addInterfaceNode(edited.busKind, edited.selectCode, edited.remote, edited.host);
    } else if (before.busKind == edited.busKind) {
        std::vector<ManagerItem*> items;
        for (const auto& child : old->children) items.push_back(child.get());
        for (ManagerItem* item : items) {
            IODevice* device = ManagerTree::configured(*item);
            t.removeItem(item);
            if (!device) continue;
            device->gatewayName(edited.host.c_str());
            device->channel(edited.selectCode);
            if (ManagerItem* added = t.addNewInstrument(device)) moved = added->parent;
        }
    } else {
        // Another kind of interface: the old devices and their driver go first, so that the
        // select code is free for the new kind's driver.
        std::vector<Carried> devices;
        std::vector<ManagerItem*> items;
        for (const auto& child : old->children) items.push_back(child.get());
        for (ManagerItem* item : items) {
            if (IODevice* device = ManagerTree::configured(*item)) {
                devices.push_back(carried(*device));
                device->free();
            }
            t.removeItem(item);
        }
        if (programStopped) IODriver::removeAtChannelAtGateway(before.selectCode, before.host.c_str());
        for (const Carried& from : devices)
            if (IODevice* device = replacement(from, edited))
                if (ManagerItem* added = t.addNewInstrument(device)) moved = added->parent;
    }
    t.removeItem(old);
    t.slots().release(slot);
    if (programStopped) IODriver::removeAtChannelAtGateway(before.selectCode, before.host.c_str());
    t.select(moved);
    configChanged_ = true;
}

}  // namespace qel
