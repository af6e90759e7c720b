/*
 * Drives a VXI instrument through the TARQ library: it opens sessions on demand, sends commands
 * and messages, keeps the descriptions of registers and memory, and turns library errors into
 * raised ones. Message operations go through eid, which opens the sessions, and then needMessages,
 * which refuses an instrument that cannot take messages. Registers and interrupts use the device
 * session; messages use the same one unless a separate SCPI session was opened. The library's
 * callbacks find a device by session id and leave flags that the running program takes later. A
 * new address set through fullAddress drops the sessions, and the next use opens new ones.
 */
#include "instio/vxidevice.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "instio/sysconfig.h"
#include "instio/tarqfunctions.h"
#include "instio/tarqtransfer.h"
#include "instio/vxidriver.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/nvlist.h"
#include "runtime/stream.h"

namespace qel {

QEL_DEFINE_CLASS(VXIDevice, nullptr);

namespace {

// Word-serial commands as the bus log shows them.
enum : int { ReadStatus = 0xCFFF, Trigger = 0xEDFF, SetLock = 0xEEFF, ClearLock = 0xEFFF, Clear = 0xFFFF };
constexpr int scpiDriverKind = 6;
// The limit itself is accepted: 100000 splits into select code 100 and logical address 0.
constexpr long mostVxiAddress = 100000;

// Both texts are lowered as copies. The cast to unsigned char is needed because tolower is
// undefined for negative char values other than EOF.
bool containsAnyCase(const char* text, const char* part) {
    std::string a(text), b(part);
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

}  // namespace

Object* VXIDevice::initialize() {
    super::initialize();
    SysConfig::initTarq();
    extendedMapping_ = SysConfig::haveGoofy();
    SysConfig::initEPConnect();
    endFlag_ = -1;
    // Stands only until eid reads the instrument's own class from the library.
    deviceClass_ = 1;
    a16WordAccess_ = memWordAccess_ = directAccess_ = true;
    blockSize_ = SysConfig::pageSizeInBytes();
    return this;
}

Object* VXIDevice::copy() const {
    auto* twin = static_cast<VXIDevice*>(super::copy());
    // Sessions and windows are the original's: the copy opens its own.
    twin->messageSession_ = twin->deviceSession_ = 0;
    // With both ids 0 and no windows, dropSessions on the twin has nothing to unmap or close, so
    // freeing the copy leaves the original's sessions working.
    twin->hasMessageSession_ = false;
    twin->a16Map_ = twin->memoryMap_ = nullptr;
    twin->mappedPage_ = 0;
    return twin;
}

Object* VXIDevice::free() {
    // A raise while closing is caught and cleared here, so the lists are still emptied and the
    // object is still freed.
    if (SysConfig::isTARQAttached()) escGuard([&] { dropSessions(); }, [&](int) { clearError(); });
    for (VxiRegisterList& l : lists_) l.clear();
    return super::free();
}

// Windows are unmapped before the session they were mapped through is closed. Each pointer is
// cleared before its status is checked, so after a raise a later call does not unmap the same
// window twice.
void VXIDevice::dropSessions() {
    const TarqFunctions& tq = tarq();
    if (a16Map_) {
        const int status = extendedMapping_ ? tq.tq_unmapx(deviceSession_, a16Map_, 3, 0, 0)
                                            : tq.tq_unmap(deviceSession_, a16Map_, 3, 0, 0);
        a16Map_ = nullptr;
        check(status);
    }
    if (memoryMap_) {
        const int status = extendedMapping_ ? tq.tq_unmapx(deviceSession_, memoryMap_, 4, mappedPage_, mapPages_)
                                            : tq.tq_unmap(deviceSession_, memoryMap_, 4, mappedPage_, mapPages_);
        memoryMap_ = nullptr;
        mappedPage_ = 0;
        check(status);
    }
    // Closed by itself only when it is separate. Otherwise it has the same id as the device
    // session, and the close below ends both.
    if (hasMessageSession_ && messageSession_ > 0) tq.tq_close(messageSession_);
    if (deviceSession_ > 0) tq.tq_close(deviceSession_);
    messageSession_ = deviceSession_ = 0;
    hasMessageSession_ = false;
}

// Addressing.

int VXIDevice::fullAddress() const { return (selectCode_ < 0 ? 0 : selectCode_) * 1000 + logicalAddress_; }

// The text stays valid until the next call on the same thread. The logical address is padded to
// three digits, so select code 16 with address 5 gives 16005.
const char* VXIDevice::fullAddrStr() const {
    thread_local char text[24];
    std::snprintf(text, sizeof text, "%ld%.3d", static_cast<long>(selectCode_ < 0 ? 0 : selectCode_), logicalAddress_);
    return text;
}

// Splits n into select code and logical address: 16024 gives 16 and 24, while 16300 is refused
// because 300 is above 255. Zero or less means code 0 and address 0; 1 to 999 is refused, having
// no select code.
VXIDevice* VXIDevice::fullAddress(int n) {
    int code = 0, la = 0;
    if (n > 0) {
        if (n > mostVxiAddress || n < 1000) errorNumberWithStr(801, "Invalid Address");
        la = n % 1000;
        code = n / 1000;
        if (la > 255) {
            addErrorInfo("0 <= device address <= 255");
            errorNumberWithStr(801, "Invalid VXI Device Address");
        }
    }
    // The same address again keeps the open sessions.
    if (code == (selectCode_ < 0 ? 0 : selectCode_) && la == logicalAddress_) return this;
    // Comes before the logical address is stored, because ioChannel can raise on a conflicting
    // select code; the old logical address then still stands.
    channel(code);
    logicalAddress_ = static_cast<std::int16_t>(la);
    // The open sessions lead to the old address, so they are dropped and eid opens new ones at the
    // next use.
    if (SysConfig::isTARQAttached()) dropSessions();
    return this;
}

VXIDevice* VXIDevice::subchannel(int la) {
    if (configLocked_) errorNumberWithStr(801, "cannot be changed");
    // A file's address is checked as a typed one: no session ever opens past 255.
    if (la < 0 || la > 255) {
        addErrorInfo("0 <= device address <= 255");
        errorNumberWithStr(801, "Invalid VXI Device Address");
    }
    logicalAddress_ = static_cast<std::int16_t>(la);
    return this;
}

IOPath* VXIDevice::channel(int selectCode) {
    // When driverAt answers null, the device keeps the channel it has.
    if (IODriver* found = driverAt(selectCode, [](int) -> IODriver* { return VXIDriver::new_(); })) ioChannel(found);
    return this;
}

IOBuffer* VXIDevice::ioChannel(Object* driver) {
    // Bus type 4 is VXI, so a select code already served by a driver of another bus is refused.
    // Null, or an object that is not an IODriver, goes straight to super.
    if (const auto* d = dynamic_cast<IODriver*>(driver); d && d->busType() != 4) {
        addErrorInfo("Please choose a different select code for the device");
        char text[160];
        std::snprintf(text, sizeof text, "The new VXI interface conflicts with the existing I/O channel %s", d->name());
        errorNumberWithStr(801, text);
    }
    return super::ioChannel(driver);
}

// Casts without a test of its own and so depends on ioChannel having turned away drivers of other
// bus types.
VXIDriver* VXIDevice::vxiDriver() const { return static_cast<VXIDriver*>(needDriver()); }

// Sessions.

bool VXIDevice::compareDevices(std::int32_t id) const {
    // Closed sessions have id 0, which the first test keeps from matching. The device session is
    // compared only when it is separate, since otherwise both ids are the same.
    return id > 0 && (id == messageSession_ || (hasMessageSession_ && id == deviceSession_));
}

// Has to follow the library call directly: tarqError asks the library for its last error number,
// which another call in between could change.
void VXIDevice::check(int status, const char* info) {
    if (status != 0) tarqError(info);
}

// Returns the session that carries messages and opens whatever is missing. The first use opens the
// device session, reads the instrument's class and memory window, installs the interrupt handler
// and then settles which session takes messages. If only the message session was closed, the
// device session is kept and the steps after its opening run again.
int VXIDevice::eid() {
    SysConfig::verifyTARQisAttached();
    clearError();
    if (messageSession_ > 0) return messageSession_;
    const TarqFunctions& tq = tarq();
    char address[200];
    std::string lan;
    if (deviceSession_ <= 0) {
        if (remoteGateway_) {
            lan = SysConfig::lanUnitName();
            if (lan.empty()) {
                addErrorInfo("Please see your Installation Manual");
                errorNumberWithStr(801, "Lan interface not configured on this machine.");
            }
            // For select code 16 and logical address 24 the part after the host is ":16,24". The
            // local form below needs only the interface name and the logical address, as in ",24".
            std::snprintf(address, sizeof address, "%s[%s]:%ld,%ld", lan.c_str(), gatewayName(),
                          static_cast<long>(selectCode_), static_cast<long>(logicalAddress_));
        } else {
            const std::string unit = SysConfig::nameForChannel(selectCode_);
            if (unit.empty()) {
                addErrorInfo("Refer to the Installation Manual for instructions");
                char text[100];
                std::snprintf(text, sizeof text, "VXI Interface, at %ld, is not configured for this system",
                              static_cast<long>(selectCode_));
                errorNumberWithStr(801, text);
            }
            std::snprintf(address, sizeof address, "%s,%d", unit.c_str(), logicalAddress_);
        }
        const std::int32_t id = tq.tq_open(address);
        // Both ways through this block raise, so 0 is never stored as a session.
        if (id == 0) {
            if (remoteGateway_) {
                char text[200];
                std::snprintf(text, sizeof text, "VXI device, at %ld, on machine, %s, not configured",
                              static_cast<long>(fullAddress()), gatewayName());
                addErrorInfo(text);
                tarqError("Please refer to the Manual");
            }
            tarqError("Refer to the Installation Manual");
        }
        deviceSession_ = id;
    }
    tq_rminfo info{};
    check(tq.tq_vxirminfo(deviceSession_, logicalAddress_, &info));
    deviceClass_ = info.device_class;
    addressSpace_ = info.address_space;
    memoryBase_ = info.memory_base;
    memorySize_ = 0;
    // For A24 a size of 1 is 256 bytes and still takes one unit: (256 + 65535) / 65536 = 1. A size
    // of 512 is exactly two units and stays 2. Other address spaces use the reported number
    // unchanged.
    if (addressSpace_ != 0) {
        // A24 sizes come in 256-byte units: whole 64 KB units, rounded up.
        const std::uint32_t size = addressSpace_ == 24 ? (std::uint32_t{info.memory_size} * 256 + 65535) / 65536
                                                       : info.memory_size;
        // memorySize_ holds 16 bits; a larger count is raised here and not cut short by the cast
        // below.
        if (size > 65535) raiseNamed(this, NamedError::badTarqParameter);
        memorySize_ = static_cast<std::uint16_t>(size);
    }
    check(tq.tq_onintr(deviceSession_, &VXIDevice::interruptHandler));
    // The device session carries messages until a separate one is found; for a message-based
    // instrument it stays that way.
    messageSession_ = deviceSession_;
    hasMessageSession_ = false;
    if (deviceClass_ != messageBasedClass) {
        std::int32_t separate = 0;
        if (remoteGateway_) {
            std::snprintf(address, sizeof address, "%s[%s]:dorsk,%ld", lan.c_str(), gatewayName(),
                          static_cast<long>(logicalAddress_));
            separate = tq.tq_open(address);
        } else {
            // A SCPI driver unit belonging to this VXI interface speaks for the instrument.
            const std::int32_t* units = nullptr;
            if (tq.tq_getlulist(&units) != 0 || !units) errorNumberWithStr(801, "I/O channels not configured");
            const std::string own = SysConfig::nameForChannel(selectCode_);
            // A negative number ends the list. A unit counts when its kind matches, its card text
            // contains "scpi" in any case, it sits on this device's own interface and its number
            // is positive. If opening it gives 0, the search goes on with the next unit.
            for (; *units >= 0 && separate == 0; ++units) {
                tq_luinfo unit{};
                if (tq.tq_getluinfo(*units, &unit) != 0 || unit.kind != scpiDriverKind) continue;
                // The card text may fill its field without a closing zero, so its length is
                // bounded by the field.
                const std::string card(unit.card, strnlen(unit.card, sizeof unit.card));
                if (!containsAnyCase(card.c_str(), "scpi") || !unit.interface_name ||
                    ::strcasecmp(unit.interface_name, own.c_str()) != 0 || unit.unit <= 0)
                    continue;
                std::snprintf(address, sizeof address, "%ld,%d", static_cast<long>(unit.unit), logicalAddress_);
                separate = tq.tq_open(address);
            }
        }
        // Finding none is no error here. Registers and interrupts work without a SCPI driver, and
        // needMessages raises once an operation does need messages.
        if (separate > 0) {
            messageSession_ = separate;
            hasMessageSession_ = true;
        }
    }
    // Set only now, because the choice above decides which session the time-out and terminator
    // belong to.
    check(tq.tq_timeout(messageSession_, tarqMilliseconds(timeout())));
    check(tq.tq_termchr(messageSession_, readTerm()));
    endFlag_ = 0;
    return messageSession_;
}

// Gives the device's own session, even when messages travel through a separate one.
int VXIDevice::vxiEid() {
    if (deviceSession_ <= 0) eid();
    return deviceSession_;
}

// Closes the message session only. A shared session takes the device id with it; a separate device
// session stays open, and eid uses it again. If the library refuses the close, both ids stay as
// they were.
VXIDevice* VXIDevice::closeSession() {
    if (messageSession_ > 0 && tarq().tq_close(messageSession_) == 0) {
        if (!hasMessageSession_) deviceSession_ = 0;
        messageSession_ = 0;
    }
    return this;
}

// Without an open session and a driver the stored flag does not count, and the answer is true.
bool VXIDevice::idStateKnown() const { return messageSession_ > 0 && driver() ? idStateKnown_ : true; }

VXIDevice* VXIDevice::idStateKnown(bool known) {
    idStateKnown_ = known;
    return this;
}

// Call it after eid, which finds out the device class and whether a separate session exists.
void VXIDevice::needMessages() const {
    if (deviceClass_ == messageBasedClass || hasMessageSession_) return;
    addErrorInfo("No SCPI Driver present for device");
    errorNumberWithStr(803, fullName().c_str());
}

// Goes through eid and therefore opens a session when there is none; lockIO relies on this before
// it uses messageSession_.
void VXIDevice::setTimeout() { check(tarq().tq_timeout(eid(), tarqMilliseconds(timeout()))); }

// Word-serial operations.

void VXIDevice::wordSerial(int command, std::int32_t (*call)(std::int32_t)) {
    // Comes first because needMessages tests what eid finds out. Whichever place logs the command,
    // it does so before the call is made, so a command that fails is in the log too.
    eid();
    needMessages();
    const bool logging = driver() && driver()->loggingEnabled();
    // A clear is logged once its time-out is set; the others before it.
    if (command != Clear && logging) vxiDriver()->logWSCommandBytes(logicalAddress_, command);
    setTimeout();
    if (command == Clear && logging) vxiDriver()->logWSCommandBytes(logicalAddress_, command);
    check(call(messageSession_));
}

BusDevice* VXIDevice::clear() {
    wordSerial(Clear, tarq().tq_clear);
    return this;
}

IODevice* VXIDevice::trigger() {
    wordSerial(Trigger, tarq().tq_trigger);
    return this;
}

IODevice* VXIDevice::remote() {
    wordSerial(SetLock, tarq().tq_remote);
    return this;
}

IODevice* VXIDevice::local() {
    wordSerial(ClearLock, tarq().tq_local);
    return this;
}

int VXIDevice::spoll() {
    eid();
    needMessages();
    const bool logging = driver() && driver()->loggingEnabled();
    if (logging) vxiDriver()->logWSCommandBytes(logicalAddress_, ReadStatus);
    setTimeout();
    std::uint8_t status = 0;
    // A failed poll raises here, which leaves the command in the log without an answer.
    check(tarq().tq_readstb(messageSession_, &status));
    if (logging) vxiDriver()->logBytesCountModeFromDevice(&status, 1, IODriver::LogRead, logicalAddress_);
    return status;
}

IODevice* VXIDevice::abort() {
    clear();
    return this;
}

IOBuffer* VXIDevice::lockIO() {
    setTimeout();
    if (tarq().tq_lock(messageSession_) != 0) errorNumberWithStrWithStr(814, "VXI device ", fullName().c_str());
    // Set only once the lock is granted, so unlockIO and resetIO do nothing for a lock that was
    // refused.
    captured_ = true;
    return this;
}

IOBuffer* VXIDevice::unlockIO() {
    if (captured_) {
        // Cleared before the library is asked, so a raise from the unlock does not leave the
        // device marked as captured.
        captured_ = false;
        if (messageSession_ > 0) check(tarq().tq_unlock(messageSession_));
    }
    return this;
}

IOBuffer* VXIDevice::resetIO() {
    if (captured_) clear();
    return this;
}

// Locks are counted here, apart from the captured_ flag that lockIO keeps. A refused lock raises
// before the count goes up.
BusDevice* VXIDevice::lockDevice() {
    if (tarq().tq_lock(eid()) != 0) errorNumberWithStrWithStr(814, "VXI device ", fullName().c_str());
    ++deviceLockCount_;
    return this;
}

BusDevice* VXIDevice::unlockDevice() {
    if (--deviceLockCount_ < 0) {
        // An unlock without a lock takes the count to -1; it goes back to 0 before the raise so
        // that the next lock counts to 1.
        deviceLockCount_ = 0;
        addErrorInfo("Xo-IB interface was not locked prior to unlock");
        errorNumber(811);
    }
    check(tarq().tq_unlock(eid()));
    return this;
}

// Undoes the locks still counted and ignores what the library answers. It uses messageSession_ and
// not eid, so cleaning up never opens a session; without one the count simply runs down to 0.
BusDevice* VXIDevice::cleanupLocks() {
    for (; deviceLockCount_ > 0; --deviceLockCount_)
        if (messageSession_ > 0) tarq().tq_unlock(messageSession_);
    return this;
}

// Messages.

int VXIDevice::readInto(void* destination, int count, int* reason) {
    std::int32_t why = 0, got = 0;
    const int status = tarq().tq_read(messageSession_, static_cast<char*>(destination), count, &why, &got);
    if (reason) *reason = why;
    // Logged before the status is looked at, so the bytes that arrived ahead of a failure are in
    // the log when tarqError raises.
    if (got > 0 && driver() && driver()->loggingEnabled())
        vxiDriver()->logBytesCountModeFromDevice(destination, got, IODriver::LogRead, logicalAddress_);
    if (status != 0) tarqError();
    return got;
}

int VXIDevice::readDataIntoCountTermReason(void* destination, int count, int* reason) {
    return readInto(destination, count, reason);
}

int VXIDevice::getBufferedText() {
    eid();
    needMessages();
    setTimeout();
    return super::getBufferedText();
}

int VXIDevice::getBytesIntoCount(void* destination, int count) {
    eid();
    needMessages();
    setTimeout();
    const TarqFunctions& tq = tarq();
    // Counted data may contain the terminator as an ordinary byte. With -1, which equals no byte
    // value, the read is not cut short there; the configured terminator is put back afterwards.
    check(tq.tq_termchr(messageSession_, -1));
    const int got = super::getBytesIntoCount(destination, count);
    check(tq.tq_termchr(messageSession_, readTerm()));
    return got;
}

int VXIDevice::readToEOI() {
    eid();
    needMessages();
    toReadMode();
    setTimeout();
    // Bytes still in the buffer are answered first, without a new read from the instrument.
    if (position_ < length_) return length_ - position_;
    const TarqFunctions& tq = tarq();
    check(tq.tq_termchr(messageSession_, -1));
    length_ = position_ = 0;
    // Names the IODevice form to pass by this class's own getBufferedText, whose session and
    // time-out steps are already done above.
    IODevice::getBufferedText();
    check(tq.tq_termchr(messageSession_, readTerm()));
    return length_ - position_;
}

IOBuffer* VXIDevice::writeDataLengthEnd(const void* bytes, int length, bool end) {
    eid();
    needMessages();
    if (!isWriteMode()) IOPath::rwMode(WriteMode);
    eofFound_ = false;
    // The end mark goes out only when the caller asks for it and eoiEnabled_ allows it.
    endFlag_ = end && eoiEnabled_ ? 1 : 0;
    setTimeout();
    std::int32_t written = 0;
    const int status = tarq().tq_write(messageSession_, static_cast<const char*>(bytes), length, endFlag_, &written);
    if (status != 0) tarqError();
    if (driver() && driver()->loggingEnabled())
        vxiDriver()->logBytesCountModeFromDevice(bytes, written, IODriver::LogWrite, logicalAddress_);
    // The library can report success for a short write. The bytes that did go out are logged by
    // now, and both counts go into the error.
    if (written != length) {
        char info[100];
        std::snprintf(info, sizeof info, "Attempted to write %ld bytes, actually wrote %lu bytes", static_cast<long>(length),
                      static_cast<unsigned long>(written));
        addErrorInfo(info);
        errorNumber(811);
    }
    return this;
}

// Descriptions.

VXIDevice* VXIDevice::addEntry(VxiRegisterList::Kind kind, const char* name, std::uint32_t offset, int encoding) {
    // Passes on the byte access in force at this moment, so a16Access or memAccess has to be
    // called before byte entries that depend on it are added.
    lists_[kind].add(*this, name, offset, encoding, lists_[kind].isRegisters() ? a16ByteAccess_ : memByteAccess_);
    return this;
}

VXIDevice* VXIDevice::a16Access(std::int32_t byteAccess, bool word, bool longWord) {
    a16ByteAccess_ = byteAccess;
    a16WordAccess_ = word;
    a16LongWordAccess_ = longWord;
    return this;
}

VXIDevice* VXIDevice::memAccess(std::int32_t byteAccess, bool word, bool longWord) {
    memByteAccess_ = byteAccess;
    memWordAccess_ = word;
    memLongWordAccess_ = longWord;
    return this;
}

Object* VXIDevice::readRegisterAt(const char* name) { return lists_[VxiRegisterList::ReadRegisters].at(*this, name); }
Object* VXIDevice::readMemoryAt(const char* name) { return lists_[VxiRegisterList::ReadMemory].at(*this, name); }

// Looks only in the read lists and answers how and where to read the place, without reading it.
void VXIDevice::readPlace(const char* name, bool memory, int& encoding, std::int32_t& offset) {
    const VxiRegisterEntry* e = lists_[memory ? VxiRegisterList::ReadMemory : VxiRegisterList::ReadRegisters].at(*this, name);
    encoding = e->encoding();
    offset = static_cast<std::int32_t>(e->offset());
}

// Service requests and interrupts.

VXIDevice* VXIDevice::enableSRQ() {
    check(tarq().tq_onsrq(eid(), &VXIDevice::srqHandler));
    return this;
}

VXIDevice* VXIDevice::disableSRQ() {
    check(tarq().tq_onsrq(eid(), nullptr));
    return this;
}

VXIDevice* VXIDevice::enableInterrupt() {
    // Interrupts belong to the device session, hence vxiEid; service requests are watched on the
    // message session, hence eid above.
    check(tarq().tq_setintr(vxiEid(), 16, 1));
    return this;
}

VXIDevice* VXIDevice::disableInterrupt() {
    check(tarq().tq_setintr(vxiEid(), 16, 0));
    return this;
}

void VXIDevice::setRequestService() {
    // On a shared session the callback itself counts as the request. On a separate session the
    // status byte is polled, and its request-service bit, 0x40, has to be set.
    bool requested = true;
    if (hasMessageSession_) {
        // A poll that fails on the library's thread records no request; the next poll of
        // the run reports the failure.
        std::uint8_t status = 0;
        requested = tarq().tq_readstb(messageSession_, &status) == 0 && (status & 0x40);
    }
    // Logged first: a request the run sees is already in the log.
    if (requested && driver() && driver()->loggingEnabled()) vxiDriver()->logSRQ(logicalAddress_);
    serviceRequested_ = requested;
}

// Taking the request clears it, so it is reported once; several requests before a poll count as
// one.
bool VXIDevice::requestService() {
    if (!serviceRequested_) return false;
    serviceRequested_ = false;
    return true;
}

void VXIDevice::sentInterruptASecVal(bool on, std::int32_t value) {
    if (driver() && driver()->loggingEnabled()) vxiDriver()->logInterrupt(logicalAddress_, value, 16);
    // Stored before the flag, so that a pending interrupt already has its value. A further
    // interrupt before the poll replaces the value.
    interruptValue_ = value;
    interruptPending_ = on;
}

bool VXIDevice::sentInterrupt(std::int32_t* value) {
    if (!interruptPending_) return false;
    interruptPending_ = false;
    if (value) *value = interruptValue_;
    return true;
}

namespace {

// The configured VXI device a session belongs to; nil when none.
VXIDevice* deviceOfSession(std::int32_t id) {
    // Only devices in the configuration list are found, so a callback for another device's session
    // has no effect.
    NVList* list = IOPath::configList();
    for (int i = 0; list && i < list->size(); ++i)
        if (auto* device = dynamic_cast<VXIDevice*>(list->valueAt(i)); device && device->compareDevices(id)) return device;
    return nullptr;
}

}  // namespace

void VXIDevice::srqHandler(std::int32_t id) {
    const TarqFunctions& tq = tarq();
    // Interrupts stay off while the device is looked up and flagged, and come back on even when no
    // device matches the id.
    tq.tq_introff();
    if (VXIDevice* device = deviceOfSession(id)) device->setRequestService();
    tq.tq_intron();
}

std::int32_t VXIDevice::interruptHandler(std::int32_t id, std::int32_t, std::int32_t value) {
    const TarqFunctions& tq = tarq();
    tq.tq_introff();
    if (VXIDevice* device = deviceOfSession(id)) device->sentInterruptASecVal(true, value);
    return tq.tq_intron();
}

// Errors.

void VXIDevice::tarqError(const char* info) {
    const TarqFunctions& tq = tarq();
    // Read before anything else, because the tq_close calls below could replace the library's last
    // error number.
    const int number = tq.tq_geterrno();
    if (info) addErrorInfo(info);
    const std::string full = fullName();
    char text[160];
    // Every case ends in a call that raises, so none runs on into the next although there is no
    // break.
    switch (number) {
    case 6:
        if (remoteGateway_) {
            if (deviceSession_ > 0) tq.tq_close(deviceSession_);
            deviceSession_ = 0;
        }
        if (hasMessageSession_ && messageSession_ > 0) tq.tq_close(messageSession_);
        if (hasMessageSession_ || remoteGateway_) messageSession_ = 0;
        hasMessageSession_ = false;
        // The lock marks go with the session, so cleanupLocks has nothing left to undo.
        captured_ = false;
        deviceLockCount_ = 0;
        if (remoteGateway_) {
            addErrorInfo(("Unable to communicate with TARQ LAN service on host " + gatewayName_).c_str());
            addErrorInfo("Possible host failure, physical connection loss");
            addErrorInfo("or router failure");
            // Raises, so a device behind a gateway reports 853 and only a local one gets as far as
            // the 811 below.
            errorNumber(853);
        }
        addErrorInfo("New Dorsk session will be attempted next execution");
        errorNumberWithStrWithStr(811, "Dorsk Driver terminated ", tq.tq_geterrstr(number));
    case 20: errorNumberWithStr(800, full.c_str());
    case 10:
        std::snprintf(text, sizeof text, "VXI interface at address %ld not active", static_cast<long>(selectCode_));
        errorNumberWithStr(801, text);
    case 9: errorNumber(915);
    case 3: errorNumberWithStrWithInt(801, "No device at logical address:", fullAddress());
    case 4: raiseNamed(this, NamedError::invalidDeviceDescriptor, full);
    case 8: errorNumberWithStr(313, "Attempted action ");
    case 12: raiseNamed(this, NamedError::unlockWithoutLock, full);
    case 15:
    case 17:
        // These two raise the same error as 11 and 128, but a device behind a gateway first gets
        // the advice about the network.
        if (remoteGateway_) {
            addErrorInfo(("An excessive timeout period may indicate a LAN failure to " + gatewayName_).c_str());
            addErrorInfo("Possible host failure, physical connection loss");
            addErrorInfo("or router failure");
        }
        errorNumberWithStrWithStr(811, "with VXI device", full.c_str());
    case 11:
    case 128: errorNumberWithStrWithStr(811, "with VXI device", full.c_str());
    default: errorNumberWithStrWithStr(811, "TARQ error: ", tq.tq_geterrstr(number));
    }
}

// The saved form.

void VXIDevice::saveSubchannelToLevel(Stream* out, int level) {
    out->atPutNameValue(static_cast<std::int16_t>(level), "subchannel", std::to_string(logicalAddress_).c_str());
}

void VXIDevice::saveToLevel(Stream* out, int level) {
    super::saveToLevel(out, level);
    const auto l = static_cast<std::int16_t>(level);
    out->atPutNameValue(l, "blockSize", std::to_string(blockSize_).c_str());
    out->atPutName(l, "vxiAccess")->newLine();
    // One loop writes both spaces. A16 has to stay first, because readAccess looks for no further
    // block after "extended".
    const struct {
        const char* key;
        std::int32_t byteAccess;
        bool word, longWord;
        VxiRegisterList::Kind read, write;
    } spaces[] = {{"A16", a16ByteAccess_, a16WordAccess_, a16LongWordAccess_, VxiRegisterList::ReadRegisters,
                   VxiRegisterList::WriteRegisters},
                  {"extended", memByteAccess_, memWordAccess_, memLongWordAccess_, VxiRegisterList::ReadMemory,
                   VxiRegisterList::WriteMemory}};
    const auto inner = static_cast<std::int16_t>(level + 1), deepest = static_cast<std::int16_t>(level + 2);
    for (const auto& s : spaces) {
        out->atPutName(inner, s.key)->newLine();
        // Access that is off gets no line at all; readAccess starts with everything off, so a
        // missing line reads back as off.
        if (s.byteAccess == ByteOdd) out->atPutNameValue(deepest, "byte", "D8O");
        if (s.byteAccess == ByteEvenOdd) out->atPutNameValue(deepest, "byte", "D8EO");
        if (s.word) out->atPutNameValue(deepest, "word", "D16");
        if (s.longWord) out->atPutNameValue(deepest, "longword", "D32");
        // The lists come after the access lines, since readAccess gives each list the byte access
        // it has read so far.
        lists_[s.read].save(out, deepest);
        lists_[s.write].save(out, deepest);
        out->closeBlockAt(inner);
    }
    out->closeBlockAt(l);
}

void VXIDevice::readAccess(Stream* in) {
    const char* key = in->nextKey();
    // Takes at most two blocks, and a key that is neither "A16" nor "extended" ends the loop.
    for (int space = 0; space < 2 && key; ++space) {
        const bool a16 = std::strcmp(key, "A16") == 0;
        if (!a16 && std::strcmp(key, "extended") != 0) break;
        std::int32_t& byteAccess = a16 ? a16ByteAccess_ : memByteAccess_;
        bool& word = a16 ? a16WordAccess_ : memWordAccess_;
        bool& longWord = a16 ? a16LongWordAccess_ : memLongWordAccess_;
        // initialize turned word access on, so it has to be turned off before the lines are read;
        // otherwise a block without a word line would keep it.
        word = longWord = false;
        byteAccess = NoByteAccess;
        while (const char* found = in->nextKey()) {
            const std::string item = found;
            if (item == "byte") {
                const std::string value = in->nextArg();
                if (value == "D8O") byteAccess = ByteOdd;
                else if (value == "D8EO") byteAccess = ByteEvenOdd;
                else errorNumberWithStrWithStr(641, a16 ? "A16 byte access " : "A24/A32 byte access", value.c_str());
            } else if (item == "word") {
                // Once D16 was seen, a later word line with another value does not take it away.
                word = std::string(in->nextArg()) == "D16" || word;
            } else if (item == "longword") {
                longWord = std::string(in->nextArg()) == "D32" || longWord;
            } else if (item == "readRegisters" || item == "writeRegisters" || item == "readMemory" || item == "writeMemory") {
                // The numbers are positions in VxiRegisterList::Kind and have to stay in step with
                // it. The keyword alone picks the list, and the list then decides which space's
                // byte access applies.
                const auto kind = static_cast<VxiRegisterList::Kind>(
                    item == "readRegisters" ? 0 : item == "writeRegisters" ? 1 : item == "readMemory" ? 2 : 3);
                lists_[kind].read(*this, in, lists_[kind].isRegisters() ? a16ByteAccess_ : memByteAccess_);
            } else if (item == "arch" && !a16) {
                // Read past and dropped, so that the line causes no caution.
                in->nextArg();
            } else {
                cautionWithStr("Unknown parameter \"%s\" not supported", item.c_str());
            }
            in->findClosure();
        }
        in->findClosure();
        if (a16 && !word) caution("VXI Device should support A16/D16 access");
        if (!a16 && !word) caution("VXI Device should support A24/A32/D16/D16 access");
        key = a16 ? in->nextKey() : nullptr;
    }
}

// Keys not known here go on to super. A block size is held between 65536 and 16777216 and then cut
// down to whole pages: 1000 becomes 65536, and 200000 becomes 3 * 65536 = 196608.
void VXIDevice::getFrom(const char* key, Stream* in) {
    if (::strcasecmp(key, "subchannel") == 0 || ::strcasecmp(key, "busAddress") == 0)
        subchannel(in->nextInt16());
    else if (std::strcmp(key, "blockSize") == 0) {
        // Whole 64 KB pages, one to 256 of them: the windows the library maps.
        blockSize_ = static_cast<std::uint32_t>(std::clamp<std::int32_t>(in->nextInt32(), 65536, 16 << 20)) / 65536 * 65536;
        // With a sliding window the size from the file is set aside for the system's page size,
        // the same value initialize starts with.
        if (SysConfig::needSlidingWindow()) blockSize_ = SysConfig::pageSizeInBytes();
    } else if (std::strcmp(key, "vxiAccess") == 0)
        readAccess(in);
    else
        super::getFrom(key, in);
}

}  // namespace qel
