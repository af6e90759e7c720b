/*
 * Keeps a three-level tree of root, interfaces and instruments that follows the configuration
 * list. populate rebuilds it by handing each listed device to addNewInstrument, which finds the
 * interface through slots_ or makes it, and insertSorted places the node by its text. Items only
 * borrow their devices, so code that reads one later first asks configured whether the list still
 * holds it. selected_ points into the tree and has to be moved whenever the node it points to is
 * destroyed. The buttons and the printed document are worked out from the tree on request.
 */
#include "instio/managertree.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "instio/iodevice.h"
#include "instio/sysconfig.h"
#include "runtime/nvlist.h"

namespace qel {

namespace {

// Longest interface text in characters; addInterfaceNode cuts off the rest. Two long host names
// may then look alike, but their slots still tell the interfaces apart.
constexpr std::size_t interfaceTextLimit = 63;

// The number an instrument item shows for its address.
long addressNumber(const IODevice& device) {
    // A negative select code counts as 0.
    const long code = std::max(device.selectCode(), 0);
    const long sub = device.subchannel();
    switch (device.busType()) {
    // Two digits are kept for a plain subchannel and four for a longer one: code 7 with 22 gives
    // 722, code 7 with 2201 gives 72201.
    case 1: return sub < 100 ? code * 100 + sub : code * 10000 + sub;
    // Three digits are kept for the subchannel: code 16 with 24 gives 16024.
    case 4: return code * 1000 + sub;
    default: return code;
    }
}

bool caseEqual(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

ManagerTree::ManagerTree() : root_(std::make_unique<ManagerItem>()) {
    root_->text = "My configuration";
    selected_ = root_.get();
}

bool ManagerTree::isRemote(const IODevice& device) { return isRemoteHost(device.gatewayName()); }

// Only the two low bits count, so 6 shows as found; 0 and 3 both show as configured.
int ManagerTree::imageOfState(int state) {
    switch (state & 3) {
    case 1: return imageLive;
    case 2: return imageFound;
    default: return imageConfigured;
    }
}

std::string ManagerTree::makeItemText(const IODevice& device) {
    std::string text = std::string(device.name()) + "(" + device.modelName() + "@";
    text += device.isLive() ? std::to_string(addressNumber(device)) : std::string("(NOT LIVE)");
    text += isRemote(device) ? "[on " + std::string(device.gatewayName()) + "])" : std::string(")");
    return text;
}

void ManagerTree::populate(bool resetStates) {
    // The focus to take up again.
    const ManagerNode focusKind = selected_ ? selected_->kind : ManagerNode::root;
    // Copied as text because the selected node itself is destroyed by the clearing below.
    const std::string focusText = selected_ ? selected_->text : std::string();
    root_->children.clear();
    // The slots are emptied along with the nodes, since addNewInstrument would otherwise find a
    // slot whose node is gone.
    slots_.freeAll();
    selected_ = root_.get();
    if (NVList* list = IOPath::configList())
        for (int i = 0; i < list->size(); ++i) {
            auto* device = dynamic_cast<IODevice*>(list->valueAt(i));
            if (!device) continue;
            // Has to come before the item is made, which picks its image from the state.
            if (resetStates) device->configState(0);
            addNewInstrument(device);
        }
    // The root is already selected. For the other kinds it also stays selected when no item
    // matches, for instance an interface that had no instruments and so was not rebuilt.
    if (focusKind == ManagerNode::root) return;
    for (const auto& intf : root_->children) {
        if (focusKind == ManagerNode::interface && caseEqual(intf->text, focusText)) selected_ = intf.get();
        for (const auto& instrument : intf->children)
            if (focusKind == ManagerNode::instrument && caseEqual(instrument->text, focusText)) selected_ = instrument.get();
    }
}

// The children must already be in text order for the binary search. An equal text goes after those
// present, and the comparison heeds case, so "Scope" comes before "dvm". Nodes are held by
// pointer, so inserting one leaves the addresses of the others valid.
ManagerItem* ManagerTree::insertSorted(ManagerItem& parent, std::unique_ptr<ManagerItem> item) {
    item->parent = &parent;
    const auto at = std::upper_bound(parent.children.begin(), parent.children.end(), item->text,
                                     [](const std::string& text, const auto& other) { return text < other->text; });
    return parent.children.insert(at, std::move(item))->get();
}

ManagerItem* ManagerTree::interfaceItem(int slot) {
    for (const auto& intf : root_->children)
        if (intf->slot == slot) return intf.get();
    return nullptr;
}

// Compares addresses without touching the device, so it also works for one that has already been
// freed.
ManagerItem* ManagerTree::itemOf(const IODevice* device) {
    for (const auto& intf : root_->children)
        for (const auto& instrument : intf->children)
            if (instrument->device == device) return instrument.get();
    return nullptr;
}

// Does not look for an existing node of the same interface, so a caller searches slots_ first.
ManagerItem* ManagerTree::addInterfaceNode(int busKind, int selectCode, bool remote, const std::string& host) {
    const int slot = slots_.firstEmpty();
    if (slot < 0) return nullptr;
    const char* type = SysConfig::textForBusType(busKind);
    std::string text = std::string(type ? type : "") + std::to_string(selectCode);
    if (remote) text += " at " + host;
    if (text.size() > interfaceTextLimit) text.resize(interfaceTextLimit);
    InterfaceSlot& s = slots_.at(slot);
    s.busKind = busKind;
    s.selectCode = selectCode;
    s.remote = remote;
    // A local slot gets the standard host name, whatever host was passed.
    s.host = remote ? host : InterfaceSlots::thisHost;
    auto item = std::make_unique<ManagerItem>();
    item->kind = ManagerNode::interface;
    item->slot = slot;
    item->text = std::move(text);
    item->image = imageInterface;
    return insertSorted(*root_, std::move(item));
}

ManagerItem* ManagerTree::addNewInstrument(IODevice* device, int image) {
    if (!device || device->busType() == 5) return nullptr;
    const bool remote = isRemote(*device);
    // Devices with a negative select code gather under interface 0 of their bus kind.
    const int code = std::max(device->selectCode(), 0);
    const int slot = slots_.find(device->busType(), code, remote, device->gatewayName());
    ManagerItem* parent = slot >= 0 ? interfaceItem(slot) : addInterfaceNode(device->busType(), code, remote, device->gatewayName());
    // Every slot in use: the instrument waits for the next filling of the tree.
    if (!parent) return nullptr;
    auto item = std::make_unique<ManagerItem>();
    item->kind = ManagerNode::instrument;
    item->device = device;
    item->name = device->name();
    item->text = makeItemText(*device);
    // An image other than imageConfigured overrides the one of the state.
    item->image = image != imageConfigured ? image : imageOfState(device->configState());
    return insertSorted(*parent, std::move(item));
}

void ManagerTree::removeItem(ManagerItem* item) {
    if (!item || item == root_.get()) return;
    // Walks up from the selection, so that deleting an interface also catches a selected
    // instrument below it. This must happen before the erase, or selected_ would point to a
    // destroyed node.
    for (ManagerItem* at = selected_; at; at = at->parent)
        if (at == item) {
            selected_ = item->parent;
            break;
        }
    auto& siblings = item->parent->children;
    // Destroys the item with its subtree. The devices are left alone and an interface's slot stays
    // taken, so the caller releases it.
    std::erase_if(siblings, [&](const auto& child) { return child.get() == item; });
}

// Looks for the pointer in the list and does not dereference it, so an item whose device was freed
// can be asked about.
IODevice* ManagerTree::configured(const ManagerItem& item) {
    NVList* list = IOPath::configList();
    if (!item.device || !list) return nullptr;
    for (int i = 0; i < list->size(); ++i)
        if (list->valueAt(i) == item.device) return item.device;
    return nullptr;
}

// The name recorded in the item stays as it was when the item was made.
void ManagerTree::renew(ManagerItem& item) {
    if (!configured(item)) return;
    item.text = makeItemText(*item.device);
    item.image = imageOfState(item.device->configState());
}

ManagerButtons ManagerTree::buttons(bool finderUnavailable) const {
    ManagerButtons b;
    b.add = "Add Instrument...";
    b.remove = "Delete Instrument";
    b.edit = "Edit Instrument...";
    b.find = "Find Instruments";
    b.addOn = true;
    const ManagerItem* item = selected_ ? selected_ : root_.get();
    switch (item->kind) {
    case ManagerNode::root: b.findOn = true; break;
    case ManagerNode::interface: {
        const int kind = slots_.at(item->slot).busKind;
        b.remove = "Delete Interface";
        // Only an interface without instruments can be deleted.
        b.removeOn = item->children.empty();
        b.edit = "Edit Interface...";
        b.editOn = true;
        b.findOn = kind == 1 || kind == 4;
        break;
    }
    case ManagerNode::instrument: {
        const IODevice* device = configured(*item);
        // A device that has left the list keeps just the Add button enabled.
        if (!device) break;
        const IODevice& d = *device;
        const bool gpibOrVxi = d.busType() == 1 || d.busType() == 4;
        b.removeOn = b.editOn = true;
        b.find = "Auto Configure";
        b.findOn = gpibOrVxi;
        b.directIO = true;
        b.panelDriver = b.componentDriver = *d.idFileName() != '\0';
        b.plugPlay = gpibOrVxi && *d.vxippPrefix() && *d.vxippAddrString();
        break;
    }
    }
    // Comes last so that it overrides whatever the selection allowed.
    if (finderUnavailable) b.findOn = false;
    return b;
}

void ManagerTree::printItem(std::string& out, const ManagerItem& item, int level) const {
    // The root is indented by 2 spaces, an interface by 4 and an instrument by 6; its details
    // follow at 8 and 10.
    const std::string indent(static_cast<std::size_t>(2 * level + 2), ' ');
    out += indent + item.text + "\n";
    if (const IODevice* d = configured(item)) {
        const std::string more = indent + "  ", most = indent + "    ";
        if (*d->vxippPrefix()) {
            out += more + "Plug&play Driver: " + d->vxippPrefix() + "\n";
            if (*d->vxippAddrString()) out += more + "VISA address: " + d->vxippAddrString() + "\n";
        }
        if (*d->idFileName()) out += more + "Panel Driver: " + d->idFileName() + "\n";
        char seconds[48];
        // Prints six decimals: a timeout of 5 appears as 5.000000.
        std::snprintf(seconds, sizeof seconds, "%f", d->timeout());
        out += most + "Timeout (sec): " + seconds + "\n";
        if (d->busType() != 4) out += most + "Byte ordering: " + (static_cast<const IOBuffer*>(d)->littleEndianDevice() ? "LSB" : "MSB") + "\n";
    }
    for (const auto& child : item.children) printItem(out, *child, level + 1);
}

std::string ManagerTree::document() const {
    std::string out = "I/O Configuration\n";
    printItem(out, *root_, 0);
    return out + "\n";
}

}  // namespace qel
