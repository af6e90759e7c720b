/*
 * Drives a message-based instrument on top of the IODevice buffer: writes gather in buffer_ up to
 * position_, while reads leave unread bytes between position_ and length_. Incoming binary data
 * passes through readBlockHeader, which parses the form and has blockData or readToEOI make the
 * payload available without consuming it; the callers then take it from position_. The standard_
 * setting runs through everything, since IEEE 488.2 devices get fixed commands and definite blocks
 * where IEEE 488 devices use configured ones. eofFound_ marks the end of the current message, and
 * the read loops stop there. The configuration methods at the end write these settings as nested
 * blocks and read them back.
 */
#include "instio/busdevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/list.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "textio/blockheader.h"
#include "textio/iotranscodes.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(BusDevice, nullptr, QEL_METHOD("clear", &BusDevice::clear),
                 QEL_METHOD("readToEOI", &BusDevice::readToEOI));

// Settings.

BusDevice* BusDevice::enableEOI() {
    if (configLocked_) errorNumberWithStr(801, "cannot be changed");
    eoiEnabled_ = true;
    return this;
}

BusDevice* BusDevice::disableEOI() {
    if (configLocked_) errorNumberWithStr(801, "cannot be changed");
    eoiEnabled_ = false;
    return this;
}

// On an IEEE 488.2 device the configured text is ignored. Otherwise the has-flag separates "none
// configured", answered as null, from a command configured as the empty string.
const char* BusDevice::resetCmndStr() const {
    if (standard_ > 0) return "*RST";
    return hasResetCmnd_ ? resetCmnd_.c_str() : nullptr;
}

BusDevice* BusDevice::resetCmnd(const char* text) {
    hasResetCmnd_ = text != nullptr;
    resetCmnd_ = text ? text : "";
    return this;
}

const char* BusDevice::triggerCmndStr() const {
    if (standard_ > 0) return "*TRG";
    return hasTriggerCmnd_ ? triggerCmnd_.c_str() : nullptr;
}

BusDevice* BusDevice::triggerCmnd(const char* text) {
    hasTriggerCmnd_ = text != nullptr;
    triggerCmnd_ = text ? text : "";
    return this;
}

// Here configured text wins even on an IEEE 488.2 device, and "*LRN?" is only the fallback. There
// is no has-flag, so an empty string counts as not configured.
const char* BusDevice::uploadStateCmndStr() const {
    if (!uploadStateCmnd_.empty()) return uploadStateCmnd_.c_str();
    return standard_ > 0 ? "*LRN?" : nullptr;
}

BusDevice* BusDevice::uploadStateCmndStr(const char* text) {
    uploadStateCmnd_ = text ? text : "";
    return this;
}

// The two empty answers differ: "" means the state can be sent with no command in front, null
// means an IEEE 488 device lacks the command it needs.
const char* BusDevice::downloadStateCmndStr() const {
    if (!downloadStateCmnd_.empty()) return downloadStateCmnd_.c_str();
    return standard_ > 0 ? "" : nullptr;
}

BusDevice* BusDevice::downloadStateCmndStr(const char* text) {
    downloadStateCmnd_ = text ? text : "";
    return this;
}

// Learn strings.

BusDevice* BusDevice::uploadStateIntoCmnd(Memory* state, const char* query) {
    flushBuffers();
    writeStrBytes(query);
    writeBufferContents(true);
    flushBuffers();
    int count = 0;
    // A configured size reads exactly that many bytes and raises if the message ends sooner;
    // without one, everything up to END is the state.
    if (stateSize_ > 0) {
        blockData(stateSize_);
        count = stateSize_;
    } else {
        count = readToEOI();
    }
    state->size(0)->capacity(count)->size(count);
    // The source address is worked out only after the read, because blockData may move the unread
    // bytes to the front of the buffer and change position_.
    if (count > 0) std::memcpy(state->rawBits(), buffer_ + position_, static_cast<std::size_t>(count));
    position_ += count;
    return this;
}

