#pragma once

// An instrument that talks in messages over a bus (GPIB, VXI): END on the last byte of a
// message, the command standard (IEEE 488 or 488.2), binary block headers, reset and
// trigger commands, the learn string, IEEE 488.2 quoted strings and the EXECUTE commands.
// Bus access itself is the kinds'.
//
// Block headers read from the instrument are checked before anything is allocated: a
// count past the input limit raises 403 at once, and a block whose message ends before
// its count raises 811.

#include <cstdint>
#include <string>

#include "instio/iodevice.h"

namespace qel {

class List;
class Memory;

class BusDevice : public IODevice {
    QEL_CLASS(BusDevice, IODevice)
public:
    enum Standard : std::int16_t { Ieee488 = 0, Ieee4882 = 1 };
    // WRITE BINBLOCK headers of IEEE 488 instruments: "#" definite, "#A", "#I", "#T".
    enum BlockFormat : std::int16_t { DefiniteBlock = 0, ABlock = 1, IBlock = 2, TBlock = 3 };

    bool eoiEnabled() const { return eoiEnabled_; }
    // 801 while the path's configuration is locked.
    BusDevice* enableEOI();
    BusDevice* disableEOI();
    BusDevice* eoiEnabled(bool on) { return on ? enableEOI() : disableEOI(); }
    // While set, EOI cannot be changed (a run holds the configuration).
    BusDevice* configLocked(bool on) {
        configLocked_ = on;
        return this;
    }
    std::int16_t standard() const { return standard_; }
    BusDevice* standard(std::int16_t s) {
        standard_ = s;
        return this;
    }
    std::int16_t binblockFormat() const { return standard_ > 0 ? std::int16_t{DefiniteBlock} : binblockFormat_; }
    BusDevice* binblockFormat(std::int16_t format) {
        binblockFormat_ = format;
        return this;
    }
    // Nil when an IEEE 488 instrument has none configured.
    const char* resetCmndStr() const;
    BusDevice* resetCmnd(const char* text);
    const char* triggerCmndStr() const;
    BusDevice* triggerCmnd(const char* text);
    const char* uploadStateCmndStr() const;
    BusDevice* uploadStateCmndStr(const char* text);
    const char* downloadStateCmndStr() const;
    BusDevice* downloadStateCmndStr(const char* text);
    bool downloadStateCmndRequired() const { return standard_ < 1; }
    bool downloadStateCmndDefined() const { return !downloadStateCmnd_.empty(); }
    std::int32_t stateSize() const { return stateSize_; }
    BusDevice* stateSize(std::int32_t n) {
        stateSize_ = n;
        return this;
    }
    const char* strArraySep() const override { return "\n"; }

    // Learn strings.
    BusDevice* uploadStateIntoCmnd(Memory* state, const char* query);
    IODevice* downloadStateFromNumBytes(const void* state, int count) override;
    IODevice* downloadStateFromNumBytesCmnd(const void* state, int count, const char* command) override;

    // Binary blocks.
    IOPath* writeBinBlockEncodingAngleUnitsCount(Container* value, int encoding, int angleUnits,
                                                 std::int32_t count) override;
    // Also the forms that end with the message: "#0" (its closing line feed dropped) and
    // "#I"; the block's bytes are made available at the position.
    std::int32_t readBlockHeader(bool* definite = nullptr);
    // A block into value with the dimensions count (nil: one); after a "#0" block, and
    // after a "#<n>" block with consumeEOL, the line feed that follows is read too.
    IOPath* readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(Container* value, int encoding, int numFields,
                                                                   int angleUnits, List* count, bool consumeEOL);

    // IEEE 488.2 string data: quotes doubled inside. One buffer per thread, valid until
    // the next call there.
    static const char* convertToQStr(const char* text);
    // A quoted string (its doubled quotes as one), else the text up to the end of the
    // line; a quoted string cut by the buffer's end reads on.
    const char* nextString(bool quoted);

    IOBuffer* execute(int command) override;
    // What the kinds give; the base raises 991.
    virtual BusDevice* clear();
    virtual BusDevice* lockDevice();
    virtual BusDevice* unlockDevice();
    virtual BusDevice* cleanupLocks();
    // Reads the message up to END; answers the unread bytes buffered.
    virtual int readToEOI();

    void saveModelToLevel(Stream* writer, int level) override;
    void saveToLevel(Stream* writer, int level) override;
    using IODevice::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    // Makes count bytes of the current message available at the position.
    void blockData(std::int64_t count);
    void readModel(Stream* in);

    bool eoiEnabled_ = false;
    bool configLocked_ = false;
    std::int16_t standard_ = Ieee488;
    bool hasResetCmnd_ = false;
    std::string resetCmnd_;
    bool hasTriggerCmnd_ = false;
    std::string triggerCmnd_;
    std::int16_t binblockFormat_ = DefiniteBlock;
    std::string uploadStateCmnd_;
    std::string downloadStateCmnd_;
    std::int32_t stateSize_ = 0;
    std::int32_t deviceLockCount_ = 0;
};

}  // namespace qel
