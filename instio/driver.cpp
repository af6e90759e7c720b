/*
 * Keeps the loaded drivers in one list, found by device name, and carries values, resets and saved
 * states from the objects using them to the instrument. A driver is built by reading its device's
 * settings, loading the records those settings name and joining an interpreter to a bus that looks
 * the device up again at each transfer. Two marks steer what is sent later: currentVector_, the
 * user whose state the instrument holds, and resetNeeded_, which asks for INITIALIZE before a
 * state is recalled. The last user to leave destroys the driver, so its pointer must not be used
 * after that.
 */
#include "instio/driver.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "instio/driverfile.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

// Owns the drivers. The list holds pointers, so a Driver* handed out stays good while other
// drivers are added, and ends with its own entry.
std::vector<std::unique_ptr<Driver>>& registry() {
    static std::vector<std::unique_ptr<Driver>> drivers;
    return drivers;
}

// A path of that name that is not an IODevice gives nil, just as a missing name does.
IODevice* configuredDevice(const std::string& name) { return dynamic_cast<IODevice*>(IOPath::atName(name.c_str())); }

[[noreturn]] void notConfigured(const std::string& name) {
    errAddInfo("Add instrument via the Instrument menu choice");
    errNumberWithStrStrStr(801, "Device '", name.c_str(), "' not configured");
}

// Each transfer goes to the device configured under the driver's name at that moment, so
// that a device removed from the configuration is reported rather than used.
class ConfiguredBus : public DriverBus {
public:
    // Runs while the driver is still being constructed, so it may only keep the reference. The
    // driver owns this bus, so the reference lasts as long as the bus does.
    explicit ConfiguredBus(const Driver& driver) : driver_(driver) {}
    bool live() const override { return driver_.ioDevice()->isLive(); }
    void setLive(bool on) override { driver_.ioDevice()->isLive(on); }
    // The base keeps the number for address(), the device gets it as its full address, and live
    // mode follows from it: 709 turns the device live, 0 turns it off.
    void setAddress(long address) override {
        DriverBus::setAddress(address);
        driver_.setDeviceAddress(address);
        setLive(address > 0);
    }
    double timeout() const override { return driver_.ioDevice()->timeout(); }
    void setTimeout(double seconds) override { driver_.ioDevice()->timeout(seconds); }
    void write(const std::string& bytes, bool end) override { DeviceBus(driver_.ioDevice()).write(bytes, end); }
    bool readByte(unsigned char& byte, bool& end) override { return DeviceBus(driver_.ioDevice()).readByte(byte, end); }
    // A block in the device's own reads, not a byte at a time.
    int readBytes(unsigned char* into, int count, bool stopAtEnd, bool& end) override {
        return DeviceBus(driver_.ioDevice()).readBytes(into, count, stopAtEnd, end);
    }
    void command(Command c) override { DeviceBus(driver_.ioDevice()).command(c); }
    int serialPoll() override { return DeviceBus(driver_.ioDevice()).serialPoll(); }
    bool needSwap() const override { return DeviceBus(driver_.ioDevice()).needSwap(); }

private:
    const Driver& driver_;
};

}  // namespace

Driver::Driver(std::string deviceName)
    : deviceName_(std::move(deviceName)), bus_(std::make_unique<ConfiguredBus>(*this)) {}

Driver::~Driver() = default;

int Driver::numDrivers() { return static_cast<int>(registry().size()); }

Driver* Driver::driverAt(int index) {
    if (index < 0 || index >= numDrivers()) errNamed(NamedError::noDriverAtOffset, index);
    return registry()[static_cast<std::size_t>(index)].get();
}

Driver* Driver::driverNamed(const std::string& deviceName) {
    for (const auto& d : registry())
        if (::strcasecmp(d->deviceName_.c_str(), deviceName.c_str()) == 0) return d.get();
    return nullptr;
}

// The driver enters the registry as the last step, so one whose device or file raised an error is
// not found by name. A second call for the same device adds a second driver, and driverNamed goes
// on answering the first.
Driver* Driver::create(const std::string& deviceName, const char* defaultIdFile) {
    if (configuredDevice(deviceName) == nullptr)
        IODevCreat::createDefaultDriverDefaultIdFileBusType(deviceName.c_str(), defaultIdFile, -1);
    std::unique_ptr<Driver> d(new Driver(deviceName));
    // Needed before the load, because it fills idFileName_. There is no interpreter yet, so the
    // incremental and error-checking modes wait for the second call below.
    d->copyConfigInfo();
    d->image_ = loadDriverFile(d->idFileName_, deviceName.c_str());
    d->interp_ = std::make_unique<ActionInterpreter>(d->image_, *d->bus_, deviceName);
    Driver* self = d.get();
    // Looked up by name at each use rather than kept, so a driver freed in the meantime gives nil
    // and not a dangling pointer.
    d->interp_->findDriver = [](const std::string& device) -> ActionInterpreter* {
        Driver* other = driverNamed(device);
        return other ? &other->interpreter() : nullptr;
    };
    // This and the next two hooks report to the current user's views only. While currentVector_ is
    // nil, viewsOf answers nil and the report is dropped, which runInitialize relies on.
    d->interp_->posted = [self](int ord) {
        if (DriverViews* v = self->viewsOf(self->currentVector_)) v->postViewUpdate(ord);
    };
    d->interp_->showPanel = [self](int panel, bool show) {
        if (DriverViews* v = self->viewsOf(self->currentVector_)) v->panelShow(panel, show);
    };
    d->interp_->notify = [self](const std::string& text) {
        if (DriverViews* v = self->viewsOf(self->currentVector_)) v->notifyMessage(text);
    };
    d->copyConfigInfo();
    registry().push_back(std::move(d));
    return registry().back().get();
}

