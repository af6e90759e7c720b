/*
 * Holds the bytes between a device and the code that scans or writes values; the device operations
 * raise here and are left to subclasses. In read mode the unread bytes lie from position_ up to
 * length_, and scanners that run out ask getBufferedText for more. In write mode position_ counts
 * the bytes gathered, which writeBufferContents hands to the device. Changing from one mode to
 * another empties the buffer, so output must be written out before reading begins. The block is
 * one byte larger than capacity_, to leave room for a closing zero.
 */
#include "runtime/namederrors.h"
#include "textio/iobuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(IOBuffer, "*@CCd**Cs*iiiCCCCi",
                 QEL_METHOD("getBytesInto:count:", &IOBuffer::getBytesIntoCount),
                 QEL_METHOD("getBufferedText", &IOBuffer::getBufferedText),
                 QEL_METHOD("writeData:length:end:", &IOBuffer::writeDataLengthEnd),
                 QEL_METHOD("lockIO", &IOBuffer::lockIO),
                 QEL_METHOD("unlockIO", &IOBuffer::unlockIO),
                 QEL_METHOD("resetIO", &IOBuffer::resetIO),
                 QEL_METHOD("flushBuffers", &IOBuffer::flushBuffers),
                 QEL_METHOD("writeBufferContents:", &IOBuffer::writeBufferContents),
                 QEL_METHOD("nextKey", &IOBuffer::nextKey),
                 QEL_METHOD("nextArg", &IOBuffer::nextArg),
                 QEL_METHOD("findClosure", &IOBuffer::findClosure),
                 QEL_METHOD("nextInt32", &IOBuffer::nextInt32));

namespace {

constexpr std::int32_t initialCapacity = 1024;

char* ownedCopy(const char* text) { return sc_strdup(text ? text : ""); }

// One area serves every buffer, so a later ioScratch call may overwrite or move what an earlier
// one returned.
std::vector<char>& scratch() {
    static std::vector<char> text(32);
    return text;
}

}  // namespace

char* ioScratch(std::int64_t n) {
    std::vector<char>& text = scratch();
    if (static_cast<std::size_t>(n) > text.size()) {
        // Doubling from 32, a request for 100 gives 128. The contents survive growth, but older
        // pointers into the area do not.
        std::size_t grown = text.size();
        while (grown < static_cast<std::size_t>(n)) grown *= 2;
        text.resize(grown);
    }
    return text.data();
}

Object* IOBuffer::initialize() {
    super::initialize();
    arraySep_ = ownedCopy("");
    eolSequence_ = ownedCopy("\n");
    buffer_ = static_cast<char*>(sc_calloc(initialCapacity + 1, 1));
    capacity_ = initialCapacity;
    return this;
}

Object* IOBuffer::copy() const {
    // The parts come first: a twin without them would free the receiver's.
    OwnedBlock<char> name(name_ ? ownedCopy(name_) : nullptr);
    OwnedBlock<char> sep(ownedCopy(arraySep_));
    OwnedBlock<char> eol(ownedCopy(eolSequence_));
    OwnedBlock<char> bytes(static_cast<char*>(sc_calloc(static_cast<std::size_t>(capacity_) + 1, 1)));
    auto* twin = static_cast<IOBuffer*>(super::copy());
    twin->name_ = name.release();
    twin->arraySep_ = sep.release();
    twin->eolSequence_ = eol.release();
    twin->buffer_ = bytes.release();
    // The twin's block is new and zeroed, so it must not keep counts that describe the receiver's
    // bytes.
    twin->length_ = twin->position_ = 0;
    return twin;
}

Object* IOBuffer::free() {
    name_ = static_cast<char*>(sc_free(name_));
    arraySep_ = static_cast<char*>(sc_free(arraySep_));
    eolSequence_ = static_cast<char*>(sc_free(eolSequence_));
    buffer_ = static_cast<char*>(sc_free(buffer_));
    return super::free();
}

// Device operations.

