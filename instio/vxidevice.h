#pragma once

// An instrument in a VXI mainframe: a select code and a logical address (0-255). Message
// traffic goes word-serial through the library's message session (the instrument's own
// for a message-based instrument); its A16 registers and A24/A32 memory are reached by
// name through the register and memory descriptions, each transfer checked against the
// instrument's spaces before any bus access. Interrupts and service requests are recorded
// by handlers on the library's thread and taken by the Device Event.
//
// The windows onto the memory are the library's maps, blockSize wide: 64 KB where the
// EPConnect library says the machine needs a sliding window, else 1 MB.

#include <cstdint>
#include <string>

#include "instio/busdevice.h"
#include "instio/vxiregisters.h"

namespace qel {

class Container;
class Enum;
class List;
class VXIDriver;

class VXIDevice : public BusDevice {
    QEL_CLASS(VXIDevice, BusDevice)
public:
    static constexpr int defaultAddress = 16028;
    static constexpr std::uint16_t messageBasedClass = 0x8000;

    Object* initialize() override;
    Object* free() override;
    Object* copy() const override;

    int busType() const override { return 4; }
    const char* typeStr() const override { return "VXI"; }
    int subchannel() const override { return logicalAddress_; }
    // 801 "cannot be changed" while the configuration is locked.
    VXIDevice* subchannel(int la);
    int logicalAddress() const { return logicalAddress_; }
    // Select code * 1000 + logical address.
    int fullAddress() const override;
    const char* fullAddrStr() const override;
    // 16024: select code 16, logical address 24; a new address drops every session and map.
    VXIDevice* fullAddress(int n) override;
    using BusDevice::channel;
    IOPath* channel(int selectCode) override;
    // 801 when the driver is not a VXI one.
    IOBuffer* ioChannel(Object* driver);
    using BusDevice::ioChannel;
    VXIDriver* vxiDriver() const;

    // Sessions: the message session (opened with the device session), and the device's.
    int eid();
    int vxiEid();
    VXIDevice* closeSession();
    bool compareDevices(std::int32_t id) const;
    bool hasMessageSession() const { return hasMessageSession_; }
    // Kept by the instrument: known (true) until the message session is open on an interface.
    bool idStateKnown() const override;
    VXIDevice* idStateKnown(bool known) override;
    std::uint16_t deviceClass() const { return deviceClass_; }
    std::uint16_t addressSpace() const { return addressSpace_; }
    std::uint16_t memorySize() const { return memorySize_; }
    std::uint32_t blockSize() const { return blockSize_; }

    // Instrument operations (word-serial); 803 on an instrument with no message session.
    BusDevice* clear() override;
    IODevice* trigger() override;
    IODevice* remote() override;
    IODevice* local() override;
    int spoll() override;
    int serialPoll() override { return spoll(); }
    IODevice* abort() override;
    IODevice* localLockout() override { return this; }
    IOBuffer* lockIO() override;
    IOBuffer* unlockIO() override;
    IOBuffer* resetIO() override;
    BusDevice* lockDevice() override;
    BusDevice* unlockDevice() override;
    BusDevice* cleanupLocks() override;
    int getBufferedText() override;
    int getBytesIntoCount(void* destination, int count) override;
    int readToEOI() override;
    int readDataIntoCountTermReason(void* destination, int count, int* reason) override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;

    // Register and memory descriptions.
    VxiRegisterList& list(VxiRegisterList::Kind kind) { return lists_[kind]; }
    const VxiRegisterList& list(VxiRegisterList::Kind kind) const { return lists_[kind]; }
    // Adds to the list with its checks (the byte access of its space).
    VXIDevice* addEntry(VxiRegisterList::Kind kind, const char* name, std::uint32_t offset, int encoding);
    std::int32_t a16ByteAccess() const { return a16ByteAccess_; }
    bool a16WordAccess() const { return a16WordAccess_; }
    bool a16LongWordAccess() const { return a16LongWordAccess_; }
    std::int32_t memByteAccess() const { return memByteAccess_; }
    bool memWordAccess() const { return memWordAccess_; }
    bool memLongWordAccess() const { return memLongWordAccess_; }
    VXIDevice* a16Access(std::int32_t byteAccess, bool word, bool longWord);
    VXIDevice* memAccess(std::int32_t byteAccess, bool word, bool longWord);
    Enum* downLoadNames(VxiRegisterList::Kind kind) const { return lists_[kind].names(); }