// Drivers go even if objects are still entered as their users, so every Driver* obtained earlier
// is invalid afterwards.
void Driver::freeAll() { registry().clear(); }

// Found by name again only after the configuration changed: a driver's read takes the
// answer a byte at a time, and each byte goes through here.
IODevice* Driver::lookUpDevice() const {
    // deviceKnown_ covers the first call, when the change count could equal the initial 0. A nil
    // answer is remembered too, until the configuration changes again.
    if (const unsigned long changes = IOPath::configChanges(); !deviceKnown_ || changes != deviceChanges_) {
        device_ = configuredDevice(deviceName_);
        deviceChanges_ = changes;
        deviceKnown_ = true;
    }
    return device_;
}

IODevice* Driver::ioDevice() const {
    IODevice* device = lookUpDevice();
    if (device == nullptr) notConfigured(deviceName_);
    return device;
}

void Driver::setDeviceAddress(long address) const {
    IODevice* device = ioDevice();
    if (address != device->fullAddress()) device->fullAddress(static_cast<int>(address));
}

void Driver::addState(const void* user, DriverViews* views) {
    states_.emplace_back(user, views);
    // With no current user, the next recallVector sends a full state, even for the object that was
    // current until now.
    currentVector_ = nullptr;
}

DriverViews* Driver::viewsOf(const void* user) const {
    if (user == nullptr) return nullptr;
    for (const auto& [u, views] : states_)
        if (u == user) return views;
    return nullptr;
}

void Driver::removeState(const void* user) {
    std::erase_if(states_, [user](const auto& s) { return s.first == user; });
    // Cleared before the driver can live on with other users, so a later object at the same
    // address is not taken for the current one.
    if (currentVector_ == user) currentVector_ = nullptr;
    if (!states_.empty()) return;
    auto& drivers = registry();
    // Destroys this driver: nothing of the object may be touched after this statement.
    std::erase_if(drivers, [this](const std::unique_ptr<Driver>& d) { return d.get() == this; });
}

void Driver::lockIO() const {
    if (IODevice* device = ioDevice(); device->isLive()) device->lockIO();
}

// A device that stopped being live during the change is still let go.
void Driver::surrenderIO() const {
    if (IODevice* device = lookUpDevice()) device->surrenderIO();
}

void Driver::copyConfigInfo() {
    IODevice* device = lookUpDevice();
    // A device no longer configured is no error here; the settings taken earlier stay.
    if (device == nullptr) return;
    const std::string file = device->idFileName();
    if (file.empty()) {
        errAddInfo("Use the Instrument menu choice to set an Instrument Driver Filename");
        errNumberWithStrStr(801, "ID Filename missing for device ", deviceName_.c_str());
    }
    // On the first call idFileName_ is empty, so the name is taken without a caution.
    if (file != idFileName_) {
        if (!idFileName_.empty()) {
            // The loaded records stay: objects built on them would not fit another driver.
            errAddCautionInfo(("You have changed the ID filename for device '" + deviceName_ + "'.").c_str());
            errAddCautionInfo("But there are existing Instrument Panels in your Qel program");
            errAddCautionInfo("which assume the old ID filename.");
            errAddCautionInfo("These existing devices will not execute or get/save correctly now.");
            errAddCautionInfo("You must remove all Instrument Panels and Component Drivers");
            errAddCautionInfo(("for device '" + deviceName_ + "' from your Qel program before the new ID ").c_str());
            errAddCautionInfo("filename will be used for this device.");
            errCaution(("Sorry, cannot change ID filename for '" + deviceName_ + "' yet.").c_str());
        }
        idFileName_ = file;
    }
    const std::string address = std::to_string(device->fullAddress());
    const std::string subAddress = device->subAddress();
    // Compared as numbers, so an empty sub-address equals "0", while a move from 709 to 710 asks
    // for a reset. The mark is only set here, never cleared: a reset still due stays due when the
    // address has not changed.
    if (std::atol(address.c_str()) != std::atol(address_.c_str()) ||
        std::atol(subAddress.c_str()) != std::atol(subAddress_.c_str()))
        resetNeeded_ = true;
    address_ = address;
    subAddress_ = subAddress.substr(0, 16);
    bus_->setSubAddress(subAddress_);
    if (interp_) {
        interp_->incremental = device->isIncremental();
        interp_->errorChecking = device->errorChecking();
    }
}