IODevice* BusDevice::downloadStateFromNumBytes(const void* state, int count) {
    if (standard_ > 0) return downloadStateFromNumBytesCmnd(state, count, nullptr);
    const char* command = downloadStateCmndStr();
    // Only IEEE 488 devices get this far, so null means no download command was configured. The
    // hints are added first because the raise ends the call.
    if (!command) {
        addErrorInfo("Edit the State (Learn String) fields");
        addErrorInfo("in this instrument's Direct I/O Configuration");
        errorNumberWithStr(642, "Download String");
    }
    return downloadStateFromNumBytesCmnd(state, count, command);
}

IODevice* BusDevice::downloadStateFromNumBytesCmnd(const void* state, int count, const char* command) {
    // The command and the state bytes go out as one message with nothing put between them, so any
    // separator has to be part of the command.
    if (command) writeStrBytes(command);
    writeBytesCount(state, count);
    writeDataLengthEnd(buffer_, position_, true);
    position_ = 0;
    return this;
}

// Binary blocks.

IOPath* BusDevice::writeBinBlockEncodingAngleUnitsCount(Container* value, int encoding, int angleUnits,
                                                      std::int32_t count) {
    const std::int16_t format = standard_ == Ieee4882 ? std::int16_t{DefiniteBlock} : binblockFormat_;
    // The binblockFormat setter stores any number, so the range is checked here, before anything
    // is written.
    if (format < DefiniteBlock || format > TBlock) raiseNamed(this, NamedError::unknownBlockFormat);
    toWriteMode();
    // Kept as an index, and taken after the switch to write mode, so it marks where this block's
    // data begins behind whatever is already waiting in the buffer.
    const std::int32_t start = position_;
    writeBinaryEncodingAngleUnitsCount(value, encoding, angleUnits, count);
    const std::int32_t bytes = position_ - start;
    std::string header;
    if (format == DefiniteBlock) {
        // The first digit gives the number of count digits: 200 bytes make "#3200".
        const std::string digits = std::to_string(bytes);
        header = "#" + std::to_string(digits.size()) + digits;
    } else if (format == IBlock) {
        header = "#I";
    } else {
        // The count has to fit two bytes. For example, 300 is 0x012C, which splits into high 0x01
        // and low 0x2C.
        if (bytes > 0xFFFF) errorNumberWithStrWithStr(403, "Binary block size", "(more than 65535 bytes)");
        const bool highFirst = format == ABlock && !littleEndian_;
        const auto high = static_cast<char>(bytes >> 8), low = static_cast<char>(bytes & 0xFF);
        header = std::string("#A") + (highFirst ? high : low) + (highFirst ? low : high);
    }
    // The header goes in front of the data already written.
    writeBytesCount(header.data(), static_cast<int>(header.size()));
    // The size is known only once the data is encoded, so the header is appended and then rotated
    // forward. With start 10, 200 data bytes and the header "#3200", position_ is 215; afterwards
    // the header fills 10 to 14 and the data 15 to 214.
    std::rotate(buffer_ + start, buffer_ + start + bytes, buffer_ + position_);
    if (format == IBlock) {
        const bool eoi = eoiEnabled_;
        // An "#I" block carries no count, so END has to mark where it stops. The flag is set
        // directly because enableEOI raises while the configuration is locked, and the destructor
        // puts it back even when the write raises.
        eoiEnabled_ = true;
        struct Restore {
            BusDevice* device;
            bool eoi;
            ~Restore() { device->eoiEnabled_ = eoi; }
        } restore{this, eoi};
        writeBufferContents(true);
    }
    return this;
}

