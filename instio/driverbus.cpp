#include "instio/driverbus.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "instio/busdevice.h"
#include "instio/iodevice.h"
#include "instio/iodriver.h"

namespace qel {

DriverBus::File DriverBus::openFile(const std::string& name, bool forWriting) {
    if (forWriting) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
    }
    return File(std::fopen(name.c_str(), forWriting ? "wb" : "rb"));
}

int DriverBus::readBytes(unsigned char* into, int count, bool stopAtEnd, bool& end) {
    int got = 0;
    end = false;
    while (got < count && readByte(into[got], end)) {
        ++got;
        if (end && stopAtEnd) break;
    }
    return got;
}

void DriverBus::pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool DeviceBus::live() const { return device_->isLive(); }

void DeviceBus::setLive(bool on) { device_->isLive(on); }

double DeviceBus::timeout() const { return device_->timeout(); }

void DeviceBus::setTimeout(double seconds) { device_->timeout(seconds); }

void DeviceBus::write(const std::string& bytes, bool end) {
    device_->writeDataLengthEnd(bytes.data(), static_cast<int>(bytes.size()), end);
}

// Through the device's own read, which addresses a bus instrument to talk first.
bool DeviceBus::readByte(unsigned char& byte, bool& end) {
    const int got = device_->getBytesIntoCount(&byte, 1);
    end = got == 1 && readEndOf(device_->termReason()) == ReadEnd::End;
    return got == 1;
}

// A block in as few reads as the interface allows, through the device's own read so that
// its time-out, bus monitor and errors apply as for Direct I/O.
int DeviceBus::readBytes(unsigned char* into, int count, bool stopAtEnd, bool& end) {
    int got = 0;
    end = false;
    while (got < count) {
        const int more = device_->getBytesIntoCount(into + got, count - got);
        if (more <= 0) break;
        got += more;
        end = readEndOf(device_->termReason()) == ReadEnd::End;
        if (end && stopAtEnd) break;
    }
    return got;
}

}  // namespace qel

namespace qel {

// A device kind without the operation raises 313 naming it, as for any program.
void DeviceBus::command(Command c) {
    switch (c) {
    case Command::trigger: device_->trigger(); break;
    case Command::clear:
        if (auto* bus = dynamic_cast<BusDevice*>(device_)) bus->clear();
        else device_->abort();
        break;
    case Command::remote: device_->remote(); break;
    case Command::local: device_->local(); break;
    case Command::localLockout: device_->localLockout(); break;
    case Command::abort: device_->abort(); break;
    }
}

int DeviceBus::serialPoll() { return device_->spoll(); }

bool DeviceBus::needSwap() const { return device_->needSwap(); }

}  // namespace qel
