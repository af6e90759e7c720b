#pragma once

// The loaded panel driver of one configured instrument, shared by every object that uses
// it: its records, the interpreter that runs them against the instrument, the objects
// using it (its states) and which of them the instrument's state matches. Drivers are
// registered by device name and live while some object uses them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "instio/actioninterp.h"
#include "instio/cidimage.h"
#include "instio/driverbus.h"

namespace qel {

class IODevice;

// What a driver tells the object whose state it holds current: the components a run
// changed, the panels its actions show or hide, its messages.
class DriverViews {
public:
    virtual void postViewUpdate(int component) = 0;
    virtual void panelShow(int panel, bool show) = 0;
    virtual void notifyMessage(const std::string& text) = 0;

protected:
    ~DriverViews() = default;
};

class Driver {
public:
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    static int numDrivers();
    // 999 for an index at or past the end.
    static Driver* driverAt(int index);
    // The first driver of the device, its name compared ignoring case; nil when none.
    static Driver* driverNamed(const std::string& deviceName);
    // Loads the configured driver of the device and registers it; raises when the device
    // is missing (801), has no ID file name (801) or its file cannot be loaded. The file a
    // saved program named is offered when the device has to be configured first.
    static Driver* create(const std::string& deviceName, const char* defaultIdFile = nullptr);
    static void freeAll();

    const std::string& deviceName() const { return deviceName_; }
    const std::string& idFileName() const { return idFileName_; }
    // The configured device; 801 when it is no longer configured.
    IODevice* ioDevice() const;
    // The configured device of that name, nil when there is none.
    IODevice* lookUpDevice() const;
    CidImage& image() { return image_; }
    ActionInterpreter& interpreter() { return *interp_; }

    // The objects using the driver; the last to leave frees it.
    void addState(const void* user, DriverViews* views = nullptr);
    void removeState(const void* user);
    int numStates() const { return static_cast<int>(states_.size()); }
    const void* currentVector() const { return currentVector_; }
    void currentVector(const void* user) { currentVector_ = user; }
    bool resetNeeded() const { return resetNeeded_; }

    // The full address of the device, as ADDR and a Component Driver's address pin set
    // it: a serial or GPIO device takes it as its select code.
    void setDeviceAddress(long address) const;

    // The instrument held for the whole of one change and let go after it, also after a
    // failure; only a live instrument is held.
    void lockIO() const;
    void surrenderIO() const;

    // Takes over the device's settings: its address (a change asks for a reset), time-out,
    // live, incremental and error-checking modes.
    void copyConfigInfo();

    // Values set and read with the UPDATE component switched off around them.
    void setReal(int ord, double value);
    void setText(int ord, const std::string& value);
    void setArray(int ord, const std::vector<double>& values);
    void get(int ord);

    // Runs INITIALIZE when the instrument's state is not known to the driver.
    void doResetIfNeeded();
    // Resets the instrument as a new object does: every saved component valid, then
    // INITIALIZE (when the driver has one) set to 1 with the I/O held while the device is
    // live. An error of INITIALIZE becomes the caution the user sees.
    void resetInstrument();
    // Brings the instrument to the state of the user, sending only what changed when the
    // user's state is already current and the instrument is incremental.
    void recallVector(const void* user, const std::vector<std::uint8_t>& state);
    void storeState();
    // A component's validity and value into its slot of a user's state.
    void updateComp(int ord, std::vector<std::uint8_t>& state) const { interp_->saveComponent(ord, state); }
    // Every saved component marked invalid, as a new user finds them when others share
    // the driver.
    void setSavedCompsInvalid();

private:
    explicit Driver(std::string deviceName);
    template <class Body>
    void withUpdateSuspended(Body&& body);
    void runInitialize();

    std::string deviceName_;
    std::string idFileName_;
    std::string address_;
    std::string subAddress_;
    CidImage image_;
    std::unique_ptr<DriverBus> bus_;
    std::unique_ptr<ActionInterpreter> interp_;
    DriverViews* viewsOf(const void* user) const;

    mutable IODevice* device_ = nullptr;
    mutable unsigned long deviceChanges_ = 0;
    mutable bool deviceKnown_ = false;

    std::vector<std::pair<const void*, DriverViews*>> states_;
    const void* currentVector_ = nullptr;
    bool resetNeeded_ = true;
};

}  // namespace qel