// Does nothing more when enough bytes are already unread. Otherwise it moves them to the front and
// reads the rest: with position_ 90, length_ 100 and count 50, the 10 unread bytes move to 0 and
// 40 more are fetched. The loop can compare length_ with count only because position_ is 0 by
// then.
void BusDevice::blockData(std::int64_t count) {
    if (count > inputLimit_) overLimit("Binary block size");
    toReadMode();
    const std::int32_t have = length_ - position_;
    if (have >= count) return;
    if (position_ > 0) {
        std::memmove(buffer_, buffer_ + position_, static_cast<std::size_t>(have));
        length_ = have;
        position_ = 0;
    }
    reserveInput(count - have);
    while (length_ < count) {
        // The message ended: what the header announced is not coming.
        if (eofFound_) {
            char text[96];
            std::snprintf(text, sizeof text, "(the binary block ended after %ld of %ld bytes)",
                          static_cast<long>(length_), static_cast<long>(count));
            errorNumberWithStr(811, text);
        }
        const int got = getBytesIntoCount(buffer_ + length_, static_cast<int>(count - length_));
        // Without this an interface that keeps answering nothing would hold the loop forever.
        if (got <= 0 && !eofFound_) errorNumberWithStr(811, "(the interface answered an empty read)");
        length_ += got;
        // The NUL lies one byte past the data, so the buffer needs room for count + 1 bytes.
        buffer_[length_] = 0;
    }
}

// Answers the number of payload bytes and leaves position_ on the first of them. definite is set
// only for the "#<n>" forms with a digit from 1 to 9.
std::int32_t BusDevice::readBlockHeader(bool* definite) {
    toReadMode();
    const char c = readBlockForm(*this);
    if (definite) *definite = c >= '1' && c <= '9';
    std::int64_t count = 0;
    if ((c >= '1' && c <= '9') || c == 'A' || c == 'T') {
        count = readBlockCount(*this, c);
        blockData(count);
    } else if (c == '0') {
        count = readToEOI();
        // The line feed before END closes the block and is no data.
        if (count > 0) {
            // length_ shrinks along with the count, so later reads do not meet the dropped byte: 5
            // bytes read, line feed included, leave 4.
            --count;
            buffer_[--length_] = 0;
        }
    } else if (c == 'I') {
        count = readToEOI();
    } else {
        badBlockForm(*this, c);
    }
    return static_cast<std::int32_t>(count);
}

IOPath* BusDevice::readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(Container* value, int encoding,
                                                                       int numFields, int angleUnits, List* count,
                                                                       bool consumeEOL) {
    if (!value) raiseNamed(this, NamedError::undefinedArgument);
    // The encoding is checked before the header is read, so an unknown one raises with the input
    // untouched.
    const int size = binaryElementSize(encoding, numFields);
    if (size == 0) raiseNamed(this, NamedError::unknownBinaryEncoding, encoding);
    bool definite = false;
    const std::int64_t elements = readBlockHeader(&definite) / size;
    // Starts at 1 so that no given dimensions make a plain one-dimensional result. With 12
    // elements and the dimensions 2 and 3, product is 6, the leading dimension becomes 2 and the
    // list handed on is 2, 2, 3.
    std::int64_t product = 1;
    for (int k = 0; count && k < count->size(); ++k) {
        auto* entry = static_cast<Container*>(count->at(k));
        const std::int32_t n = entry ? entry->longValue() : 0;
        if (n < 0) {
            addErrorInfo("Count transaction field");
            errorNumber(404);
        }
        product *= n;
    }
    // 13 elements against a product of 6 leave 1 over and raise. A zero dimension accepts only an
    // empty block, and testing for it first avoids dividing by zero.
    if (product == 0 ? elements != 0 : elements % product != 0) {
        addErrorInfo("Not enough data to fill the last dimension");
        errorNumberWithIntWithInt(707, static_cast<long>(product),
                                  static_cast<long>(product ? elements % product : elements));
    }
    // The list handed on: the first dimension the block fills, then the given ones.
    Owned<Container> first(Container::makeContainerWrapperFor(
        qdcCreateLongScalar(static_cast<std::int32_t>(product ? elements / product : 0))));
    Owned<List> dims(List::new_());
    dims->add(first.get());
    for (int k = 0; count && k < count->size(); ++k) dims->add(count->at(k));
    readBinaryEncodingNumFieldsAngleUnitsCountToEnd(value, encoding, numFields, angleUnits, dims.get(), false);
    // A "#0" block already lost its line feed in readBlockHeader, so taking another byte for it
    // here would be one too many.
    if (definite && consumeEOL) {
        char end;
        readBytesIntoCount(&end, 1);
    }
    return this;
}

