#pragma once

// What the panel-driver actions do on the bus, kept apart so that a driver runs against
// an instrument of the I/O configuration or, in tests, against a recorder.

#include <string>

namespace qel {

class IODevice;

class DriverBus {
public:
    virtual ~DriverBus() = default;
    virtual bool live() const = 0;
    virtual void write(const std::string& bytes, bool end) = 0;
    // One byte and whether it came with END; false when the instrument sent nothing.
    virtual bool readByte(unsigned char& byte, bool& end) = 0;
};

// The bus of a configured instrument: its I/O device, so that its time-out, its bus
// monitor and its errors apply.
class DeviceBus : public DriverBus {
public:
    explicit DeviceBus(IODevice* device) : device_(device) {}
    bool live() const override;
    void write(const std::string& bytes, bool end) override;
    bool readByte(unsigned char& byte, bool& end) override;

private:
    IODevice* device_;
};

}  // namespace qel
