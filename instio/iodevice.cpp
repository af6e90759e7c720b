/*
 * Gives instruments their shared behaviour: settings, binding to an interface driver, buffered
 * transfer and the text form in the configuration. A transfer captures the driver through
 * activate, reads or writes, and ends with deactivate, which sends buffered output before it
 * releases the driver. The I/O methods get their driver from needDriver, which raises an error for
 * an unbound device. Subclasses supply the bus type and the channel binding, and override the bus
 * operations they support; the versions here just raise errors.
 */
#include "instio/iodevice.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "instio/iodriver.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "textio/iotranscodes.h"

namespace qel {

QEL_DEFINE_CLASS(IODevice, nullptr, QEL_METHOD("spoll", &IODevice::spoll), QEL_METHOD("trigger", &IODevice::trigger));

namespace {

constexpr int firstReadCapacity = 256;

bool sameTextIgnoringCase(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

}  // namespace

Object* IODevice::initialize() {
    // The base runs first, so that the values below stand over whatever it sets.
    super::initialize();
    arraySep(",");
    arrayFormat(false);
    multiFieldSyntax(false);
    timeout(5.0);
    littleEndianDevice(false);
    return this;
}

// No value is returned, here or in channel below: subclassResponsibility does not come back.
int IODevice::busType() const { subclassResponsibility("busType"); }

IOPath* IODevice::channel(int) { subclassResponsibility("channel:"); }

IODevice* IODevice::fullAddress(int n) {
    // A negative address becomes 0, which driverAt takes as no interface.
    channel(n > 0 ? n : 0);
    return this;
}

IODriver* IODevice::needDriver() const {
    IODriver* d = driver();
    // Raises 800 with the device's name, so callers can use the result without a check.
    if (!d) errorNumberWithStr(800, name());
    return d;
}

IODriver* IODevice::driverAt(int selectCode, IODriver* (*make)(int selectCode)) {
    // Unbinds the device. The select code -1 also keeps saveChannelToLevel from writing a channel.
    if (selectCode <= 0) {
        channel_ = nullptr;
        driver_ = nullptr;
        selectCode_ = -1;
        return nullptr;
    }
    // Devices at the same select code and gateway share one driver, so an existing one is answered
    // as it is.
    if (IODriver* found = IODriver::atChannelAtGateway(selectCode, gatewayName())) return found;
    // The new driver stays owned here until it is complete, so an error on the way does not leak
    // it or register it half set up. This method does not bind the device to the driver; ioChannel
    // does.
    Owned<IODriver> made(make(selectCode));
    made->gatewayName(gatewayName());
    made->channel(selectCode);
    made->name(made->defaultName());
    IODriver* driver = made.release();
    IODriver::atChannelPut(selectCode, driver);
    return driver;
}

IOBuffer* IODevice::ioChannel(Object* channel) {
    super::ioChannel(channel);
    // Anything but an IODriver leaves driver_ nil and the select code as it was.
    driver_ = dynamic_cast<IODriver*>(channel);
    if (driver_) selectCode_ = driver_->channel();
    return this;
}

const char* IODevice::fullAddrStr() const {
    // One buffer for each thread: the text lasts until the next call on the same thread. Sixteen
    // characters hold any 32-bit int with its sign.
    thread_local char text[16];
    std::snprintf(text, sizeof text, "%d", fullAddress());
    return text;
}

// Settings.

IODevice* IODevice::modelName(const char* text) {
    modelName_ = text ? text : "";
    return this;
}

IODevice* IODevice::idnName(const char* text) {
    idnName_ = text ? text : "";
    return this;
}

IODevice* IODevice::gatewayName(const char* text) {
    // An empty text is ignored, so a device goes back to local only by naming "This host". The
    // driver already bound is not changed here.
    if (!text || !*text || sameTextIgnoringCase(text, gatewayName_.c_str())) return this;
    remoteGateway_ = !sameTextIgnoringCase(text, "This host");
    gatewayName_ = text;
    return this;
}

IODevice* IODevice::subAddress(const char* text) {
    const std::string given = text ? text : "";
    // The same text again must not throw away what is known of the driver's state.
    if (given == subAddress_) return this;
    subAddress_ = given;
    // The mark lives in the driver, so without one this does nothing.
    idStateKnown(false);
    return this;
}

IODevice* IODevice::idFileName(const char* text) {
    // Nil keeps the old file name, whereas the other text settings here are cleared by it.
    if (text) idFileName_ = text;
    return this;
}

IODevice* IODevice::errorChecking(bool on) {
    errorChecking_ = on;
    return this;
}

IODevice* IODevice::isIncremental(bool on) {
    isIncremental_ = on;
    return this;
}

IODevice* IODevice::vxippPrefix(const char* text) {
    vxippPrefix_ = text ? text : "";
    return this;
}

IODevice* IODevice::vxippAddrString(const char* text) {
    vxippAddrString_ = text ? text : "";
    return this;
}

IODevice* IODevice::performQuery(bool on) {
    performQuery_ = on;
    return this;
}

IODevice* IODevice::performReset(bool on) {
    performReset_ = on;
    return this;
}

IODevice* IODevice::configState(std::int16_t state) {
    configState_ = state;
    return this;
}

// Without a driver nothing is outstanding, so the answer is true.
bool IODevice::idStateKnown() const { return driver() ? driver()->idStateKnown() : true; }

IODevice* IODevice::idStateKnown(bool on) {
    if (IODriver* d = driver()) d->idStateKnown(on);
    return this;
}

bool IODevice::isOpen() const { return driver() && driver()->isOpen(); }

// Use of the interface.

IOBuffer* IODevice::activate() {
    rwMode(NoMode);
    return lockIO();
}

IOBuffer* IODevice::lockIO() {
    // Waits with the device's own timeout. captured_ follows the capture, so that an error in it
    // leaves nothing for unlockIO to release.
    needDriver()->capture(timeout());
    captured_ = true;
    return this;
}

IOBuffer* IODevice::unlockIO() {
    // captured_ is a flag and not a count, so a second unlock does nothing. While it is set the
    // driver must stay bound, since it is used here without a check.
    if (captured_) driver()->release();
    captured_ = false;
    return this;
}

IODevice* IODevice::surrenderIO() {
    if (captured_) driver()->surrender();
    captured_ = false;
    return this;
}

IOBuffer* IODevice::resetIO() {
    if (captured_) driver()->reset();
    return this;
}

void IODevice::writePending() {
    // Output only counts as pending in write mode; when reading, position_ marks the next unread
    // byte instead.
    if (isWriteMode() && position_ > 0) {
        writeDataLengthEnd(buffer_, position_, false);
        // Reset after the write, so an error leaves the bytes in the buffer.
        position_ = 0;
    }
}

IOBuffer* IODevice::deactivate() {
    // Has to come before the unlock, because sending needs the captured interface.
    writePending();
    return unlockIO();
}

IOBuffer* IODevice::rwMode(int mode) {
    // Leaving for reading sends what is buffered, so that a query reaches the instrument before
    // its answer is awaited. NoMode sends nothing.
    if (mode != NoMode && mode != WriteMode) writePending();
    // A new message to read: the end of the last one no longer holds.
    if (mode == ReadMode && rwMode_ != ReadMode) eofFound_ = false;
    return super::rwMode(mode);
}

// Reading and writing.

int IODevice::readDataIntoCountTermReason(void* destination, int count, int* reason) {
    return needDriver()->readDataIntoCountTermReason(destination, count, reason);
}

int IODevice::getBufferedText() {
    needDriver();
    if (!isReadMode()) rwMode(ReadMode);
    // When all is consumed, filling starts again at the front; otherwise the new bytes are added
    // behind the unread ones.
    if (position_ >= length_) length_ = position_ = 0;
    if (capacity_ < firstReadCapacity) ioBufferCapacity(std::min(firstReadCapacity, inputLimit_));
    for (;;) {
        // With a capacity of 256, all of it filled and 200 bytes consumed, the 56 unread bytes
        // move to the front and 200 become free without growing. With nothing consumed the
        // capacity doubles to 512, then 1024, up to inputLimit_.
        if (capacity_ - length_ <= 0) {
            // The message goes on past the buffer: keep the unread bytes, double the room.
            if (position_ > 0) {
                std::memmove(buffer_, buffer_ + position_, static_cast<std::size_t>(length_ - position_));
                length_ -= position_;
                position_ = 0;
            }
            if (capacity_ - length_ <= 0) {
                // A message still unfinished with the buffer at its limit is an error and is not
                // cut short.
                if (capacity_ >= inputLimit_) overLimit("Input size");
                ioBufferCapacity(static_cast<std::int32_t>(
                    std::min<std::int64_t>(2 * static_cast<std::int64_t>(capacity_), inputLimit_)));
            }
        }
        const int room = capacity_ - length_;
        int reason = 0;
        // Cleared so that a value seen after a failure comes from this read.
        errno = 0;
        // A negative count becomes 0 and one above the room is cut, so length_ never passes
        // capacity_.
        const int got = std::clamp(readDataIntoCountTermReason(buffer_ + length_, room, &reason), 0, room);
        length_ += got;
        // After a full read this is index capacity_, so the buffer needs one byte beyond its
        // capacity.
        buffer_[length_] = 0;
        termReason_ = reason;
        const ReadEnd end = readEndOf(reason);
        if (end == ReadEnd::End) {
            eofFound_ = true;
            break;
        }
        // A terminator ends this call but not the message, so eofFound_ stays as it is. A read
        // that merely reached its count goes round again.
        if (end == ReadEnd::Terminator) break;
        // 811 stands in when the driver reports a failure without setting errno.
        if (end == ReadEnd::Failed) errorNumber(errno ? errErrnoToNumber(errno) : 811);
        // A count reached with nothing read would ask again for ever.
        if (got == 0) errorNumberWithStr(811, "(the interface answered an empty read)");
    }
    buffer_[length_] = 0;
    // The end of the valid bytes, counted from the start of the buffer; unread bytes from before
    // are included.
    return length_;
}

int IODevice::getBytesIntoCount(void* destination, int count) {
    needDriver();
    // The driver is required even for a count of 0.
    if (count <= 0) return 0;
    int reason = 0;
    errno = 0;
    // A single read straight into destination, which bypasses buffer_ and may bring fewer bytes
    // than asked for.
    const int got = std::clamp(readDataIntoCountTermReason(destination, count, &reason), 0, count);
    termReason_ = reason;
    const ReadEnd end = readEndOf(reason);
    if (end == ReadEnd::Failed) errorNumber(errno ? errErrnoToNumber(errno) : 811);
    if (end == ReadEnd::End) eofFound_ = true;
    return got;
}

IOBuffer* IODevice::writeDataLengthEnd(const void* bytes, int length, bool) {
    IODriver* d = needDriver();
    if (!isWriteMode()) super::rwMode(WriteMode);
    // After a write the next answer is a new message.
    eofFound_ = false;
    d->writeDataLength(bytes, length);
    return this;
}

// Names shown to users.

std::string IODevice::fullName() const {
    // A live device reads like "dmm (M1 @ 709 on lab)", the host only for a remote gateway;
    // otherwise "(NOT LIVE)" stands in place of the address.
    const std::string address = isLive_ ? fullAddrStr() : "(NOT LIVE)";
    std::string text = std::string(name()) + " (" + modelName_ + " @ " + address;
    if (remoteGateway_) text += " on " + gatewayName_;
    return text + ")";
}

bool IODevice::isDefaultDeviceName(const char* title) const {
    const char* own = name();
    // Only the leading name and then "(", "@" and ")" in this order are compared, so a title made
    // with an older model or address still counts as default.
    if (!title || std::strncmp(title, own, std::strlen(own)) != 0) return false;
    const char* open = std::strchr(title + std::strlen(own), '(');
    const char* at = open ? std::strchr(open, '@') : nullptr;
    return at && std::strchr(at, ')');
}

std::string IODevice::updateLiveModeName(const char* title) const {
    // A default title is built anew, which also brings model and address up to date. A title of
    // the user's own is kept apart from the mark.
    if (isDefaultDeviceName(title)) return fullName();
    std::string text = title ? title : "";
    const std::size_t mark = text.find("(NOT LIVE)");
    if (isLive_) {
        // Cuts from the mark to the end: "volts(NOT LIVE)" becomes "volts". Text behind the mark
        // goes too.
        if (mark != std::string::npos) text.erase(mark);
    } else if (mark == std::string::npos) {
        text += "(NOT LIVE)";
    }
    return text;
}

// Operations only some kinds support.

void IODevice::unsupported(const char* what) const {
    // Raises 313 and does not return, which is why the methods below have no return value.
    errorNumberWithStrWithStrWithStr(313, what, "on I/O device type ", typeStr());
}

IODevice* IODevice::abort() { unsupported("abort"); }
int IODevice::spoll() { unsupported("SPOLL"); }
IODevice* IODevice::trigger() { unsupported("TRIGGER"); }
IODevice* IODevice::remote() { unsupported("REMOTE"); }
IODevice* IODevice::local() { unsupported("LOCAL"); }
IODevice* IODevice::localLockout() { unsupported("LOCAL LOCKOUT"); }
IODevice* IODevice::downloadStateFromNumBytes(const void*, int) { unsupported("Download State"); }
IODevice* IODevice::downloadStateFromNumBytesCmnd(const void*, int, const char*) { unsupported("Download State"); }
IOBuffer* IODevice::execute(int) { unsupported("Command"); }

IOPath* IODevice::downloadLearnedState(Object* state, const char* command) {
    // Unchecked cast: state has to be a Memory. Its whole capacity is sent.
    auto* learned = static_cast<Memory*>(state);
    if (command) return downloadStateFromNumBytesCmnd(learned->rawBits(), learned->capacity(), command);
    return downloadStateFromNumBytes(learned->rawBits(), learned->capacity());
}

IOPath* IODevice::writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(
    Container* value, int encoding, int signPrefix, int prefixKind, const char* prefixText, bool widthGiven, int width,
    bool precisionGiven, int minDigits, int justify, std::int32_t count) {
    // The range test relies on the encodings being numbered in sequence from ENCODING_INT32 to
    // ENCODING_HEX.
    if (encoding < ENCODING_INT32 || encoding > ENCODING_HEX) raiseNamed(this, NamedError::dataTypeUnknown);
    if (prefixKind != PREFIX_DEFAULT)
        return super::writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(
            value, encoding, signPrefix, prefixKind, prefixText, widthGiven, width, precisionGiven, minDigits, justify,
            count);
    // A plain integer has no radix to announce, so a default prefix is an error for it. Octal gets
    // "#Q" and the rest of the range "#H".
    if (encoding == ENCODING_INT32) raiseNamed(this, NamedError::unknownPrefixType);
    // An instrument takes the radix from the program message's own prefix.
    return super::writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(
        value, encoding, signPrefix, PREFIX_TEXT, encoding == ENCODING_OCT ? "#Q" : "#H", widthGiven, width,
        precisionGiven, minDigits, justify, count);
}

// Configuration.

void IODevice::saveChannelToLevel(Stream* out, int level) {
    const auto depth = static_cast<std::int16_t>(level);
    // Written before the channel: driverAt looks a select code up on the gateway set at that time,
    // so a reader taking the keys in order needs the gateway first.
    out->atPutNameStr(depth, "gateway", gatewayName_.c_str());
    // A device never bound has no select code that could be read back.
    if (selectCode_ < 0) return;
    char code[16];
    std::snprintf(code, sizeof code, "%d", selectCode_);
    out->atPutNameValue(depth, "channel", code);
}

void IODevice::saveModelToLevel(Stream* out, int level) {
    out->atPutNameStr(static_cast<std::int16_t>(level), "model", modelName_.c_str());
}

void IODevice::saveToLevel(Stream* out, int level) {
    super::saveToLevel(out, level);
    const auto depth = static_cast<std::int16_t>(level);
    char number[40];
    std::snprintf(number, sizeof number, "%.16G", timeout());
    out->atPutNameValue(depth, "timeout", number);
    out->atPutNameValue(depth, "byteOrder", littleEndian_ ? "1" : "0");
    // From here on a setting is written only when it differs from the usual state, so a missing
    // key means live, checked, incremental or an empty text.
    if (!isLive_) out->atPutNameValue(depth, "isLive", "0");
    if (!idFileName_.empty()) out->atPutNameStr(depth, "idFileName", idFileName_.c_str());
    if (!idnName_.empty()) out->atPutNameStr(depth, "idn", idnName_.c_str());
    if (!subAddress_.empty()) out->atPutNameStr(depth, "subAddrStr", subAddress_.c_str());
    if (!errorChecking_) out->atPutNameValue(depth, "errorChecking", "0");
    if (!isIncremental_) out->atPutNameValue(depth, "isIncremental", "0");
    if (configState_ != 0) {
        std::snprintf(number, sizeof number, "%d", configState_);
        out->atPutNameValue(depth, "isPresent", number);
    }
    if (!vxippPrefix_.empty()) out->atPutNameStr(depth, "ppFile", vxippPrefix_.c_str());
    if (!vxippAddrString_.empty()) out->atPutNameStr(depth, "ppAddr", vxippAddrString_.c_str());
    if (!performQuery_) out->atPutNameStr(depth, "ppquery", "N");
    if (!performReset_) out->atPutNameStr(depth, "ppreset", "N");
    saveModelToLevel(out, level);
}

void IODevice::getFrom(const char* key, Stream* in) {
    const auto is = [&](const char* name) { return std::strcmp(key, name) == 0; };
    if (is("gateway")) {
        gatewayName(in->nextArg());
    } else if (is("timeout")) {
        timeout(in->nextReal());
    } else if (is("byteOrder")) {
        littleEndianDevice(in->nextBool());
    } else if (is("isLive")) {
        isLive(in->nextBool());
    } else if (is("idFileName")) {
        idFileName(in->nextArg());
    } else if (is("subAddress")) {
        const std::string text = in->nextArg();
        // "-1" in this key means no subaddress; saveToLevel writes subAddrStr instead.
        subAddress(text == "-1" ? "" : text.c_str());
    } else if (is("subAddrStr")) {
        subAddress(in->nextArg());
    } else if (is("errorChecking")) {
        errorChecking(in->nextBool());
    } else if (is("isIncremental")) {
        isIncremental(in->nextBool());
    } else if (is("model")) {
        modelName(in->nextArg());
    } else if (is("idn")) {
        idnName(in->nextArg());
    } else if (is("id")) {
        // The argument is read and dropped, so that the stream moves past it.
        in->nextArg();
    } else if (std::strncmp(key, "cal", 3) == 0) {
        // Calibration blocks of older files: their nested keys are skipped with the block.
    } else if (is("isPresent")) {
        configState(in->nextInt16());
    } else if (is("ppFile")) {
        vxippPrefix(in->nextArg());
    } else if (is("ppAddr")) {
        vxippAddrString(in->nextArg());
    } else if (is("ppquery")) {
        // The key's presence is enough, as saveToLevel writes it only when the query is off;
        // ppreset works the same way.
        performQuery(false);
    } else if (is("ppreset")) {
        performReset(false);
    } else {
        // Keys not known here go to the base. A new key starting with "cal" must be tested above
        // the prefix test, which would swallow it.
        super::getFrom(key, in);
    }
}

}  // namespace qel