int BusDevice::readToEOI() {
    toReadMode();
    while (!eofFound_) {
        const std::int32_t before = length_ - position_;
        getBufferedText();
        // Stops when a read adds nothing, so the call cannot spin. Unlike blockData it raises no
        // error then and answers what has arrived.
        if (length_ - position_ <= before && !eofFound_) break;
    }
    return length_ - position_;
}

// Quoted strings.

const char* BusDevice::convertToQStr(const char* text) {
    // The text say "hi" becomes "say ""hi""", and null becomes a pair of quotes with nothing
    // between.
    thread_local std::string quoted;
    quoted.assign(1, '"');
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '"') quoted += '"';
        quoted += *c;
    }
    quoted += '"';
    return quoted.c_str();
}

// The argument is unused: the first character of the token decides whether the quoted or the plain
// form is read.
const char* BusDevice::nextString(bool) {
    toReadMode();
    if (findNextToken() == 0) errorNumberWithStrWithStr(405, "String", "in input data");
    // The buffer ran out: read on within the message, never past its END.
    const auto more = [&] { return !exhausted() || (!eofFound_ && refill()); };
    std::int64_t n = 0;
    if (buffer_[position_] != '"') {
        // A plain string may end with a line feed, a carriage return, both, or the end of the
        // message. The line ending is consumed but not stored.
        while (more()) {
            const char c = buffer_[position_++];
            if (c == '\n') break;
            if (c == '\r') {
                if (more() && buffer_[position_] == '\n') ++position_;
                break;
            }
            scratchPut(n, c);
        }
        return scratchText(n);
    }
    ++position_;
    for (;;) {
        if (!more()) errorNumber(623);
        const char c = buffer_[position_++];
        if (c == '"') {
            // One quote alone cannot tell a closing quote from a doubled one, so the next byte is
            // needed, even if that takes a refill. "a""b" gives a"b; a quote at the end of the
            // message closes the string.
            if (more() && buffer_[position_] == '"') {
                ++position_;
            } else {
                break;
            }
        }
        scratchPut(n, c);
    }
    // The look past the closing quote has already tried a refill, so an exhausted buffer here
    // means nothing more was to be had from this message.
    if (!exhausted() && buffer_[position_] == '\n') {
        ++position_;
    } else if (!exhausted() && buffer_[position_] == '\r') {
        ++position_;
        if (!exhausted() && buffer_[position_] == '\n') ++position_;
    }
    return scratchText(n);
}

// EXECUTE.

IOBuffer* BusDevice::execute(int command) {
    if (rwMode() != ExecuteMode) rwMode(ExecuteMode);
    switch (command) {
    case COMMAND_CLEAR: clear(); break;
    case COMMAND_TRIGGER: trigger(); break;
    case COMMAND_LOCAL: local(); break;
    case COMMAND_REMOTE: remote(); break;
    case COMMAND_LOCK_DEVICE: lockDevice(); break;
    case COMMAND_UNLOCK_DEVICE: unlockDevice(); break;
    default: errorNumberWithStrWithStrWithStr(313, "Command", "on I/O device type ", typeStr());
    }
    return this;
}

// These bodies have no return statement, so they depend on subclassResponsibility raising; a kind
// that supports the command overrides it.
BusDevice* BusDevice::clear() { subclassResponsibility("clear"); }
BusDevice* BusDevice::lockDevice() { subclassResponsibility("lockDevice"); }
BusDevice* BusDevice::unlockDevice() { subclassResponsibility("unlockDevice"); }
BusDevice* BusDevice::cleanupLocks() { subclassResponsibility("cleanupLocks"); }

