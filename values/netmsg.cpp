/*
 * Builds and reads remote-call messages in one growable byte buffer. The append methods go through
 * appendRun, which aligns, grows the buffer and advances writePos_; writeHeader then fills the
 * first 32 bytes and so comes after the last append. For a received message, takeHeader sets the
 * fields and byte order, payloadRoom sets the readable length, and the next methods advance
 * readPos_ up to readLimit_. A built payload starts at offset 32 but a received one at offset 0;
 * as 32 is a multiple of 2, 4 and 8, alignment comes out the same for both.
 */
#include "values/netmsg.h"

#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(NetMsg, "@*iiiiiiiiiiiii", QEL_METHOD("clear", &NetMsg::clear),
                 QEL_METHOD("requiresSwap", &NetMsg::requiresSwap),
                 QEL_METHOD("nextValue", &NetMsg::nextValue));

namespace {

// Byte order and floating-point format of this machine, as the header names them.
constexpr std::int32_t localByteOrder = 0;
// Goes into header byte 1, and is compared with the sender's value before reals are read.
constexpr std::int32_t localFloatFormat = 0;

void swapItems(unsigned char* p, std::int32_t n, std::int32_t size) {
    for (std::int32_t i = 0; i < n; ++i, p += size) {
        if (size == 2) sc_swap16(p);
        if (size == 4) sc_swap32(p);
        if (size == 8) sc_swap64(p);
    }
}

// Works on a copy, so the received header stays unchanged and the offset needs no alignment. With
// swap, the bytes 0 0 0 5 are turned round and read as 5.
std::int32_t headerWord(const unsigned char* header, int offset, bool swap) {
    unsigned char bytes[4];
    std::memcpy(bytes, header + offset, 4);
    if (swap) sc_swap32(bytes);
    std::int32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

void putHeaderWord(unsigned char* header, int offset, std::int32_t v) { std::memcpy(header + offset, &v, 4); }

}  // namespace

Object* NetMsg::initialize() {
    super::initialize();
    buffer_ = static_cast<unsigned char*>(sc_calloc(1, headerSize));
    capacity_ = headerSize;
    return this;
}

Object* NetMsg::free() {
    buffer_ = static_cast<unsigned char*>(sc_free(buffer_));
    capacity_ = 0;
    return super::free();
}

// Only the positions are reset. The buffer with its old bytes, the header fields and readLimit_
// stay as they are.
NetMsg* NetMsg::clear() {
    writePos_ = headerSize;
    readPos_ = 0;
    return this;
}

// Growing may move the block, so pointers taken earlier from rawBits or payloadRoom must be
// fetched again. The read and write positions are not touched.
NetMsg* NetMsg::capacity(std::int32_t n) {
    if (n < 0) errorNumberWithIntWithIntWithInt(401, n, 0, 2147483647);
    if (n == 0) {
        buffer_ = static_cast<unsigned char*>(sc_free(buffer_));
    } else if (n > capacity_) {
        buffer_ = static_cast<unsigned char*>(sc_recalloc(buffer_, static_cast<std::size_t>(capacity_),
                                                          static_cast<std::size_t>(n)));
    } else {
        // With a capacity of 64 and n = 40, bytes 40 to 63 are zeroed and capacity_ remains 64.
        std::memset(buffer_ + n, 0, static_cast<std::size_t>(capacity_ - n));
        return this;  // a smaller size keeps the block
    }
    capacity_ = n;
    return this;
}

NetMsg* NetMsg::msgCode(std::int32_t code) {
    msgCode_ = code;
    return this;
}

NetMsg* NetMsg::msgStatus(std::int32_t status) {
    msgStatus_ = status;
    return this;
}

NetMsg* NetMsg::client(std::int32_t tag) {
    client_ = tag;
    return this;
}

NetMsg* NetMsg::fieldTwo(std::int32_t v) {
    fieldTwo_ = v;
    return this;
}

NetMsg* NetMsg::fieldThree(std::int32_t v) {
    fieldThree_ = v;
    return this;
}

bool NetMsg::requiresSwap() const { return byteOrder_ != localByteOrder; }

NetMsg* NetMsg::writeHeader() {
    // The buffer may have been released by capacity(0).
    if (capacity_ < headerSize) capacity(headerSize);
    // The first four fields are single bytes, so a reader can learn the byte order from byte 2
    // before it decodes a word. The words that follow are written in local order.
    buffer_[0] = 1;
    buffer_[1] = static_cast<unsigned char>(localFloatFormat);
    buffer_[2] = static_cast<unsigned char>(localByteOrder);
    buffer_[3] = 0;
    // Taken from writePos_: a lone Int32 ends at offset 36 and gives length 4.
    putHeaderWord(buffer_, 4, payloadLength());
    putHeaderWord(buffer_, 8, msgCode_);
    putHeaderWord(buffer_, 12, msgStatus_);
    putHeaderWord(buffer_, 16, client_);
    putHeaderWord(buffer_, 20, version_);
    putHeaderWord(buffer_, 24, fieldTwo_);
    putHeaderWord(buffer_, 28, fieldThree_);
    return this;
}

NetMsg* NetMsg::takeReceived(const unsigned char* header, const void* payload, std::int32_t length) {
    // Must precede payloadRoom, because takeHeader sets readLimit_ back to 0.
    takeHeader(header);
    unsigned char* room = payloadRoom(length);
    if (length > 0) std::memcpy(room, payload, static_cast<std::size_t>(length));
    return this;
}

NetMsg* NetMsg::takeHeader(const unsigned char* header) {
    dataFormat_ = header[0];
    floatFormat_ = header[1];
    byteOrder_ = header[2];
    // requiresSwap looks at byteOrder_, so that field has to be set first.
    const bool swap = requiresSwap();
    msgCode_ = headerWord(header, 8, swap);
    msgStatus_ = headerWord(header, 12, swap);
    client_ = headerWord(header, 16, false);
    version_ = headerWord(header, 20, swap);
    fieldTwo_ = headerWord(header, 24, swap);
    fieldThree_ = headerWord(header, 28, swap);
    readPos_ = 0;
    // Nothing is readable until payloadRoom sets the limit.
    readLimit_ = 0;
    writePos_ = headerSize;
    return this;
}

unsigned char* NetMsg::payloadRoom(std::int32_t length) {
    if (length < 0) errorNumberWithIntWithIntWithInt(401, length, 0, 2147483647);
    if (length > capacity_) capacity(length);
    readPos_ = 0;
    // The whole length counts as readable from now on, so the caller must fill it before the first
    // read. The pointer returned holds until the capacity next changes.
    readLimit_ = length;
    return buffer_;
}

// Needs no message object, so a stream reader can size the payload before calling payloadRoom,
// which rejects a negative length.
std::int32_t NetMsg::announcedLength(const unsigned char* header) {
    return headerWord(header, 4, header[2] != localByteOrder);
}

// Meaningful after takeHeader; a message being built carries currentVersion and passes.
const NetMsg* NetMsg::checkVersion() const {
    if (version_ > currentVersion) {
        const std::string received = std::to_string(version_), expected = std::to_string(currentVersion);
        // The advice is added before the error is raised, since nothing after the raise would run.
        errAddInfo("Remote (service) QEL process is older than the local (client) QEL");
        errAddInfo("Update your remote machine to the current version of QEL");
        errorNumberWithStrWithStr(905, received.c_str(), expected.c_str());
    }
    if (version_ < currentVersion) raiseNamed(this, NamedError::netMsgVersionTooOld);
    return this;
}

// Appending

NetMsg* NetMsg::expandElemSize(std::int32_t n, std::int32_t size) {
    if (writePos_ < headerSize) writePos_ = headerSize;
    // Here n is a byte count, while size is only the alignment. From writePos_ 33 with size 8,
    // aligned is 40 and bytes 33 to 39 form the gap.
    const std::int64_t aligned = (std::int64_t{writePos_} + size - 1) / size * size;
    const std::int64_t needed = aligned + n;
    if (needed > 2147483647) outOfBufferSpace();
    // Doubling keeps repeated small appends from reallocating each time: 32 grows to 128 for 100
    // bytes needed. In 64 bits it can pass the Int32 limit without wrapping, and the cut back to
    // that limit still covers needed, which was checked above.
    std::int64_t grown = capacity_ > 0 ? capacity_ : headerSize;
    while (grown < needed) grown *= 2;
    if (grown > capacity_) capacity(static_cast<std::int32_t>(grown > 2147483647 ? 2147483647 : grown));
    // A buffer reused after clear holds old bytes, which would otherwise be sent in the gap. This
    // comes after the growth so that the gap lies inside the block.
    std::memset(buffer_ + writePos_, 0, static_cast<std::size_t>(aligned - writePos_));
    writePos_ = static_cast<std::int32_t>(aligned);
    return this;
}

// An empty run still aligns, as nextRun does for a count of 0, so writer and reader stay in step.
// Its items pointer is not read.
NetMsg* NetMsg::appendRun(const void* items, std::int32_t n, std::int32_t size) {
    if (n < 0) errorNumberWithIntWithIntWithInt(401, n, 0, 2147483647);
    // Multiplied in 64 bits: 300000000 reals make 2400000000 bytes, which is refused instead of
    // wrapping.
    const std::int64_t bytes = std::int64_t{n} * size;
    if (bytes > 2147483647) outOfBufferSpace();
    expandElemSize(static_cast<std::int32_t>(bytes), size);
    if (bytes > 0) std::memcpy(buffer_ + writePos_, items, static_cast<std::size_t>(bytes));
    writePos_ += static_cast<std::int32_t>(bytes);
    return this;
}

NetMsg* NetMsg::appendByte(unsigned char b) { return appendRun(&b, 1, 1); }
NetMsg* NetMsg::appendInt16(std::int16_t v) { return appendRun(&v, 1, 2); }
NetMsg* NetMsg::appendInt32(std::int32_t v) { return appendRun(&v, 1, 4); }
NetMsg* NetMsg::appendReal(double v) { return appendRun(&v, 1, 8); }
NetMsg* NetMsg::appendText(const char* text) { return appendTextCount(&text, 1); }
NetMsg* NetMsg::appendByteCount(const void* bytes, std::int32_t n) { return appendRun(bytes, n, 1); }
NetMsg* NetMsg::appendInt16Count(const void* items, std::int32_t n) { return appendRun(items, n, 2); }
NetMsg* NetMsg::appendInt32Count(const void* items, std::int32_t n) { return appendRun(items, n, 4); }
NetMsg* NetMsg::appendRealCount(const void* items, std::int32_t n) { return appendRun(items, n, 8); }

NetMsg* NetMsg::appendTextCount(const char* const* texts, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const char* text = texts[i] ? texts[i] : "";
        // The NUL is counted in, because nextTextCount finds the end of a text by it.
        const std::size_t length = std::strlen(text) + 1;
        if (length > 2147483647) outOfBufferSpace();
        appendRun(text, static_cast<std::int32_t>(length), 1);
    }
    return this;
}

