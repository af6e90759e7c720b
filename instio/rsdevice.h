#pragma once

// An instrument on a serial (RS-232) port, driven by RSTarq. The device keeps the line
// settings and programs them into the port before the first operation after any of
// them changed; every setter, the baud rate and buffer sizes too, counts as a change,
// and so does closing the port.

#include <cstdint>

#include "instio/iodevice.h"

namespace qel {

class RSTarq;

class RSDevice : public IODevice {
    QEL_CLASS(RSDevice, IODevice)
public:
    static constexpr int defaultAddress = 9;

    Object* initialize() override;
    int busType() const override { return 3; }
    const char* typeStr() const override { return "Serial"; }
    using IODevice::channel;
    IOPath* channel(int selectCode) override;
    // 801 when the driver is not a serial one.
    IOBuffer* ioChannel(Object* driver);
    using IODevice::ioChannel;
    RSTarq* serialDriver() const;

    // Line settings.
    int baudRate() const { return baudRate_; }
    RSDevice* baudRate(int n);
    int charSize() const { return charSize_; }
    RSDevice* charSize(int n);
    int stopBits() const { return stopBits_; }
    // 1 or 2; anything else raises 401 and keeps the old value.
    RSDevice* stopBits(int n);
    int parity() const { return parity_; }
    RSDevice* parity(int code);
    int handshake() const { return handshake_; }
    RSDevice* handshake(int code);
    int recvBufferSize() const { return recvBufferSize_; }
    RSDevice* recvBufferSize(int n);
    int sendBufferSize() const { return sendBufferSize_; }
    RSDevice* sendBufferSize(int n);
    using IOBuffer::timeout;
    RSDevice* timeout(double seconds);
    bool serialStateSet() const { return serialStateSet_; }
    RSDevice* setSerialState();

    IOBuffer* lockIO() override;
    IOBuffer* execute(int command) override;
    RSDevice* reset();
    RSDevice* close();
    RSDevice* break_();
    RSDevice* clear() { return reset(); }
    int getStatus(int kind) override;
    int readyForReceive();
    IOBuffer* flushBuffers();

    int getBufferedText() override;
    int getBytesIntoCount(void* destination, int count) override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;

    void saveToLevel(Stream* writer, int level) override;
    using IODevice::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    std::int32_t baudRate_ = 9600;
    std::int32_t charSize_ = 8;
    std::int32_t stopBits_ = 1;
    std::int32_t parity_ = 0;
    std::int32_t handshake_ = 0;
    std::int32_t recvBufferSize_ = 4096;
    std::int32_t sendBufferSize_ = 4096;
    bool serialStateSet_ = false;
};

}  // namespace qel
