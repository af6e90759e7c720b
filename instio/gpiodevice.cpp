/*
 * Gives a GPIO interface the face of an I/O device with a data width of 8 or 16 bits. Reads and
 * writes set the driver's time-out and then use the base class's buffering. The width is kept
 * here, handed to the driver in lockIO(), and saved and restored under the key "width".
 */
#include "instio/gpiodevice.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "instio/gpiotarq.h"
#include "runtime/classrecord.h"
#include "runtime/stream.h"
#include "textio/iotranscodes.h"

namespace qel {

QEL_DEFINE_CLASS(GpioDevice, nullptr, QEL_METHOD("reset", &GpioDevice::reset));

GpioDevice* GpioDevice::dataWidth(int width) {
    if (width != 8 && width != 16) errorNumberWithStrWithStrWithStr(402, "Data width", "8 or 16", "");
    dataWidth_ = width;
    return this;
}

IOPath* GpioDevice::channel(int selectCode) {
    // The factory lets driverAt() make a GPIO driver for the select code; if it answers null, the
    // present channel stays.
    if (IODriver* found = driverAt(selectCode, [](int) -> IODriver* { return GpioTarq::new_(); })) ioChannel(found);
    return this;
}

IOBuffer* GpioDevice::ioChannel(Object* driver) {
    // Only drivers of bus type 2 get through, and gpioDriver() depends on that for its unchecked
    // cast. A null driver skips the test and goes on to the base class.
    if (const auto* d = dynamic_cast<IODriver*>(driver); d && d->busType() != 2) {
        addErrorInfo("Please choose a different select code for the device");
        char text[160];
        std::snprintf(text, sizeof text, "The new GPIO interface conflicts with the existing I/O channel %s", d->name());
        errorNumberWithStr(801, text);
    }
    return super::ioChannel(driver);
}

GpioTarq* GpioDevice::gpioDriver() const { return static_cast<GpioTarq*>(needDriver()); }

IOBuffer* GpioDevice::lockIO() {
    super::lockIO();
    // A width changed between runs is the next run's.
    gpioDriver()->dataWidth(dataWidth_);
    return this;
}

// Reset is the one command accepted; others raise 313, after the mode has already been switched to
// ExecuteMode.
IOBuffer* GpioDevice::execute(int command) {
    if (rwMode() != ExecuteMode) rwMode(ExecuteMode);
    if (command != COMMAND_RESET) errorNumberWithStrWithStrWithStr(313, "Command", "on I/O device type ", "GPIO");
    return reset();
}

GpioDevice* GpioDevice::reset() {
    gpioDriver()->reset();
    return this;
}

int GpioDevice::getStatus(int selector) { return gpioDriver()->getStatus(selector); }

int GpioDevice::getBufferedText() {
    gpioDriver()->timeout(timeout());
    return super::getBufferedText();
}

int GpioDevice::getBytesIntoCount(void* destination, int count) {
    gpioDriver()->timeout(timeout());
    return super::getBytesIntoCount(destination, count);
}

IOBuffer* GpioDevice::writeDataLengthEnd(const void* bytes, int length, bool end) {
    gpioDriver()->timeout(timeout());
    // Five bytes at width 16 go out as six. The data is copied because the caller's buffer is
    // const and may end right there.
    if (dataWidth_ == 16 && length % 2) {
        // Whole 16-bit words only: the last one is padded with a zero byte.
        std::string padded(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
        padded += '\0';
        return super::writeDataLengthEnd(padded.data(), length + 1, end);
    }
    return super::writeDataLengthEnd(bytes, length, end);
}

void GpioDevice::saveToLevel(Stream* out, int level) {
    super::saveToLevel(out, level);
    out->atPutNameValue(static_cast<std::int16_t>(level), "width", std::to_string(dataWidth_).c_str());
}

void GpioDevice::getFrom(const char* key, Stream* in) {
    // Restoring goes through the checking setter, so a saved width other than 8 or 16 raises 402.
    if (::strcasecmp(key, "width") == 0)
        dataWidth(in->nextInt32());
    else
        super::getFrom(key, in);
}

}  // namespace qel