// A driver with an UPDATE component has it off while one value goes to the instrument.
template <class Body>
void Driver::withUpdateSuspended(Body&& body) {
    // A setting of 0 means the driver has no such component. An UPDATE that was already off is
    // left off afterwards.
    const int update = image_.setting(cid::header::kUpdate);
    const bool on = update != 0 && interp_->number(update) != 0;
    if (on) interp_->setNumber(update, 0);
    body();
    if (on) interp_->setNumber(update, 1);
}

void Driver::setReal(int ord, double value) {
    withUpdateSuspended([&] { interp_->setNumber(ord, value); });
}

void Driver::setText(int ord, const std::string& value) {
    withUpdateSuspended([&] { interp_->setText(ord, value); });
}

void Driver::setArray(int ord, const std::vector<double>& values) {
    withUpdateSuspended([&] { interp_->setElements(ord, values); });
}

void Driver::get(int ord) {
    withUpdateSuspended([&] { interp_->get(ord); });
}

void Driver::runInitialize() {
    const int initialize = image_.setting(cid::header::kInitialize);
    if (initialize != 0) {
        const void* current = currentVector_;
        // INITIALIZE changes components for no user in particular, so its updates, panel changes
        // and messages are kept from the current user's views.
        currentVector_ = nullptr;
        interp_->setNumber(initialize, 1);
        currentVector_ = current;
    }
    // Both marks are set even when the driver has no INITIALIZE, otherwise each later recall would
    // come back here.
    resetNeeded_ = false;
    ioDevice()->idStateKnown(true);
}

void Driver::doResetIfNeeded() {
    // Called for its 801 alone: a missing device is reported even when no reset is due. Only
    // resetNeeded_ decides here, whereas recallVector also asks the device's idStateKnown.
    ioDevice();
    if (resetNeeded_) runInitialize();
}

void Driver::resetInstrument() {
    resetNeeded_ = false;
    interp_->validateAll();
    IODevice* device = ioDevice();
    // Remembered, because INITIALIZE may change the live mode through the bus; the release below
    // must match whether activate was called.
    const bool live = device->isLive();
    if (live) device->activate();
    escGuard(
        [&] {
            if (const int initialize = image_.setting(cid::header::kInitialize)) {
                // The inner guard takes errors of INITIALIZE alone, so that storeState still
                // follows. Errors of storeState reach the outer guard, which resets and unlocks
                // the device and raises the same code again.
                escGuard(
                    [&] {
                        device->idStateKnown(true);
                        interp_->setNumber(initialize, 1);
                    },
                    [&](int) {
                        // Copied first, since errClear discards the message and info lines that
                        // the caution is to repeat.
                        const std::string message = errorState.errorMessageBuffer;
                        const std::vector<std::string> info = errorInfoLines();
                        errClear();
                        errAddCautionInfo(message.c_str());
                        for (const std::string& line : info) errAddCautionInfo(line.c_str());
                        errCaution("Error occurred during RESET of instrument.");
                    });
            }
            storeState();
        },
        [&](int code) {
            if (live) {
                device->resetIO();
                device->unlockIO();
            }
            escRaise(code);
        });
    if (live) device->deactivate();
}

void Driver::recallVector(const void* user, const std::vector<std::uint8_t>& state) {
    withUpdateSuspended([&] {
        const bool known = ioDevice()->idStateKnown();
        // An instrument in an unknown state matches no user, so the state below is sent even to
        // the user that was current.
        if (!known) currentVector_ = nullptr;
        if (resetNeeded_ || !known) runInitialize();
        // With A current on an incremental instrument, recalling A sends nothing, recalling B
        // sends B's state, and recalling A again sends A's. A nil user gets at most the INITIALIZE
        // above.
        if (user != nullptr && (user != currentVector_ || !interp_->incremental)) {
            currentVector_ = user;
            // The user is made current before the recall so that its views hear of it. If the
            // recall fails midway the instrument matches nobody, and the destructor clears the
            // mark so that the next recall starts over.
            struct Forget {
                Driver& d;
                bool done = false;
                ~Forget() {
                    if (!done) d.currentVector_ = nullptr;
                }
            } forget{*this};
            interp_->recallState(state);
            forget.done = true;
        }
    });
}

void Driver::setSavedCompsInvalid() {
    interp_->invalidateAll();
}

void Driver::storeState() {
    const int store = image_.setting(cid::header::kStore);
    if (store != 0) interp_->setNumber(store, 1);
}

}  // namespace qel
