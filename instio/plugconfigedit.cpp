/*
 * Lists, edits and deletes the plug-and-play devices of the configuration list and protects the
 * To/From objects that use them. Such objects refer to a device by name, so plugUsers collects
 * them and the other functions match names with case ignored. Deleting a device, renaming it or
 * changing its driver is refused while a user exists. PlugEditor copies a device's settings into
 * its own fields, and accept checks them and writes them back. A changed setting also closes the
 * user's driver session.
 */
#include "instio/plugconfigedit.h"

#include <strings.h>

#include <algorithm>

#include "instio/deviceeditor.h"
#include "instio/deviceuser.h"
#include "instio/ioconfigdialogs.h"
#include "instio/iodevcreat.h"
#include "instio/ppdevice.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/nvlist.h"

namespace qel {

namespace {

bool plugSameName(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

DeviceUser* userOf(const std::vector<DeviceUser*>& users, const std::string& name) {
    for (DeviceUser* user : users)
        if (plugSameName(user->usedDeviceName(), name)) return user;
    return nullptr;
}

// Visits the entries that are both a PPDevice and of bus type 5; without a list it visits nothing.
// The walk goes by index, so visit must not add or remove entries.
template <class Visit>
void forEachPlugDevice(Visit visit) {
    NVList* list = IOPath::configList();
    if (!list) return;
    for (int i = 0; i < list->size(); ++i)
        if (auto* device = dynamic_cast<PPDevice*>(list->valueAt(i)); device && device->busType() == 5) visit(*device);
}

}  // namespace

// Answers the user found even when closing its session raised an error, and null when nobody uses
// the name.
DeviceUser* closeSessionOf(const std::vector<DeviceUser*>& users, const std::string& name) {
    DeviceUser* user = userOf(users, name);
    // A session closed for new settings must not stop the edit that closed it.
    if (user) escGuard([&] { user->closeDriverSession(); }, [](int) { errClear(); });
    return user;
}

std::vector<PlugLine> plugConfiguredLines(bool withPrefixOnly) {
    std::vector<PlugLine> lines;
    forEachPlugDevice([&](PPDevice& device) {
        if (!withPrefixOnly || device.vxippPrefix()) lines.push_back({device.fullName(), device.name()});
    });
    std::sort(lines.begin(), lines.end(), [](const PlugLine& a, const PlugLine& b) { return a.fullName < b.fullName; });
    return lines;
}

bool haveVXIppConfigured() { return !plugConfiguredLines(true).empty(); }

// The pointers are borrowed and the list is a snapshot: objects made later are not in it.
std::vector<DeviceUser*> plugUsers() {
    std::vector<DeviceUser*> users;
    Collection* dependents = IODevCreat::myDependentList();
    for (int i = 0; dependents && i < dependents->size(); ++i)
        if (auto* user = dynamic_cast<DeviceUser*>(dependents->at(i)); user && user->deviceUse() == DeviceUser::plugAndPlay)
            users.push_back(user);
    return users;
}

// A name held by another kind of device counts as not found too. The dereference relies on
// errNamed not returning.
PPDevice& plugDeviceNamed(const std::string& name) {
    auto* device = dynamic_cast<PPDevice*>(IOPath::atName(name.c_str()));
    if (!device) errNamed(NamedError::plugDeviceNotFound, name);
    return *device;
}

void deletePlugDevice(const std::string& name, const std::vector<DeviceUser*>& users) {
    PPDevice& device = plugDeviceNamed(name);
    // The information lines are gathered first and belong to the error raised after them, which
    // leaves the function with the device untouched.
    if (userOf(users, name)) {
        errAddInfo("There are existing VXIplug&play To/From objects using this name.");
        errAddInfo("If you delete this device, these To/From objects");
        errAddInfo("would not be able to edit, run, or save properly.");
        errAddInfo("You must remove all VXIplug&play To/From objects that use ");
        errAddInfo("this device before you can delete it.");
        errNumberWithStrStrStr(801, "Cannot delete device '", name.c_str(), "' yet.");
    }
    // The name goes first so that the configuration list never holds a freed device.
    IOPath::removeName(name.c_str());
    device.free();
}

IOPath* createDefaultDriverDefaultDirectory(const char* name, const char* directory) {
    // An empty directory is treated like none at all.
    const bool wanted = directory && *directory;
    if (!ioConfigCanAsk()) {
        errAddInfo("Use the Instrument menu choice to add it");
        if (wanted) errAddInfo(("Device wanted VXIplug&play directory " + std::string(directory)).c_str());
        errNumberWithStrStrStr(801, "Driver for \"", name ? name : "", "\" not found ");
    }
    return IODevCreat::configureMissingDevice(name, 4, {nullptr, wanted ? directory : nullptr});
}

std::string plugCreateText(const std::string& name) {
    PPDevice& device = plugDeviceNamed(name);
    // Uses the name stored in the device rather than the spelling passed in; a device without a
    // prefix gets an empty one.
    return std::string(" (component 0 \"PnPTrans\"  (interface (sequence in) (sequence out))  (implementation    (prefix ") +
           (device.vxippPrefix() ? device.vxippPrefix() : "") + "   )    (ioDev \"" + device.name() +
           "\"   )   (createFromMenu)   )   (views (icon) (detail) (terminals on) (active detail) )  ) ";
}

PlugEditor::PlugEditor(PPDevice* device) : device_(device), isNew_(device == nullptr) {
    if (isNew_) {
        // The new device is not entered in the configuration list here. Until accept does that,
        // the editor owns it.
        device_ = static_cast<PPDevice*>(PPDevice::new_());
        device_->name(IOPath::nextNewName());
    }
    name = device_->name();
    // A missing prefix or address becomes an empty string in the fields.
    prefix = device_->vxippPrefix() ? device_->vxippPrefix() : "";
    address = device_->vxippAddrString() ? device_->vxippAddrString() : "";
    performQuery = device_->performQuery();
    performReset = device_->performReset();
}

PlugEditor::~PlugEditor() {
    // Frees only a device that this editor made and accept neither entered nor gave up; an
    // existing device is left alone.
    if (isNew_ && device_) device_->free();
}

// Enters the device under its new name first, then stores the settings and last the driver prefix.
// Answers null when the prefix is empty, in which case the device is gone.
PPDevice* PlugEditor::accept(const std::vector<DeviceUser*>& users) {
    const std::string old = device_->name();
    if (isNew_) {
        DeviceEditor::validDeviceName(name);
    } else if (!plugSameName(old, name)) {
        DeviceEditor::validDeviceName(name);
        // Users are looked up under the old name, the one they still refer to, and the refusal
        // comes before the list is changed.
        if (userOf(users, old)) {
            errAddInfo("Changing the name of this device effectively deletes the old device.");
            errAddInfo("There are existing To/From objects using this name.");
            errAddInfo("If this device were deleted, these To/From objects");
            errAddInfo("would not be able to edit, run, or save properly.");
            errAddInfo("Therefore this name cannot be changed.");
            errAddInfo("You must remove all VXIplug&play To/From objects that use ");
            errAddInfo("this device before you can delete it.");
            errNumberWithStrStrStr(801, "VXIplug&play To/From objects exist for '", old.c_str(), "', cannot delete yet.");
        }
        IOPath::removeName(old.c_str());
    } else {
        // The names differ at most in case. The entry is still removed and made again, so that
        // "dvm" can become "DVM".
        IOPath::removeName(old.c_str());
    }
    device_->name(name.c_str());
    IOPath::atNamePut(name.c_str(), device_);
    PPDevice* device = device_;
    if (prefix.empty()) {
        // Takes back the entry made just above. This applies to an existing device as well, which
        // is then removed and freed.
        IOPath::removeName(name.c_str());
        closeSessionOf(users, name);
        // Cleared so that the destructor does not free the device a second time.
        device_ = nullptr;
        device->caution("Driver Directory not set, device will not be added");
        device->free();
        return nullptr;
    }
    // The configuration list holds the device from here on. This has to be set before the refusal
    // further down, or the destructor could free a listed device.
    isNew_ = false;
    bool changed = false;
    // A device that has no address yet counts as changed, even when the field is empty.
    if (!device->vxippAddrString() || address != device->vxippAddrString()) {
        device->vxippAddrString(address.c_str());
        changed = true;
    }
    if (performQuery != device->performQuery()) {
        device->performQuery(performQuery);
        changed = true;
    }
    if (performReset != device->performReset()) {
        device->performReset(performReset);
        changed = true;
    }
    // One closing serves all three settings, after the last of them is stored.
    if (changed) closeSessionOf(users, name);
    if (device->vxippPrefix() && prefix == device->vxippPrefix()) return device;
    // The address, query and reset settings are already stored at this point and stay so when the
    // new driver is refused.
    if (userOf(users, name)) {
        closeSessionOf(users, name);
        errAddInfo("There are existing VXIplug&play To/From objects for this device.");
        errAddInfo("Changing the VXIplug&play Driver Name affects these devices adversely.");
        errAddInfo("These To/From devices would not be able to edit, run, or save properly.");
        errAddInfo("You must remove all VXIplug&play To/From objects that use ");
        errAddInfo("this device before you can modify the Driver Name.");
        errNumberWithStrStrStr(801, "Cannot change the ", "VXIplug&play Driver Name while", " To/From objects exist.");
    }
    device->vxippPrefix(prefix.c_str());
    return device;
}

}  // namespace qel
