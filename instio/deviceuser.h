#pragma once

// An I/O object that names a configured instrument. The Instrument Manager asks its
// dependents through this before it drops an instrument that a search had added.

namespace qel {

class DeviceUser {
public:
    enum Use { directIO = 1, plugAndPlay = 2 };
    virtual const char* usedDeviceName() const = 0;
    virtual Use deviceUse() const { return directIO; }

protected:
    ~DeviceUser() = default;
};

}  // namespace qel
