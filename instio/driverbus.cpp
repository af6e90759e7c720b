#include "instio/driverbus.h"

#include "instio/iodevice.h"

namespace qel {

bool DeviceBus::live() const { return device_->isLive(); }

void DeviceBus::setLive(bool on) { device_->isLive(on); }

double DeviceBus::timeout() const { return device_->timeout(); }

void DeviceBus::setTimeout(double seconds) { device_->timeout(seconds); }

void DeviceBus::write(const std::string& bytes, bool end) {
    device_->writeDataLengthEnd(bytes.data(), static_cast<int>(bytes.size()), end);
}

bool DeviceBus::readByte(unsigned char& byte, bool& end) {
    int reason = 0;
    const int got = device_->readDataIntoCountTermReason(&byte, 1, &reason);
    end = (reason & 0x04) != 0;
    return got == 1;
}

}  // namespace qel
