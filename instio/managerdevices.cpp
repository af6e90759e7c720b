// The manager's Add Instrument and Edit Instrument commands.

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "instio/deviceeditor.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/iodriver.h"

namespace qel {

// Starts from bus kind 1, select code 0 on this host and refines that from the selected item. An
// instrument that the configuration list no longer holds leaves the starting values as they are.
InterfaceSlot IODevCreat::newInstrumentDefaults() {
    InterfaceSlot proposal{1, 0, false, InterfaceSlots::thisHost};
    ManagerTree& t = tree();
    const ManagerItem* item = t.selected();
    if (!item) return proposal;
    switch (item->kind) {
    case ManagerNode::root: proposal.selectCode = t.slots().defaultGpibSelectCode(); break;
    case ManagerNode::interface: proposal = t.slots().at(item->slot); break;
    case ManagerNode::instrument:
        if (const IODevice* device = ManagerTree::configured(*item)) {
            proposal.busKind = device->busType();
            // A negative select code is proposed as 0, the same clamping addNewInstrument uses
            // when it looks for the interface.
            proposal.selectCode = std::max(device->selectCode(), 0);
            proposal.remote = isRemoteHost(device->gatewayName());
            proposal.host = device->gatewayName();
        }
        break;
    }
    return proposal;
}

IODevice* IODevCreat::addDevice(DeviceDialog dialog, void* context) {
    const InterfaceSlot proposal = newInstrumentDefaults();
    DeviceEditor editor(proposal.busKind, proposal.selectCode, proposal.remote ? proposal.host : std::string());
    if (!dialog(editor, context)) return nullptr;
    IODevice* device = editor.accept();
    ManagerTree& t = tree();
    t.select(t.addNewInstrument(device));
    configChanged_ = true;
    return device;
}

// The select code, state and gateway are read before the editor runs, because accept may change
// them and the move is judged against the old values.
IODevice* IODevCreat::editDevice(bool programStopped, DeviceDialog dialog, void* context) {
    ManagerTree& t = tree();
    ManagerItem* item = t.selected();
    IODevice* device = item && item->kind == ManagerNode::instrument ? ManagerTree::configured(*item) : nullptr;
    if (!device) return nullptr;
    const int code = device->selectCode();
    const int state = device->configState() & 3;
    const std::string gateway = device->gatewayName();

    DeviceEditor editor(*device);
    if (!dialog(editor, context)) return nullptr;
    IODevice* stored = editor.accept();

    const bool stayed = ::strcasecmp(stored->gatewayName(), gateway.c_str()) == 0 && stored->selectCode() == code;
    ManagerItem* intf = item->parent;
    // Must be worked out while the item is still in the tree: one child means the edited
    // instrument was alone there.
    const bool leftEmpty = !stayed && intf->children.size() == 1;
    // An instrument that stayed on its interface goes from state 2 to 1 and otherwise keeps its
    // state; one that moved starts again at 0.
    stored->configState(static_cast<std::int16_t>(stayed ? (state == 2 ? 1 : state) : 0));
    // Destroys item, which is why its parent was fetched above.
    t.removeItem(item);
    if (leftEmpty && programStopped) {
        IODriver::removeAtChannelAtGateway(code, gateway.c_str());
        // The slot number is read from intf, so the release comes before the node is deleted.
        t.slots().release(intf->slot);
        t.removeItem(intf);
    }
    t.select(t.addNewInstrument(stored));
    configChanged_ = true;
    return stored;
}

}  // namespace qel
