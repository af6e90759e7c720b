#pragma once

// Test double: an I/O object that uses an instrument, as Direct I/O and To/From
// VXIplug&play objects do; it counts the driver sessions closed for it.

#include <string>

#include "instio/deviceuser.h"
#include "runtime/depobject.h"

namespace qel {

class InstrumentUser : public DepObject, public DeviceUser {
    QEL_CLASS(InstrumentUser, DepObject)
public:
    const char* usedDeviceName() const override { return device.c_str(); }
    Use deviceUse() const override { return use; }
    void closeDriverSession() override { ++sessionsClosed; }
    std::string device;
    Use use = directIO;
    int sessionsClosed = 0;
};

}  // namespace qel
