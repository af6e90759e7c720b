/*
 * Keeps one shared manager between the registered instruments, the tree that shows them and the
 * configuration file. Changes to the instruments set a changed mark, and saveConfig writes the
 * file only while that mark is set. The tree is built when first needed and refilled from the
 * configuration. An instrument that a program misses takes another path: it is configured in a
 * dialog loop and written at once. Errors are raised and do not return, so the order of steps
 * decides what an error leaves behind.
 */
#include "instio/iodevcreat.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "instio/deviceeditor.h"
#include "instio/deviceuser.h"
#include "instio/ioconfigdialogs.h"
#include "instio/iodevice.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "textio/iopath.h"

namespace qel {

QEL_DEFINE_CLASS(IODevCreat, nullptr, QEL_METHOD("propagateChanges", &IODevCreat::propagateChanges));

namespace {

// Guards the pointer theManager, not the manager's own state.
std::mutex managerLock;
IODevCreat* theManager = nullptr;
std::atomic<bool> wroteConfiguration{false};

std::string quoted(const char* text) { return sc_strescapeex(text, false, true, true, true); }

// The I/O objects' program texts, one per creation button.
std::string objectText(int which, const IODevice& d) {
    switch (which) {
    case 1:
        // The title is the full name with model and address, while the iopath part carries the
        // plain name, by which the instrument is looked up.
        return "(component 0 \"IODevice\"  (name " + quoted(d.fullName().c_str())
               + ")  (interface (sequence in) (sequence out))  (implementation (comp iopath " + quoted(d.name())
               + ") )  (views (icon (iconImage io.icon) ) (detail) (terminals on) (active detail) ) )";
    case 2:
        return " (component 0 \"XoIdState\"  (name \"Instrument Driver\") (interface (driver " + quoted(d.name())
               + ") (sequence in) (sequence out))  (implementation (component createFromMenu) ) (views (icon "
                 "(iconImage inst.icon)) (detail)(terminals on) (active detail) ) )";
    case 3:
        return " (component 0 \"XoIdIncr\"  (name \"Instrument Incremental Driver\")  (interface (driver "
               + quoted(d.name())
               + ") (sequence in) (sequence out))  (implementation (component createFromMenu) ) (views (icon "
                 "(iconImage io.icon) ) (detail) (terminals on) (active icon) ) )";
    case 4:
        return std::string(" (component 0 \"PnPTrans\"  (interface (sequence in) (sequence out))  (implementation    (prefix ")
               + d.vxippPrefix() + "   )    (ioDev \"" + d.name()
               + "\"   )   (createFromMenu)   )   (views (icon) (detail) (terminals on) (active detail) )  ) ";
    default: return {};
    }
}

}  // namespace

IODevCreat* IODevCreat::manager() {
    const std::lock_guard hold(managerLock);
    // Made under the lock, so two threads asking at once get the same manager.
    if (!theManager) theManager = IODevCreat::new_();
    return theManager;
}

void IODevCreat::dropManager() {
    IODevCreat* manager = nullptr;
    {
        const std::lock_guard hold(managerLock);
        manager = theManager;
        theManager = nullptr;
    }
    // Freed after the lock is given up: std::mutex is not recursive, and a call of manager()
    // during the freeing would otherwise block for ever.
    if (manager) manager->free();
}

bool IODevCreat::savedOnce() { return wroteConfiguration; }

Collection* IODevCreat::myDependentList() {
    // Asking for the list creates the manager when there is none yet.
    Collection* list = manager()->dependents();
    return list && list->size() > 0 ? list : nullptr;
}

IODevCreat* IODevCreat::propagateChanges(bool changed) {
    // Set before the dependents are told, so that they already see the new mark. Passing false
    // clears a mark that was set.
    configChanged_ = changed;
    DepObject::changed(Change::value);
    // Without a tree nothing is built here; the first call of tree() fills it from the state of
    // that moment.
    if (tree_) populateTreeView();
    return this;
}

IODevCreat* IODevCreat::addDeviceNamedAt(IOPath* device, const char* name, int selectCode) {
    // Held until the list takes it over, so a duplicate name or a select-code conflict leaves
    // nothing registered. The caller must not use the device after such an error.
    Owned<IOPath> held(device);
    if (IOPath::atName(name)) errorNumberWithStrWithStr(801, "An instrument is already named ", name);
    held->name(name);
    // Plug-and-play entries have no interface of their own.
    if (selectCode > 0) held->channel(selectCode);
    // Registered only after name and select code are accepted, and before the dependents hear of
    // it.
    IOPath::atNamePut(name, held.release());
    return propagateChanges();
}

bool IODevCreat::removeDeviceNamed(const char* name) {
    IOPath* device = IOPath::atName(name);
    if (!device) return false;
    device->free();
    propagateChanges();
    return true;
}

namespace {

// The kind a new instrument for a program starts as: the one asked for when this
// machine offers it, else the first it offers.
int startingKind(int busType) {
    const auto offered = DeviceEditor::offeredKinds();
    for (const auto& kind : offered)
        if (kind.first == busType) return busType;
    // With no kind on offer the instrument starts as GPIB (1).
    return offered.empty() ? 1 : offered.front().first;
}

}  // namespace

IOPath* IODevCreat::createDefaultDriverDefaultIdFileBusType(const char* name, const char* idFile, int busType) {
    ClassRecord* me = classRecord();
    if (!ioConfigCanAsk()) {
        // The information lines are collected first, since raising the error leaves the method.
        me->addErrorInfo("Use the Instrument menu choice to add it");
        if (idFile) {
            const std::string wanted = std::string("Device wanted ID filename ") + idFile;
            me->addErrorInfo(wanted.c_str());
        }
        const std::string missing = name ? std::string("\"") + name + "\"" : std::string("(unnamed)");
        me->errorNumberWithStrWithStr(801, "Driver for instrument not found: ", missing.c_str());
    }
    // Reached only when a user can be asked.
    return configureMissingDevice(name, busType, {idFile, nullptr});
}

IOPath* IODevCreat::configureMissingDevice(const char* name, int busType, WantedDriver wanted) {
    ClassRecord* me = classRecord();
    const std::string wantedName = name ? name : "";
    IOPath* result = nullptr;
    // The instrument a pass configured under another name: the next pass offers it again
    // under the wanted one, so that renaming it back leaves no second instrument.
    IODevice* configuring = nullptr;
    // Suppose "scope" is wanted and the user accepts the instrument as "dmm". The lookup of
    // "scope" finds nothing, dmm is remembered, and the next pass opens it for editing with
    // "scope" already filled in. Without a wanted name the first accepted instrument ends the
    // loop.
    while (!result) {
        // Abort in a caution ends the procedure with its error.
        if (name) me->cautionWithStr("Driver for \"%s\" not found.  Add it now?", wantedName.c_str());
        std::optional<DeviceEditor> editor;
        if (configuring) {
            editor.emplace(*configuring, DeviceEditor::Mode::edit);
        } else {
            editor.emplace(startingKind(busType), 0, std::string());
            // Only a new instrument gets the wanted driver files; one offered again keeps what the
            // user gave it.
            editor->wantDriver(wanted.idFile, wanted.prefix);
        }
        if (name) editor->nameChanged(wantedName);
        if (!ioConfigDialogs().deviceDialog(*editor, nullptr)) {
            // The way out of the loop after a cancel is Abort in this caution. Otherwise the next
            // pass starts with a new instrument, and one accepted earlier under another name stays
            // configured.
            me->caution("Press 'Abort' to cancel device configuration");
            configuring = nullptr;
            continue;
        }
        IODevice* accepted = editor->accept();
        // A name changed in the dialog asks again until the wanted one is configured.
        result = name ? IOPath::atName(name) : accepted;
        configuring = accepted;
    }
    SysConfig::writeSysConfig();
    // Set before the refill, because populateTreeView passes savedOnce() on and the live and found
    // marks would be dropped otherwise. A write that raises an error never gets here.
    wroteConfiguration = true;
    manager()->populateTreeView();
    return result;
}

ManagerTree& IODevCreat::tree() {
    if (!tree_) {
        tree_ = std::make_unique<ManagerTree>();
        populateTreeView();
    }
    return *tree_;
}

void IODevCreat::populateTreeView() {
    if (!tree_) tree_ = std::make_unique<ManagerTree>();
    tree_->populate(!savedOnce());
}

ManagerButtons IODevCreat::buttons() const {
    // Does not build the tree, so before its first use the default button states are answered.
    return tree_ ? tree_->buttons(!InstrumentFinder::loaded()) : ManagerButtons{};
}

FindOutcome IODevCreat::refreshDevice(bool programStopped, bool (*ask)(const IODevice&, void*), void* context) {
    InstrumentFinder finder(tree(), *this, programStopped, ask, context);
    FindOutcome outcome = finder.refresh();
    // Only ever sets the mark: a search that changed nothing must not hide an earlier unsaved
    // change.
    if (outcome.modified) configChanged_ = true;
    return outcome;
}

void IODevCreat::deleteDevice(bool programStopped) {
    ManagerTree& t = tree();
    ManagerItem* item = t.selected();
    if (item && item->kind == ManagerNode::instrument && !ManagerTree::configured(*item)) {
        // Removed elsewhere meanwhile: the tree catches up.
        populateTreeView();
    } else if (item && item->kind == ManagerNode::instrument) {
        IODevice* device = item->device;
        // Checked before anything is touched, so the error leaves instrument, tree and driver in
        // place.
        if (InstrumentFinder::whichIoDevice(device->name()) == DeviceUser::plugAndPlay) {
            addErrorInfo("There are existing VXIplug&play To/From objects using this name.");
            addErrorInfo("If you delete this device, these To/From objects");
            addErrorInfo("would not be able to edit, run, or save properly.");
            addErrorInfo("You must remove all VXIplug&play To/From objects that use ");
            addErrorInfo("this device before you can delete it.");
            errorNumberWithStrWithStrWithStr(801, "Cannot delete device '", device->name(), "' yet.");
        }
        ManagerItem* intf = item->parent;
        // Child count, select code and gateway are taken now, because removing the item and
        // freeing the device end their sources. The gateway is copied as a string for the same
        // reason.
        const bool onlyChild = intf->children.size() == 1;
        const int code = device->selectCode();
        const std::string gateway = device->gatewayName();
        // The item goes before the device, so that the tree never points at a freed one.
        t.removeItem(item);
        device->free();
        // While a program runs, the emptied interface keeps its node and slot as well as its
        // driver. It can be deleted later as an interface without children.
        if (onlyChild && programStopped) {
            IODriver::removeAtChannelAtGateway(code, gateway.c_str());
            t.slots().release(intf->slot);
            t.removeItem(intf);
        }
    } else if (item && item->kind == ManagerNode::interface && item->children.empty()) {
        // A copy, since release resets the slot and the driver is looked up by its old values
        // below.
        const InterfaceSlot slot = t.slots().at(item->slot);
        t.slots().release(item->slot);
        t.removeItem(item);
        if (programStopped) IODriver::removeAtChannelAtGateway(slot.selectCode, slot.host.c_str());
    }
    // Only marks the change: the file waits for saveConfig, and the dependents are not told from
    // here.
    configChanged_ = true;
}

std::string IODevCreat::getDevice(int which) {
    ManagerItem* item = tree().selected();
    // Runs even when the selection turns out to be no instrument.
    saveConfig();
    if (!item || item->kind != ManagerNode::instrument) return {};
    const IODevice* device = ManagerTree::configured(*item);
    // The item may be out of date in two ways: its device is gone, or its name now belongs to
    // another device. The error uses the item's name because device can be nil.
    if (!device || IOPath::atName(item->name.c_str()) != device) {
        addErrorInfo("Use the Instrument menu choice to add an instrument");
        errorNumberWithStrWithStrWithStr(801, "Device '", item->name.c_str(), "' not configured");
    }
    return objectText(which, *device);
}

void IODevCreat::saveConfig() {
    if (!configChanged_) return;
    SysConfig::writeSysConfig();
    wroteConfiguration = true;
    // Cleared last, so that a failed write is tried again by the next save.
    configChanged_ = false;
}

void IODevCreat::restoreConfig() {
    configChanged_ = false;
    SysConfig::readSysConfig();
    // The tree is filled from the configuration, so it has to follow the reading.
    populateTreeView();
}

std::string IODevCreat::documentText() { return tree().document(); }

}  // namespace qel
