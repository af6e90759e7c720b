#pragma once

// An instrument on a socket of its own (a raw TCP connection), driven by TcpTarq: the
// select code names the instrument I/O library's unit that holds its host and port. A
// socket carries no END, so a text read ends at the path's terminator and a binary read
// at its count.

#include "instio/iodevice.h"

namespace qel {

class TcpTarq;

class TcpDevice : public IODevice {
    QEL_CLASS(TcpDevice, IODevice)
public:
    int busType() const override { return 6; }
    const char* typeStr() const override { return "TCP"; }
    using IODevice::channel;
    IOPath* channel(int selectCode) override;
    // 801 when the driver is not a socket one.
    IOBuffer* ioChannel(Object* driver);
    using IODevice::ioChannel;
    TcpTarq* tcpDriver() const;

    int getBufferedText() override;
    int getBytesIntoCount(void* destination, int count) override;
};

}  // namespace qel
