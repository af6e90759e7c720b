#pragma once

// An I/O object that names a configured instrument. The Instrument Manager asks its
// dependents through this before it drops an instrument that a search had added, and
// closes a plug-and-play object's session when its instrument's driver settings change.

namespace qel {

class DeviceUser {
public:
    enum Use { directIO = 1, plugAndPlay = 2 };
    virtual const char* usedDeviceName() const = 0;
    virtual Use deviceUse() const { return directIO; }
    // A plug-and-play object: its driver session ends, so that the next run opens it with
    // the instrument's new settings.
    virtual void closeDriverSession() {}

protected:
    ~DeviceUser() = default;
};

}  // namespace qel
