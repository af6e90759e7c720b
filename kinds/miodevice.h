#pragma once

// Direct I/O: a transaction list run against one instrument of the I/O configuration.
// The object keeps only the instrument's name and looks the device up whenever it needs
// it, so an instrument edited or replaced in the configuration is used at once. Each run
// holds the device's interface from the first transaction to the last; a device that is
// not live is left alone and the outputs become zero values.

#include <string>

#include "instio/deviceuser.h"
#include "kinds/miostream.h"

namespace qel {

class IODevice;
class Memory;

class MIODevice : public MIOPath, public DeviceUser {
    QEL_CLASS(MIODevice, MIOPath)
public:
    Object* initialize() override;
    Object* free() override;

    const char* ioDeviceName() const { return deviceName_.c_str(); }
    MIODevice* ioDeviceName(const char* name);
    const char* usedDeviceName() const override { return deviceName_.c_str(); }
    // Nil when no name is set or the configuration has no device of that name.
    IODevice* ioDevice() const;
    MIODevice* ioDevice(IODevice* device);
    // The learned state WRITE STATE sends back; nil until one is read or uploaded.
    Memory* learnState() const { return learnState_; }
    int currentTransNum() const { return currentTransNum_; }
    // A message-based instrument can send its learn string; Upload State needs it live.
    bool uploadStateSupported() const;
    bool uploadStateAllowed() const;
    // Reads the instrument's learn string with the query into the learned state.
    MIODevice* uploadState(const char* query);

    // The title follows the device's full name, and says "(NOT LIVE)" while it is not.
    NPortDevice* name(const char* title) override;
    using MIOPath::name;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // A GPIO instrument starts with WRITE BINARY a INT16, the others as any I/O path.
    IOTrans* defaultTransaction() override;
    // What the instrument's bus offers; 801 when the configuration lacks the device.
    void transOptions(TransBuffer& record) const override;

    NPortDevice* preRun() override;
    // Errors add "In Transaction number N"; the interface is reset and released first.
    void execute() override;

    // The control inputs that retarget the device: the device itself, its address (0
    // takes it out of the run), its time-out and its gateway host.
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    MIODevice* addressPinPing();
    MIODevice* timeoutPinPing();
    MIODevice* hostnamePinPing();
    MIODevice* devicenamePinPing();

    // Nothing to save until a device is named or a state learned.
    bool hasImplementation() const override { return !deviceName_.empty() || learnState_; }
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* key, Stream* reader) override;

private:
    // 801 naming the device when the configuration lacks it.
    IODevice* needDevice(const char* name) const;
    void zeroOutputs();

    Memory* learnState_ = nullptr;
    std::string deviceName_;
    int currentTransNum_ = 0;
};

}  // namespace qel