// A value writes itself through the append methods of this message; nextValue is the reading side.
NetMsg* NetMsg::appendValue(Container* value) {
    if (!value) return appendInt32(1)->appendByte(QEL_NIL);
    value->serialize(this);
    return this;
}

// Reading

void NetMsg::outOfBufferSpace() const { raiseNamed(this, NamedError::outOfBufferSpace); }

NetMsg* NetMsg::alignNext(std::int32_t size) {
    // Position 5 with size 4 becomes 8. The result may lie past readLimit_; the read that follows
    // checks that.
    if (size > 1) readPos_ = static_cast<std::int32_t>((std::int64_t{readPos_} + size - 1) / size * size);
    return this;
}

NetMsg* NetMsg::nextRun(void* destination, std::int32_t n, std::int32_t size) {
    if (n < 0) errorNumberWithIntWithIntWithInt(401, n, 0, 2147483647);
    alignNext(size);
    const std::int64_t bytes = std::int64_t{n} * size;
    // Tested after alignment, as the gap uses up bytes too: with 10 bytes received and position 5,
    // an Int32 starts at 8 and finds only 2 bytes left. The first test keeps the subtraction from
    // going negative.
    if (readPos_ > readLimit_ || (readPos_ == readLimit_ && n > 0) || bytes > readLimit_ - readPos_)
        outOfBufferSpace();
    if (bytes > 0) std::memcpy(destination, buffer_ + readPos_, static_cast<std::size_t>(bytes));
    readPos_ += static_cast<std::int32_t>(bytes);
    // Swapped in the destination, not in the buffer, which keeps the bytes as received.
    if (size > 1 && requiresSwap()) swapItems(static_cast<unsigned char*>(destination), n, size);
    return this;
}