// Configuration.

void BusDevice::saveModelToLevel(Stream*, int) {}

void BusDevice::saveToLevel(Stream* out, int level) {
    super::saveToLevel(out, level);
    const auto depth = static_cast<std::int16_t>(level);
    const auto inner = static_cast<std::int16_t>(level + 1);
    out->atPutNameValue(depth, "eoiEnabled", eoiEnabled_ ? "1" : "0");
    out->atPutName(depth, "model")->putStr(modelName())->newLine();
    out->atPutNameValue(inner, "standard", standard_ == Ieee4882 ? "488.2" : "488");
    // Block format and learn string settings are written for IEEE 488 devices only.
    if (standard_ == Ieee488) {
        static constexpr const char* formats[] = {nullptr, "#A", "#I", "#T"};
        // The table is indexed by the BlockFormat values and must stay in their order. The
        // definite format is not written, being the default a new device starts with.
        if (binblockFormat_ > 0 && binblockFormat_ <= 3) out->atPutNameStr(inner, "binblock", formats[binblockFormat_]);
        if (!uploadStateCmnd_.empty() || !downloadStateCmnd_.empty() || stateSize_ > 0) {
            const auto deepest = static_cast<std::int16_t>(level + 2);
            out->atPutName(inner, "state")->newLine();
            if (!uploadStateCmnd_.empty()) out->atPutNameStr(deepest, "upload", uploadStateCmnd_.c_str());
            if (!downloadStateCmnd_.empty()) out->atPutNameStr(deepest, "download", downloadStateCmnd_.c_str());
            if (stateSize_ > 0) out->atPutNameValue(deepest, "count", std::to_string(stateSize_).c_str());
            out->closeBlockAt(inner);
        }
    }
    out->closeBlockAt(depth);
}

void BusDevice::readModel(Stream* in) {
    modelName(in->nextArg());
    while (const char* key = in->nextKey()) {
        // Copied before reading on, so the comparisons do not depend on how long the stream keeps
        // the key's text.
        const std::string nested = key;
        if (nested == "standard") {
            const std::string word = in->nextArg();
            if (word == "488" || word == "728") standard_ = Ieee488;
            else if (word == "488.2") standard_ = Ieee4882;
            else errorNumberWithStrWithStr(641, "Xo-IB standard ", word.c_str());
        } else if (nested == "binblock") {
            const std::string text = in->nextArg();
            // Unrecognised text falls back to the definite format with a caution, whereas an
            // unknown standard raises.
            binblockFormat_ = text == "#A" ? ABlock : text == "#I" ? IBlock : text == "#T" ? TBlock : DefiniteBlock;
            if (binblockFormat_ == DefiniteBlock) cautionWithStr("Bin block format \"%s\" not supported", text.c_str());
        } else if (nested == "state") {
            while (const char* stateKey = in->nextKey()) {
                const std::string part = stateKey;
                if (part == "upload") uploadStateCmnd_ = in->nextString(1);
                else if (part == "download") downloadStateCmnd_ = in->nextString(1);
                else if (part == "count") stateSize_ = in->nextInt32();
                else cautionWithStr("Config parameter \"%s\" not supported", part.c_str());
                in->findClosure();
            }
        }
        // Closes each entry, including one whose key matched nothing above, so the next nextKey
        // starts at the following entry.
        in->findClosure();
    }
}

void BusDevice::getFrom(const char* key, Stream* in) {
    if (std::strcmp(key, "eoiEnabled") == 0) {
        // Goes through the setter, so loading this key while the configuration is locked raises
        // 801.
        eoiEnabled(in->nextBool());
    } else if (std::strcmp(key, "model") == 0) {
        readModel(in);
    } else {
        super::getFrom(key, in);
    }
}

}  // namespace qel
