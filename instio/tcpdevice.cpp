/*
 * Ties a device path to a TCP driver and sets that driver's terminator before each kind of read.
 * Choosing a select code finds or creates the driver and passes it through the type check. Text
 * reads hand the path's terminator down; counted reads turn it off first.
 */
#include "instio/tcpdevice.h"

#include <cstdio>

#include "instio/tcptarq.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(TcpDevice, nullptr);

IOPath* TcpDevice::channel(int selectCode) {
    if (IODriver* found = driverAt(selectCode, [](int) -> IODriver* { return TcpTarq::new_(); })) ioChannel(found);
    return this;
}

IOBuffer* TcpDevice::ioChannel(Object* driver) {
    if (driver && !dynamic_cast<TcpTarq*>(driver)) {
        addErrorInfo("Please choose a different select code for the device");
        char text[160];
        std::snprintf(text, sizeof text, "The new TCP interface conflicts with the existing I/O channel %s",
                      driver->name());
        errorNumberWithStr(801, text);
    }
    return super::ioChannel(driver);
}

TcpTarq* TcpDevice::tcpDriver() const {
    needDriver();
    // The cast relies on ioChannel, which refuses a driver of another type.
    return static_cast<TcpTarq*>(driver());
}

int TcpDevice::getBufferedText() {
    tcpDriver()->readTerm(readTerm());
    return super::getBufferedText();
}

int TcpDevice::getBytesIntoCount(void* destination, int count) {
    // A data byte equal to the terminator would otherwise end the binary read early.
    tcpDriver()->readTerm(-1);
    return super::getBytesIntoCount(destination, count);
}

}  // namespace qel