int IOBuffer::getBytesIntoCount(void*, int) { subclassResponsibility("getBytesInto:count:"); }
int IOBuffer::getBufferedText() { subclassResponsibility("getBufferedText"); }
IOBuffer* IOBuffer::writeDataLengthEnd(const void*, int, bool) { subclassResponsibility("writeData:length:end:"); }
IOBuffer* IOBuffer::lockIO() { subclassResponsibility("lockIO"); }
IOBuffer* IOBuffer::unlockIO() { subclassResponsibility("unlockIO"); }
IOBuffer* IOBuffer::resetIO() { subclassResponsibility("resetIO"); }
IOBuffer* IOBuffer::execute(int) { subclassResponsibility("execute:"); }
IOBuffer* IOBuffer::channel(Object*) { subclassResponsibility("channel:"); }
IOBuffer* IOBuffer::littleEndianDevice(bool) { subclassResponsibility("littleEndianDevice:"); }
int IOBuffer::getSizeHint() { subclassResponsibility("getSizeHint"); }
void IOBuffer::surrender() { raiseNamed(this, NamedError::surrenderOfPlainBuffer); }

// Settings.

const char* IOBuffer::name() const { return name_ ? name_ : super::name(); }

IOBuffer* IOBuffer::name(const char* text) {
    name_ = sc_strassign(name_, text ? text : "");
    return this;
}

IOBuffer* IOBuffer::readTerm(int c) {
    // Zero and negative values become 0; of others only the low byte counts, so 266 becomes 10.
    readTerm_ = c <= 0 ? 0 : static_cast<std::uint8_t>(c & 0xFF);
    return this;
}

// The answer lies in a static area that the next call on any buffer overwrites.
const char* IOBuffer::readTermStr() const {
    static char text[2];
    text[0] = static_cast<char>(readTerm_);
    text[1] = 0;
    return text;
}

IOBuffer* IOBuffer::readTermStr(const char* text) {
    if (!text) errorNumberWithStrWithStr(402, "Read Terminator string", "length > 0");
    // Only the first byte is used; an empty text therefore sets 0.
    return readTerm(static_cast<unsigned char>(text[0]));
}

IOBuffer* IOBuffer::timeout(double seconds) {
    timeout_ = seconds < 0 ? 0.0 : seconds;
    return this;
}

IOBuffer* IOBuffer::arraySep(const char* text) {
    arraySep_ = sc_strassign(arraySep_, text ? text : "");
    return this;
}

IOBuffer* IOBuffer::arrayFormat(bool on) {
    arrayFormat_ = on;
    return this;
}

IOBuffer* IOBuffer::multiFieldSyntax(bool on) {
    multiFieldSyntax_ = on;
    return this;
}

IOBuffer* IOBuffer::consumeFieldTerminators(bool on) {
    consumeTerminators_ = on;
    return this;
}

IOBuffer* IOBuffer::eolSequence(const char* text) {
    eolSequence_ = sc_strassign(eolSequence_, text ? text : "");
    return this;
}

IOBuffer* IOBuffer::rwMode(int mode) {
    // Setting the same mode again keeps the bytes, and so does mode 0. The next nonzero mode after
    // 0 counts as a change, however, and empties the buffer.
    if (mode != 0 && mode != rwMode_) length_ = position_ = 0;
    rwMode_ = static_cast<std::int16_t>(mode);
    if (buffer_) buffer_[length_] = 0;
    return this;
}

IOBuffer* IOBuffer::eofFound(bool on) {
    eofFound_ = on;
    return this;
}

IOBuffer* IOBuffer::ioChannel(Object* channel) {
    if (!channel) errorNumberWithStr(800, name());
    channel_ = channel;
    return this;
}

const char* IOBuffer::ioChannelName() const { return channel_ ? channel_->name() : nullptr; }

const char* IOBuffer::convertToQStr(const char* text) { return CString::convertToQStr(text); }
const char* IOBuffer::revertFromQStr(const char* text) { return CString::revertFromQStr(text); }

IOBuffer* IOBuffer::inputLimit(std::int32_t bytes) {
    // At least 1, so that one byte can always be read or put back.
    inputLimit_ = std::max(bytes, 1);
    return this;
}

// Buffer management.