unsigned char NetMsg::nextByte() {
    unsigned char b;
    nextRun(&b, 1, 1);
    return b;
}

std::int16_t NetMsg::nextInt16() {
    std::int16_t v;
    nextRun(&v, 1, 2);
    return v;
}

std::int32_t NetMsg::nextInt32() {
    std::int32_t v;
    nextRun(&v, 1, 4);
    return v;
}

double NetMsg::nextReal() {
    double v;
    // Goes through the counted form for its floating-point format check, which the integer readers
    // do not need.
    nextRealCount(&v, 1);
    return v;
}

char* NetMsg::nextText() {
    char* text = nullptr;
    nextTextCount(&text, 1);
    return text;
}

NetMsg* NetMsg::nextByteCount(void* destination, std::int32_t n) { return nextRun(destination, n, 1); }
NetMsg* NetMsg::nextInt16Count(void* destination, std::int32_t n) { return nextRun(destination, n, 2); }
NetMsg* NetMsg::nextInt32Count(void* destination, std::int32_t n) { return nextRun(destination, n, 4); }

NetMsg* NetMsg::nextRealCount(void* destination, std::int32_t n) {
    if (floatFormat_ != localFloatFormat) raiseNamed(this, NamedError::netMsgFloatFormat);
    return nextRun(destination, n, 8);
}

NetMsg* NetMsg::nextTextCount(char** destination, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        // A text must end inside the bytes received.
        const auto* start = buffer_ + readPos_;
        // The search is bounded by the bytes left, so a missing NUL raises instead of running on
        // into the rest of the buffer.
        const void* end = readPos_ < readLimit_
                              ? std::memchr(start, '\0', static_cast<std::size_t>(readLimit_ - readPos_))
                              : nullptr;
        if (!end) outOfBufferSpace();
        destination[i] = sc_strdup(reinterpret_cast<const char*>(start));
        // A text "ab" at position 4 has its NUL at 6 and leaves the position at 7. Slots filled
        // before a later text fails keep their new texts.
        readPos_ += static_cast<std::int32_t>(static_cast<const unsigned char*>(end) - start) + 1;
    }
    return this;
}

Container* NetMsg::nextValue() { return Container::deserialize(this); }

}  // namespace qel