    // Transfers by name (write) or by encoding and offset (read; the name only for the
    // log). count: the elements of a write; the sizes of a read's dimensions, nil a
    // scalar; increment: consecutive places.
    Object* readRegisterAt(const char* name) override;
    Object* readMemoryAt(const char* name) override;
    void readPlace(const char* name, bool memory, int& encoding, std::int32_t& offset) override;
    IOPath* writeRegisterCountIncrementName(Container* value, int count, bool increment, const char* name) override;
    IOPath* writeMemoryCountIncrementName(Container* value, int count, bool increment, const char* name) override;
    IOPath* readRegisterCountIncrementEncodingOffsetName(Container* value, List* count, bool increment, int encoding,
                                                         std::int32_t offset, const char* name) override;
    IOPath* readMemoryCountIncrementEncodingOffsetName(Container* value, List* count, bool increment, int encoding,
                                                       std::int32_t offset, const char* name) override;

    // Service requests and interrupts.
    VXIDevice* enableSRQ();
    VXIDevice* disableSRQ();
    VXIDevice* enableInterrupt();
    VXIDevice* disableInterrupt();
    // The handlers' side, on the library's thread.
    void setRequestService();
    void sentInterruptASecVal(bool on, std::int32_t value);
    // The Device Event's side: whether it came; taking it clears it.
    bool requestService();
    bool sentInterrupt(std::int32_t* value);
    static void srqHandler(std::int32_t id);
    static std::int32_t interruptHandler(std::int32_t id, std::int32_t kind, std::int32_t value);

    [[noreturn]] void tarqError(const char* info = nullptr);

    void saveSubchannelToLevel(Stream* writer, int level) override;
    void saveToLevel(Stream* writer, int level) override;
    using BusDevice::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    friend class VxiTransfer;
    void needMessages() const;
    // A word-serial command through the library's call, logged with its time-out set.
    void wordSerial(int command, std::int32_t (*call)(std::int32_t));
    void setTimeout();
    void check(int status, const char* info = nullptr);
    void dropSessions();
    void readAccess(Stream* in);
    int readInto(void* destination, int count, int* reason);

    std::int32_t messageSession_ = 0;
    std::int32_t deviceSession_ = 0;
    std::int16_t logicalAddress_ = 0;
    std::int8_t endFlag_ = -1;
    std::uint16_t deviceClass_ = 1;
    bool hasMessageSession_ = false;
    bool idStateKnown_ = true;
    std::uint16_t addressSpace_ = 0;
    std::uint16_t memoryBase_ = 0;
    std::uint16_t memorySize_ = 0;
    // The windows: pages of 64 KB from the start of the instrument's memory.
    std::uint32_t windowPage_ = 0;
    std::uint32_t mappedPage_ = 0;
    std::uint16_t mapPages_ = 0;
    void* a16Map_ = nullptr;
    void* memoryMap_ = nullptr;
    std::uint32_t blockSize_ = 1048576;
    bool extendedMapping_ = false;
    bool directAccess_ = true;
    std::int32_t a16ByteAccess_ = NoByteAccess;
    bool a16WordAccess_ = true;
    bool a16LongWordAccess_ = false;
    std::int32_t memByteAccess_ = NoByteAccess;
    bool memWordAccess_ = true;
    bool memLongWordAccess_ = false;
    VxiRegisterList lists_[4] = {VxiRegisterList(VxiRegisterList::ReadRegisters),
                                 VxiRegisterList(VxiRegisterList::WriteRegisters),
                                 VxiRegisterList(VxiRegisterList::ReadMemory), VxiRegisterList(VxiRegisterList::WriteMemory)};
    bool serviceRequested_ = false;
    bool interruptPending_ = false;
    std::int32_t interruptValue_ = 0;
};

}  // namespace qel
