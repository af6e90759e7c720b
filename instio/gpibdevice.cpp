/*
 * Turns operations on one instrument into calls on the GPIB driver it shares with others on the
 * same select code. The device holds only its bus address; fullAddress and channel bind it to a
 * driver, made by newInterface when needed. Operations get that driver through addressedDriver,
 * which refuses an unset address, and hand over the address and time-out with each call. Reads and
 * writes first have the driver address the instrument, then let the base class move the bytes.
 */
#include "instio/gpibdevice.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "instio/gpibnat.h"
#include "instio/gpibtarq.h"
#include "instio/sysconfig.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"

namespace qel {

QEL_DEFINE_CLASS(GpibDevice, nullptr, QEL_METHOD("talk", &GpibDevice::talk), QEL_METHOD("listen", &GpibDevice::listen),
                 QEL_METHOD("listenTest", &GpibDevice::listenTest));

namespace {

constexpr int mostFullAddress = 999999;

// A GPIB interface of the kind the select code is served by.
IODriver* newInterface(int selectCode) {
    ClassRecord* device = GpibDevice::classRecord();
    // The error calls must not return: case 2 would otherwise run on into default, and default
    // would leave the function without a value.
    switch (SysConfig::driverClassForSelectCode(selectCode)) {
    case 1: return GpibTARQ::new_();
    case 3: return GpibNat::new_();
    case 2: device->errorNumberWithStrWithStr(313, "IOtech GPIB", "on this platform by this product");
    default: device->errorNumberWithStrWithStrWithInt(313, "GPIB I/O", "on this platform by select code ", selectCode);
    }
}

}  // namespace

// Addressing.

int GpibDevice::fullAddress() const {
    if (deviceAddress_ > 9999) {
        addErrorInfo("Full address must be <= 999999");
        errorNumberWithStr(313, "Tertiary addressing");
    }
    const int code = selectCode_ < 0 ? 0 : selectCode_;
    // Select code 7 with address 23 gives 7 * 100 + 23 = 723; with address 901 it gives 7 * 10000
    // + 901 = 70901. A negative select code counts as 0.
    return deviceAddress_ < 100 ? code * 100 + deviceAddress_ : code * 10000 + deviceAddress_;
}

const char* GpibDevice::fullAddrStr() const {
    if (deviceAddress_ > 9999) {
        addErrorInfo("Device address must be <= 9999");
        errorNumberWithStr(313, "Tertiary addressing");
    }
    // The returned pointer stays good until the next call on the same thread, which overwrites the
    // text.
    thread_local char text[24];
    const long code = selectCode_ < 0 ? 0 : selectCode_;
    // The precision pads the address with zeros so that the text reads back as the same number:
    // select code 7 gives "705" for address 5 and "70901" for address 901.
    if (deviceAddress_ < 100)
        std::snprintf(text, sizeof text, "%ld%.2hd", code, deviceAddress_);
    else
        std::snprintf(text, sizeof text, "%ld%.4hd", code, deviceAddress_);
    return text;
}

GpibDevice* GpibDevice::fullAddress(int n) {
    if (n <= 0) {
        channel(0);
        deviceAddress_ = 0;
    } else if (n < 100) {
        // One or two digits cannot hold both a select code and a two-digit address, so they are
        // refused.
        errorNumberWithStrWithStrWithStr(402, "Address", "full address, like `723'", "");
    } else if (n < 10000) {
        // The select code is bound before the address is stored, so an error in binding leaves the
        // old address. 723 splits into 7 and 23.
        channel(n / 100);
        deviceAddress_ = static_cast<std::int16_t>(n % 100);
    } else if (n <= mostFullAddress) {
        // The last four digits are the address with its secondary part: 70901 splits into 7 and
        // 901.
        channel(n / 10000);
        deviceAddress_ = static_cast<std::int16_t>(n % 10000);
    } else {
        addErrorInfo("Full address must be <= 999999");
        errorNumberWithStr(313, "Tertiary addressing");
    }
    return this;
}

IOPath* GpibDevice::channel(int selectCode) {
    // When no driver comes back, the present binding stays as it is.
    if (IODriver* found = driverAt(selectCode, newInterface)) ioChannel(found);
    return this;
}

IOBuffer* GpibDevice::ioChannel(Object* driver) {
    // The static casts to GpibDriver in this class rely on this test. An object that is no
    // IODriver, or null, goes on to the base class.
    if (const auto* d = dynamic_cast<IODriver*>(driver); d && d->busType() != 1) {
        addErrorInfo("Please choose a different select code for the device");
        char text[160];
        std::snprintf(text, sizeof text, "The new Xo-IB interface conflicts with the existing I/O channel %s",
                      d->name());
        errorNumberWithStr(801, text);
    }
    return super::ioChannel(driver);
}

GpibDriver* GpibDevice::gpibDriver() const { return static_cast<GpibDriver*>(needDriver()); }

bool GpibDevice::idStateKnown() const {
    const auto* d = static_cast<const GpibDriver*>(driver());
    // Without a driver there is no record to ask, and the answer is true.
    return d ? d->idStateKnownForSubchannel(deviceAddress_) : true;
}

GpibDevice* GpibDevice::idStateKnown(bool known) {
    if (auto* d = static_cast<GpibDriver*>(driver())) d->idStateKnownForSubchannel(known, deviceAddress_);
    return this;
}

GpibDriver* GpibDevice::addressedDriver() const {
    // Tested before the driver is asked for, so an unset address is reported first. The time-out
    // is left to the callers.
    if (deviceAddress_ < 0) errorNumberWithStr(642, "device address");
    return gpibDriver();
}

// Instrument operations.

BusDevice* GpibDevice::clear() {
    addressedDriver()->clearTimeout(deviceAddress_, timeout());
    return this;
}

IODevice* GpibDevice::trigger() {
    addressedDriver()->triggerTimeout(deviceAddress_, timeout());
    return this;
}

IODevice* GpibDevice::remote() {
    addressedDriver()->remoteTimeout(deviceAddress_, timeout());
    return this;
}

IODevice* GpibDevice::local() {
    addressedDriver()->localTimeout(deviceAddress_, timeout());
    return this;
}

int GpibDevice::spoll() {
    GpibDriver* d = addressedDriver();
    // The driver is fetched first, so an unset address raises its error before the mode changes.
    if (rwMode() != ExecuteMode) rwMode(ExecuteMode);
    return d->spollTimeout(deviceAddress_, timeout());
}

IODevice* GpibDevice::abort() {
    // abort and localLockout take no address: they act on the whole interface, not just this
    // instrument.
    addressedDriver()->timeout(timeout())->abort();
    return this;
}

IODevice* GpibDevice::localLockout() {
    addressedDriver()->timeout(timeout())->localLockout();
    return this;
}

GpibDevice* GpibDevice::talk() {
    // A terminator of -1 means none, so reading does not stop at a particular byte.
    addressedDriver()->timeout(timeout())->addressToTalkReadTerm(deviceAddress_, -1);
    return this;
}

GpibDevice* GpibDevice::listen() {
    addressedDriver()->timeout(timeout())->addressToListenAssertEOI(deviceAddress_, 0);
    return this;
}

GpibDevice* GpibDevice::listenTest() {
    addressedDriver()->timeout(timeout())->listenTest(deviceAddress_);
    return this;
}

BusDevice* GpibDevice::lockDevice() {
    errorNumberWithStrWithStrWithStr(313, "Device locking/unlocking", "on ", "Xo-IB");
}

BusDevice* GpibDevice::unlockDevice() { return lockDevice(); }

// The data path.

int GpibDevice::getBufferedText() {
    // Asked for on every read because other devices may have used the interface since. The driver
    // skips the command bytes when this address is already talking, but sets the terminator each
    // time.
    addressedDriver()->timeout(timeout())->addressToTalkReadTerm(deviceAddress_, readTerm());
    return super::getBufferedText();
}

int GpibDevice::getBytesIntoCount(void* destination, int count) {
    // Counted reads may carry binary data, so no byte value may end them early.
    addressedDriver()->timeout(timeout())->addressToTalkReadTerm(deviceAddress_, -1);
    return super::getBytesIntoCount(destination, count);
}

int GpibDevice::readToEOI() {
    GpibDriver* d = addressedDriver();
    toReadMode();
    // Bytes already buffered are handed out first, without bus traffic.
    if (position_ < length_) return length_ - position_;
    // The base version is called by name below because this class's getBufferedText would put
    // readTerm() back in place of -1.
    d->timeout(timeout())->addressToTalkReadTerm(deviceAddress_, -1);
    length_ = position_ = 0;
    // No terminator: the reads run to END, doubling the buffer while the count fills it.
    IODevice::getBufferedText();
    return length_ - position_;
}

IOBuffer* GpibDevice::writeDataLengthEnd(const void* bytes, int length, bool end) {
    if (!driver() || deviceAddress_ < 0) errorNumberWithStr(800, name());
    // EOI goes out only with the piece that ends the message, and only if the device has it
    // enabled.
    gpibDriver()->timeout(timeout())->addressToListenAssertEOI(deviceAddress_, end && eoiEnabled_);
    return super::writeDataLengthEnd(bytes, length, end);
}

// Configuration.

void GpibDevice::saveSubchannelToLevel(Stream* out, int level) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", deviceAddress_);
    out->atPutNameValue(static_cast<std::int16_t>(level), "subchannel", text);
}

void GpibDevice::getFrom(const char* key, Stream* in) {
    // Saving writes "subchannel"; "busAddress" is accepted as another name for it, both in either
    // case.
    if (::strcasecmp(key, "subchannel") == 0 || ::strcasecmp(key, "busAddress") == 0)
        deviceAddress(in->nextInt16());
    else
        super::getFrom(key, in);
}

}  // namespace qel
