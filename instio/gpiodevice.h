#pragma once

// A parallel GPIO interface used as an instrument: its data width (8 or 16 bits) reaches
// the interface at every lockIO, and the device's time-out before each read and write; in
// 16-bit width an odd write is padded with a zero byte. EXECUTE RESET resets the card.

#include <cstdint>

#include "instio/iodevice.h"

namespace qel {

class GpioTarq;

class GpioDevice : public IODevice {
    QEL_CLASS(GpioDevice, IODevice)
public:
    static constexpr int defaultAddress = 12;

    int busType() const override { return 2; }
    const char* typeStr() const override { return "GPIO"; }
    int dataWidth() const { return dataWidth_; }
    // 8 or 16; anything else raises 402 and keeps the width.
    GpioDevice* dataWidth(int width);
    using IODevice::channel;
    IOPath* channel(int selectCode) override;
    // 801 when the driver is not a GPIO one.
    IOBuffer* ioChannel(Object* driver);
    using IODevice::ioChannel;
    GpioTarq* gpioDriver() const;

    IOBuffer* lockIO() override;
    IOBuffer* execute(int command) override;
    GpioDevice* reset();
    // Selector 0: the status lines.
    int getStatus(int selector) override;
    int getBufferedText() override;
    int getBytesIntoCount(void* destination, int count) override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;

    void saveToLevel(Stream* writer, int level) override;
    using IODevice::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    std::int32_t dataWidth_ = 8;
};

}  // namespace qel