IOBuffer* IOBuffer::ioBufferCapacity(std::int32_t n) {
    n = std::max(n, 0);
    // Both sizes include the extra byte for the closing zero. The block may move, so pointers into
    // buffer_ must be taken again afterwards.
    buffer_ = static_cast<char*>(sc_recalloc(buffer_, static_cast<std::size_t>(capacity_) + 1,
                                             static_cast<std::size_t>(n) + 1));
    capacity_ = n;
    // When the buffer shrinks, the counts are cut too, so neither points past the new end.
    length_ = std::min(length_, n);
    position_ = std::min(position_, n);
    // Outside read mode length_ does not follow what was written, and a zero placed there could
    // wipe out gathered output; it goes into the spare last byte instead.
    buffer_[isReadMode() ? length_ : n] = 0;
    return this;
}

// Discards and does not send: output gathered but not yet written out is lost.
IOBuffer* IOBuffer::flushBuffers() {
    length_ = position_ = 0;
    buffer_[0] = 0;
    eofFound_ = false;
    return this;
}

void IOBuffer::toReadMode() {
    if (rwMode_ != ReadMode) rwMode(ReadMode);
}

void IOBuffer::toWriteMode() {
    if (rwMode_ != WriteMode && rwMode_ != AppendMode) rwMode(WriteMode);
}

// Starts over at the front once everything was read, which regains the space without moving a
// byte. Unread bytes stay where they are.
void IOBuffer::dropConsumed() {
    if (position_ >= length_) {
        position_ = length_ = 0;
        buffer_[0] = 0;
    }
}

void IOBuffer::overLimit(const char* what) {
    char limit[64];
    std::snprintf(limit, sizeof limit, "(more than the %ld bytes an I/O path holds)", static_cast<long>(inputLimit_));
    errorNumberWithStrWithStr(403, what, limit);
}

char* IOBuffer::scratchRoom(std::int64_t n) {
    // The extra 1 admits a text exactly as long as the limit together with its closing zero.
    if (n > static_cast<std::int64_t>(inputLimit_) + 1) overLimit("Input text");
    return ioScratch(n);
}

// n is the caller's running length and is advanced here. The area is fetched on each call because
// growing may have moved it, with one byte more than the run for a closing zero.
void IOBuffer::scratchPutRun(std::int64_t& n, const char* bytes, std::int64_t count) {
    if (count <= 0) return;
    char* out = scratchRoom(n + count + 1);
    std::memcpy(out + n, bytes, static_cast<std::size_t>(count));
    n += count;
}

// Makes room for n bytes after length_, counting consumed bytes still in front. With capacity
// 1024, 1000 bytes held and n = 100, the need is 1100 and the buffer grows to 2048, or to the
// limit if that is lower.
void IOBuffer::reserveInput(std::int64_t n) {
    const std::int64_t needed = static_cast<std::int64_t>(length_) + std::max<std::int64_t>(n, 0);
    if (needed > inputLimit_) overLimit("Input size");
    if (needed <= capacity_) return;
    ioBufferCapacity(static_cast<std::int32_t>(std::min<std::int64_t>(
        std::max<std::int64_t>(needed, 2 * static_cast<std::int64_t>(capacity_)), inputLimit_)));
}

void IOBuffer::appendInput(const void* bytes, int n) {
    dropConsumed();
    if (n <= 0) return;
    reserveInput(n);
    std::memcpy(buffer_ + length_, bytes, static_cast<std::size_t>(n));
    length_ += n;
    buffer_[length_] = 0;
}

// The device's own answer is ignored; what counts is whether unread bytes are there now.
bool IOBuffer::refill() {
    getBufferedText();
    return position_ < length_;
}

// Asks the device until k unread bytes are held, consuming none. A call that adds nothing ends the
// loop, so a device at its end gives false instead of being asked forever.
bool IOBuffer::buffered(int k) {
    while (length_ - position_ < k) {
        const std::int32_t before = std::max(length_ - position_, 0);
        getBufferedText();
        if (std::max(length_ - position_, 0) <= before) return false;
    }
    return true;
}

int IOBuffer::getBufferedBytes(int n) {
    toReadMode();
    dropConsumed();
    n = std::max(n, 0);
    reserveInput(n);
    const int got = n > 0 ? getBytesIntoCount(buffer_ + length_, n) : 0;
    // The clamp keeps a negative or too large answer from moving length_ out of the reserved room.
    length_ += std::clamp(got, 0, n);
    buffer_[length_] = 0;
    // The total held, not the number just read.
    return length_;
}

