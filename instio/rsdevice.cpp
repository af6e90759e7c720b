/*
 * Holds the line settings of a serial instrument and brings them to its RSTarq port only when they
 * are needed. Setters store a value and clear serialStateSet_; locking, executing, status queries
 * and transfers call setSerialState, which programs the port if that flag is clear. A setting the
 * port refuses therefore shows up at the next operation, not in the setter. One flag, shared by
 * all serial devices, limits flushBuffers to one port flush per lock.
 */
#include "instio/rsdevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "instio/rstarq.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "textio/iotranscodes.h"

namespace qel {

QEL_DEFINE_CLASS(RSDevice, nullptr, QEL_METHOD("reset", &RSDevice::reset), QEL_METHOD("close", &RSDevice::close),
                 QEL_METHOD("clear", &RSDevice::clear));

namespace {

// Whether the port's buffers were flushed since the last lock of any serial device.
bool serialBuffersFlushed = false;

// The index is the parity code, and the words are those stored in the configuration, so changing
// the order or the spelling changes how saved files are read.
constexpr const char* parityWords[] = {"off", "odd", "even", "mark", "space"};
// By handshake code; code 2 has no word.
constexpr const char* handshakeWords[] = {"off", "XonXoff", nullptr, "RtsCts", "DtrDsr"};

// Answers the index of the word, matched with its case, or -1: "even" is parity 2 and "RtsCts"
// handshake 3. Entries without a word are passed over, since strcmp cannot take null.
template <std::size_t N>
int codeOfWord(const char* const (&words)[N], const char* word) {
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] && std::strcmp(words[i], word) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

Object* RSDevice::initialize() {
    super::initialize();
    baudRate_ = RSTarq::defaultBaudRate;
    charSize_ = RSTarq::defaultCharSize;
    stopBits_ = RSTarq::defaultStopBits;
    parity_ = RSTarq::defaultParity;
    handshake_ = RSTarq::defaultHandshake;
    recvBufferSize_ = sendBufferSize_ = RSTarq::defaultBufSize;
    return this;
}

// The function handed to driverAt makes an RSTarq if one has to be created. When no driver comes
// back, the current channel stays.
IOPath* RSDevice::channel(int selectCode) {
    if (IODriver* found = driverAt(selectCode, [](int) -> IODriver* { return RSTarq::new_(); })) ioChannel(found);
    return this;
}

IOBuffer* RSDevice::ioChannel(Object* driver) {
    if (driver && !dynamic_cast<RSTarq*>(driver)) {
        addErrorInfo("Please choose a different select code for the device");
        char text[160];
        std::snprintf(text, sizeof text, "The new RS-232 interface conflicts with the existing I/O channel %s",
                      driver->name());
        errorNumberWithStr(801, text);
    }
    // A new port has none of this device's settings yet, so the next operation must program them.
    serialStateSet_ = false;
    return super::ioChannel(driver);
}

// The cast relies on ioChannel, which refuses a driver that is not an RSTarq; needDriver comes
// first to deal with a device that has none.
RSTarq* RSDevice::serialDriver() const {
    needDriver();
    return static_cast<RSTarq*>(driver());
}

// Line settings: each marks the port for programming before the next operation.

RSDevice* RSDevice::baudRate(int n) {
    // Out-of-range rates are moved to the nearest limit without an error: 20 becomes 50 and 300000
    // becomes 230400.
    baudRate_ = std::clamp(n, 50, 230400);
    serialStateSet_ = false;
    return this;
}

RSDevice* RSDevice::charSize(int n) {
    charSize_ = n;
    serialStateSet_ = false;
    return this;
}

RSDevice* RSDevice::stopBits(int n) {
    serialStateSet_ = false;
    if (n != 1 && n != 2) errorNumberWithStrWithIntWithInt(401, "Stop Bits", 1, 2);
    stopBits_ = n;
    return this;
}

// The code is stored unchecked. RSTarq::parity raises on one outside 0 to 4 when the port is
// programmed.
RSDevice* RSDevice::parity(int code) {
    parity_ = code;
    serialStateSet_ = false;
    return this;
}

// Code 2 can be stored, but RSTarq::handshake has no value for it and raises when the port is
// programmed.
RSDevice* RSDevice::handshake(int code) {
    handshake_ = code;
    serialStateSet_ = false;
    return this;
}

RSDevice* RSDevice::recvBufferSize(int n) {
    recvBufferSize_ = std::clamp(n, 32, 32767);
    serialStateSet_ = false;
    return this;
}

RSDevice* RSDevice::sendBufferSize(int n) {
    sendBufferSize_ = std::clamp(n, 32, 32767);
    serialStateSet_ = false;
    return this;
}

RSDevice* RSDevice::timeout(double seconds) {
    super::timeout(seconds);
    serialStateSet_ = false;
    return this;
}

RSDevice* RSDevice::setSerialState() {
    if (serialStateSet_) return this;
    RSTarq* port = serialDriver();
    port->recvBufferSize(recvBufferSize_);
    port->baudRate(baudRate_);
    port->charSize(charSize_);
    port->stopBits(stopBits_);
    port->parity(parity_);
    port->handshake(handshake_);
    port->timeout(IOBuffer::timeout());
    port->readTerm(readTerm());
    port->flush();
    // Set last, so that an error in any step above leaves the flag clear and the next operation
    // programs everything again.
    serialStateSet_ = true;
    return this;
}

// Operations.

IOBuffer* RSDevice::lockIO() {
    // Starts a new round for flushBuffers: its first call after this lock reaches the port, later
    // ones do not.
    serialBuffersFlushed = false;
    super::lockIO();
    setSerialState();
    return this;
}

IOBuffer* RSDevice::execute(int command) {
    if (rwMode() != ExecuteMode) rwMode(ExecuteMode);
    setSerialState();
    switch (command) {
    case COMMAND_RESET: reset(); break;
    case COMMAND_BREAK: break_(); break;
    case COMMAND_CLOSE: close(); break;
    default: errorNumberWithStrWithStrWithStr(313, "Command", "on I/O device type ", "Serial");
    }
    return this;
}

RSDevice* RSDevice::reset() {
    serialDriver()->reset();
    // Clearing the flag forces setSerialState to send all settings again even if none changed
    // since the last time.
    serialStateSet_ = false;
    return setSerialState();
}

RSDevice* RSDevice::close() {
    reset();
    serialDriver()->close();
    // The reset above ended by setting this flag, so it must be cleared after the close; otherwise
    // the reopened port would run without the device's settings.
    serialStateSet_ = false;
    return this;
}

RSDevice* RSDevice::break_() {
    serialDriver()->break_();
    return this;
}

int RSDevice::getStatus(int kind) {
    // The port is programmed before the kind is checked, so even an unknown kind can open it.
    setSerialState();
    if (kind != 1) raiseNamed(this, NamedError::unknownStatusParameter, kind);
    return readyForReceive();
}

int RSDevice::readyForReceive() { return serialDriver()->readyForReceive(); }

// Only the port's flush is limited by the flag; the inherited flush runs on every call.
IOBuffer* RSDevice::flushBuffers() {
    if (!serialBuffersFlushed) {
        serialDriver()->flush();
        serialBuffersFlushed = true;
    }
    return super::flushBuffers();
}

int RSDevice::getBufferedText() {
    setSerialState();
    // A binary read may have switched the terminator off at the port, so it is set again before
    // each text read.
    serialDriver()->readTerm(readTerm());
    return super::getBufferedText();
}

int RSDevice::getBytesIntoCount(void* destination, int count) {
    setSerialState();
    // Binary data may contain the terminator's byte, so the terminator is switched off and cannot
    // end the read early.
    serialDriver()->readTerm(-1);
    return super::getBytesIntoCount(destination, count);
}

IOBuffer* RSDevice::writeDataLengthEnd(const void* bytes, int length, bool end) {
    setSerialState();
    return super::writeDataLengthEnd(bytes, length, end);
}

// Configuration.

void RSDevice::saveToLevel(Stream* out, int level) {
    super::saveToLevel(out, level);
    const auto depth = static_cast<std::int16_t>(level);
    const auto number = [&](const char* key, int value) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        out->atPutNameValue(depth, key, text);
    };
    number("baudRate", baudRate_);
    number("charSize", charSize_);
    number("stopBits", stopBits_);
    if (parity_ >= 0 && parity_ <= 4) out->atPutNameValue(depth, "parity", parityWords[parity_]);
    // A code without a word is left out of the file instead of being written as something getFrom
    // would refuse.
    if (handshake_ >= 0 && handshake_ <= 4 && handshakeWords[handshake_])
        out->atPutNameValue(depth, "handshake", handshakeWords[handshake_]);
    number("recvBufferSize", recvBufferSize_);
}

void RSDevice::getFrom(const char* key, Stream* in) {
    const auto is = [&](const char* name) { return std::strcmp(key, name) == 0; };
    if (is("baudRate")) {
        baudRate(in->nextInt32());
    } else if (is("charSize")) {
        charSize(in->nextInt32());
    } else if (is("stopBits")) {
        stopBits(in->nextInt32());
    } else if (is("parity") || is("handshake")) {
        // The key lives in the reader's buffer, which the argument overwrites.
        const bool isParity = is("parity");
        const char* word = in->nextArg();
        const int code = isParity ? codeOfWord(parityWords, word) : codeOfWord(handshakeWords, word);
        // A word missing from the table raises 641 with the word itself, before either setting is
        // touched.
        if (code < 0) errorNumberWithStr(641, word);
        if (isParity)
            parity(code);
        else
            handshake(code);
    } else if (is("recvBufferSize")) {
        recvBufferSize(in->nextInt32());
    } else if (is("sendBufferSize")) {
        sendBufferSize(in->nextInt32());
    } else if (is("timeout")) {
        timeout(in->nextReal());
    } else {
        super::getFrom(key, in);
    }
}

}  // namespace qel
