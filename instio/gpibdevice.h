#pragma once

// An instrument on a GPIB interface: a bus address on the interface of a select code. It
// addresses the instrument before every read and write and maps the device operations
// (clear, trigger, remote, local, serial poll ...) onto the interface's addressed ones.
// Messages (EOI, block forms, learn strings) are BusDevice's.
//
// The address is a primary 0-30, or primary * 100 + secondary; negative means not set,
// which every operation refuses before anything reaches the bus.

#include <cstdint>

#include "instio/busdevice.h"

namespace qel {

class GpibDriver;

class GpibDevice : public BusDevice {
    QEL_CLASS(GpibDevice, BusDevice)
public:
    static constexpr int defaultAddress = 700;

    int busType() const override { return 1; }
    const char* typeStr() const override { return "Xo-IB"; }
    int subchannel() const override { return deviceAddress_; }
    std::int16_t deviceAddress() const { return deviceAddress_; }
    GpibDevice* deviceAddress(int address) {
        deviceAddress_ = static_cast<std::int16_t>(address);
        return this;
    }
    // Select code * 100 + address, or * 10000 with a secondary address.
    int fullAddress() const override;
    const char* fullAddrStr() const override;
    // 723: select code 7, address 23; 70901: select code 7, address 901; 0 or less: unbound.
    GpibDevice* fullAddress(int n) override;
    using BusDevice::channel;
    // Binds the interface of the select code, made for its kind when there is none yet.
    IOPath* channel(int selectCode) override;
    // 801 when the driver is not a GPIB one.
    IOBuffer* ioChannel(Object* driver);
    using BusDevice::ioChannel;
    GpibDriver* gpibDriver() const;
    bool idStateKnown() const override;
    GpibDevice* idStateKnown(bool known) override;

    // Instrument operations.
    BusDevice* clear() override;
    IODevice* trigger() override;
    IODevice* remote() override;
    IODevice* local() override;
    int spoll() override;
    int serialPoll() override { return spoll(); }
    IODevice* abort() override;
    IODevice* localLockout() override;
    GpibDevice* talk();
    GpibDevice* listen();
    GpibDevice* listenTest();
    BusDevice* lockDevice() override;
    BusDevice* unlockDevice() override;
    BusDevice* cleanupLocks() override { return this; }

    // The bus side of the data path.
    int getBufferedText() override;
    int getBytesIntoCount(void* destination, int count) override;
    int readToEOI() override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;

    void saveSubchannelToLevel(Stream* writer, int level) override;
    using BusDevice::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    // The driver with the device's time-out, once the address is known to be set.
    GpibDriver* addressedDriver() const;

    std::int16_t deviceAddress_ = 0;
};

}  // namespace qel