// Brings at least n unread bytes into the buffer and leaves position_ in front of them for the
// caller to consume.
IOBuffer* IOBuffer::readBytes(int n) {
    toReadMode();
    const std::int32_t available = std::max(length_ - position_, 0);
    if (available >= n) return this;
    dropConsumed();
    // Moves the unread bytes to the front rather than growing. With capacity 1024, position 1000,
    // length 1010 and n = 100, ten bytes move, leaving position 0 and length 10, and 90 more are
    // then read.
    if (static_cast<std::int64_t>(position_) + n > capacity_ && position_ > 0) {
        std::memmove(buffer_, buffer_ + position_, static_cast<std::size_t>(length_ - position_));
        length_ -= position_;
        position_ = 0;
    }
    const int missing = n - available;
    reserveInput(missing);
    int got = 0;
    while (got < missing) {
        const int more = getBytesIntoCount(buffer_ + length_ + got, missing - got);
        if (more <= 0) break;
        got += more;
    }
    // Counted before the shortage raises 701, so the bytes that did arrive remain readable.
    length_ += got;
    buffer_[length_] = 0;
    if (got < missing) {
        eofFound_ = true;
        char line[80];
        std::snprintf(line, sizeof line, "Requested number of bytes (%ld) is unavailable", static_cast<long>(n));
        addErrorInfo(line);
        errorNumber(701);
    }
    return this;
}

// got is the number of bytes already in out; the device's bytes follow them, and the answer counts
// both.
int IOBuffer::deviceBytesInto(char* out, int got, int n) {
    while (got < n) {
        const int more = getBytesIntoCount(out + got, n - got);
        if (more <= 0) break;
        got += more;
    }
    return got;
}

IOBuffer* IOBuffer::readBytesIntoCount(void* destination, int n) {
    toReadMode();
    if (n <= 0) return this;
    auto* out = static_cast<char*>(destination);
    const int available = std::max(length_ - position_, 0);
    if (available >= n) {
        std::memcpy(out, buffer_ + position_, static_cast<std::size_t>(n));
        position_ += n;
        return this;
    }
    if (available > 0) std::memcpy(out, buffer_ + position_, static_cast<std::size_t>(available));
    // Emptied before the device is asked: if that raises, the bytes already copied are not
    // delivered a second time. The rest goes straight to the destination, so neither the buffer
    // nor the input limit bounds a large read.
    position_ = length_ = 0;
    buffer_[0] = 0;
    const int got = deviceBytesInto(out, available, n);
    if (got < n) {
        eofFound_ = true;
        errorNumber(701);
    }
    return this;
}

// Scanning primitives.

int IOBuffer::nextChar() {
    toReadMode();
    if (exhausted() && !refill()) {
        eofFound_ = true;
        errorNumber(701);
    }
    // The cast keeps bytes above 127 positive: 0xE9 answers 233.
    return static_cast<unsigned char>(buffer_[position_++]);
}

int IOBuffer::peekAhead() {
    toReadMode();
    // Asks for a single byte, no more than the look ahead needs.
    if (exhausted()) getBufferedBytes(1);
    if (exhausted()) errorNumber(701);
    return static_cast<unsigned char>(buffer_[position_]);
}

IOBuffer* IOBuffer::unGetChar(int c) {
    // Steps back and stores c there, whatever byte was read at that place.
    if (position_ > 0) {
        buffer_[--position_] = static_cast<char>(c);
        return this;
    }
    // Nothing was read from this buffer: the byte goes in front of the valid ones.
    reserveInput(1);
    std::memmove(buffer_ + 1, buffer_, static_cast<std::size_t>(length_));
    buffer_[0] = static_cast<char>(c);
    buffer_[++length_] = 0;
    return this;
}

// Skips only blanks, tabs and line ends, and stops in front of the first other byte. Meeting the
// end here answers false and leaves eofFound_ alone.
bool IOBuffer::more() {
    toReadMode();
    for (;;) {
        if (exhausted() && !refill()) return false;
        const char c = buffer_[position_];
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ') return true;
        ++position_;
    }
}

// Skips control characters and zero bytes as well as blanks, so an answer of 0 can only mean the
// end of the data.
int IOBuffer::findNextText() {
    toReadMode();
    for (;;) {
        if (exhausted() && !refill()) {
            eofFound_ = true;
            return 0;
        }
        const auto c = static_cast<unsigned char>(buffer_[position_]);
        if (c > ' ') return c;
        ++position_;
    }
}

int IOBuffer::findNextToken(bool separatorsAreData) {
    separatorsAreData_ = separatorsAreData;
    return findNextToken();
}

// Passes at most one separator; a second one means an empty field. From ", , 5" the first call
// answers 0 with the second comma still unread, and the next call passes that comma and finds 5.
// The end of the data also answers 0, but sets eofFound_.
int IOBuffer::findNextToken() {
    toReadMode();
    bool firstSeparator = true;
    for (;;) {
        if (exhausted() && !refill()) {
            eofFound_ = true;
            return 0;
        }
        const auto c = static_cast<unsigned char>(buffer_[position_]);
        if (c == ',' || c == ';') {
            if (separatorsAreData_) {
                // The flag serves for one separator only. The separator stays unread, so a further
                // call treats it as an ordinary one.
                separatorsAreData_ = false;
                return c;
            }
            if (!firstSeparator) return 0;
            firstSeparator = false;
            ++position_;
        } else if (c <= ' ') {
            ++position_;
        } else {
            return c;
        }
    }
}

// Consumes everything up to and including c. A zero byte also stops the search, and the end of the
// data raises 701 through nextChar.
IOBuffer* IOBuffer::findChar(int c) {
    for (;;) {
        const int got = nextChar();
        if (got == (c & 0xFF) || got == 0) return this;
    }
}

void IOBuffer::skipFieldTerminator() {
    // The byte is not looked at, so the caller must already stand on the terminator.
    if (consumeTerminators_) ++position_;
}

void IOBuffer::notFound(const char* what) const { errorNumberWithStrWithStr(405, what, "in input data"); }

// Writers.

IOBuffer* IOBuffer::writeBytesCount(const void* bytes, int n) {
    toWriteMode();
    if (n <= 0) return this;
    // Summed in 64 bits, so the limit is tested before anything can overflow. With capacity 1024,
    // position 1000 and n = 100, the buffer grows to 2048.
    const std::int64_t needed = static_cast<std::int64_t>(position_) + n;
    if (needed > INT32_MAX - 1) errorNumberWithStrWithStr(403, "Output size", "(more than an I/O path holds)");
    if (needed > capacity_)
        ioBufferCapacity(static_cast<std::int32_t>(
            std::min<std::int64_t>(std::max<std::int64_t>(2 * static_cast<std::int64_t>(capacity_), needed),
                                   INT32_MAX - 1)));
    std::memcpy(buffer_ + position_, bytes, static_cast<std::size_t>(n));
    position_ += n;
    return this;
}

IOBuffer* IOBuffer::writeStrBytes(const char* text) {
    return text ? writeBytesCount(text, static_cast<int>(std::strlen(text))) : this;
}

IOBuffer* IOBuffer::writeBinaryStr(const char* text) {
    writeStrBytes(text);
    // The empty literal supplies its closing zero as the one byte written; a null text therefore
    // writes just that zero.
    return writeBytesCount("", 1);
}

IOBuffer* IOBuffer::writeBufferContents(bool eol) {
    // Must come before n is taken, so that the line end is counted. If it has any bytes, it also
    // switches a buffer in read mode to writing, which drops the unread input.
    if (eol) writeStrBytes(eolSequence_);
    const std::int32_t n = rwMode_ == WriteMode || rwMode_ == AppendMode ? position_ : 0;
    // Called even when n is 0, so the device still learns of the eol flag.
    writeDataLengthEnd(buffer_, n, eol);
    // Reset only after the device returned; if it raises, the bytes are still counted in the
    // buffer.
    if (rwMode_ == WriteMode || rwMode_ == AppendMode) position_ = 0;
    return this;
}

}  // namespace qel
